/*
 * Tracks the press and, at each layout, tints the target image to match the current state.
 */
#include "platform/engine/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"

namespace engine {

void Selectable::reflect(TypeBuilder<Selectable>& t) {
    t.ENGINE_FIELD(Selectable, interactable)
        .ENGINE_FIELD(Selectable, targetGraphic)
        .ENGINE_FIELD(Selectable, normalColor)
        .ENGINE_FIELD(Selectable, pressedColor)
        .ENGINE_FIELD(Selectable, disabledColor);
}

void Selectable::pointerDown(const PointerEvent&) { pressed_ = canInteract(); }

void Selectable::layout(Rect&, UISystem&) {
    Image* target = targetGraphic.get();
    if (!target) target = getComponent<Image>();
    if (!target) return;
    // Disabled is tested first, so a control switched off while held shows the disabled colour
    // even though pressed_ is still set.
    target->tint = !canInteract() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

}  // namespace engine
