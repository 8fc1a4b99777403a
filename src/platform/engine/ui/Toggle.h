#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {

class Toggle : public Component {
    ENGINE_TYPE(Toggle)
    static void reflect(TypeBuilder<Toggle>& t);

    bool interactable = true;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);  // fires the change event when it flips
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }

private:
    bool isOn_ = false;
};

}  // namespace engine
