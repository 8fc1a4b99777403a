#pragma once
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Image;

// An on/off switch; a tap flips it. Its check mark shows only while on.
class Toggle : public Selectable {
    ENGINE_TYPE(Toggle)
    static void reflect(TypeBuilder<Toggle>& t);

    Event<bool> onValueChanged;
    Ref<Image> graphic;  // the check mark

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);  // fires the change event when it flips
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }

    void layout(Rect& self, UISystem& ui) override;
    void click(const PointerEvent&) override;

private:
    bool isOn_ = false;
};

}  // namespace engine
