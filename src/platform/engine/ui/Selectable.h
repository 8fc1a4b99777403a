#pragma once
#include "platform/engine/ui/Widget.h"

namespace engine {

class Image;

// What buttons, toggles, sliders, scrollbars and text fields share: the interactable
// flag and the tint of their picture for the normal, pressed and disabled states.
class Selectable : public Widget {
public:
    static constexpr std::string_view kTypeName = "Selectable";
    static void reflect(TypeBuilder<Selectable>& t);

    bool interactable = true;
    Ref<Image> targetGraphic;  // none: the image on the same object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.75f, 0.75f, 0.75f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

    bool isPressed() const { return pressed_; }
    bool canInteract() const { return interactable && isActiveAndEnabled(); }

    void layout(Rect& self, UISystem& ui) override;
    bool handlesPress() const override { return true; }
    void pointerDown(const PointerEvent&) override;
    void pointerUp(const PointerEvent&) override { pressed_ = false; }
    void cancelPress() override { pressed_ = false; }

protected:
    bool pressed_ = false;
};

}  // namespace engine
