#pragma once

namespace engine {

class Collider;

// Components that want to know when something enters or leaves a trigger on
// their object derive from this as well (after Component). Events come for
// pairs where one side has a RigidBody or a CharacterMover; a collider that is
// disabled or destroyed inside a trigger leaves it.
class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
};

}  // namespace engine
