#pragma once
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

// A tappable control; its click runs the authored actions, then the added ones.
class Button : public Selectable {
    ENGINE_TYPE(Button)
    static void reflect(TypeBuilder<Button>& t);

    Event<> onClick;

    // What a tap does: nothing when not interactable or not active.
    bool press();
    bool canPress() const { return canInteract(); }

    void click(const PointerEvent&) override { press(); }
    // While held down the button dips a little (its picture and label together).
    void layout(Rect& self, UISystem& ui) override;
    static constexpr float kPressedScale = 0.94f;
};

}  // namespace engine
