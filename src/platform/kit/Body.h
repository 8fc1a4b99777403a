#pragma once
// One body in the fight: a soldier, the player, a wall, a crate. The colliders at and below
// the object with it are its own, up to a nearer body below. Rounds, blasts, eyes and the use
// ray ask which body they met, never where it hangs: a level may nest anything under anything.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace kit {

class DamageReceiver;

class Body : public engine::Component {
    ENGINE_TYPE(Body)
    static void reflect(engine::TypeBuilder<Body>& t);
};

// The object of the body `part` belongs to: the nearest one with a Body at or above it. Loose
// content with no Body at all (a stand-in built in code) counts the nearest object that takes
// damage as its body, and anything else as a body of its own.
engine::GameObject& bodyOf(engine::GameObject& part);
inline bool sameBody(engine::GameObject& a, engine::GameObject& b) { return &bodyOf(a) == &bodyOf(b); }

// A component of type T on `part` or above it within its own body; null when none.
template <class T>
T* inBody(engine::GameObject& part) {
    engine::GameObject& body = bodyOf(part);
    for (engine::GameObject* o = &part; o; o = o->parent()) {
        if (auto* t = o->getComponent<T>()) return t;
        if (o == &body) break;
    }
    return nullptr;
}

}  // namespace kit
