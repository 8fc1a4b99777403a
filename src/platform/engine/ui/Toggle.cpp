/*
 * Flips a switch when clicked and shows the state by setting its graphic's opacity at each layout,
 * so the setters never touch the image themselves.
 */
#include "platform/engine/ui/Toggle.h"

#include "platform/engine/ui/Image.h"

namespace engine {

void Toggle::reflect(TypeBuilder<Toggle>& t) {
    t.base<Selectable>()
        .ENGINE_FIELD(Toggle, onValueChanged)
        .ENGINE_FIELD(Toggle, graphic)
        .property("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify)
        .userSetter("isOn", &Toggle::setIsOn)
        .method("SetIsOn", &Toggle::setIsOn);
}

void Toggle::setIsOn(bool on) {
    // An unchanged value ends here, so listeners hear only real flips.
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.invoke(isOn_);
}

void Toggle::layout(Rect& self, UISystem& ui) {
    Selectable::layout(self, ui);
    if (Image* g = graphic.get()) g->tint.a = isOn_ ? 1.0f : 0.0f;
}

void Toggle::click(const PointerEvent&) {
    if (canInteract()) setIsOn(!isOn_);
}

}  // namespace engine
