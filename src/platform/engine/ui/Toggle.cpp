#include "platform/engine/ui/Toggle.h"

namespace engine {

void Toggle::reflect(TypeBuilder<Toggle>& t) {
    t.field("interactable", &Toggle::interactable)
        .field("onValueChanged", &Toggle::onValueChanged)
        .property("isOn", &Toggle::isOn, &Toggle::setIsOnWithoutNotify)
        .userSetter("isOn", &Toggle::setIsOn)
        .method("SetIsOn", &Toggle::setIsOn);
}

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    onValueChanged.invoke(isOn_);
}

}  // namespace engine
