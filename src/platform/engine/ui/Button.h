#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {

// A tappable control; its click runs the authored actions, then the added ones.
class Button : public Component {
    ENGINE_TYPE(Button)
    static void reflect(TypeBuilder<Button>& t);

    bool interactable = true;
    Event<> onClick;

    // What a tap does: nothing when not interactable or not active.
    bool press();
    bool canPress() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace engine
