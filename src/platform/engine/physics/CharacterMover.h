#pragma once
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/PhysicsTypes.h"

namespace engine {

// An upright capsule moved by code: slides along walls, climbs steps up to
// stepOffset and slopes up to slopeLimit, and knows whether it stands on ground.
// It is a collider too, so casts see the character.
class CharacterMover final : public CapsuleCollider {
    ENGINE_TYPE(CharacterMover)
    static void reflect(TypeBuilder<CharacterMover>& t);
    CharacterMover();

    // Moves by `motion` (world units, this frame), returns what it touched.
    uint32_t move(Vec3 motion);
    // Moves at `speed` (per second, horizontal) with gravity; true when grounded.
    bool simpleMove(Vec3 speed);

    bool isGrounded() const { return grounded_; }
    uint32_t collisionFlags() const { return flags_; }
    Vec3 velocity() const { return velocity_; }
    Vec3 groundNormal() const { return groundNormal_; }

    float slopeLimit() const { return slopeLimit_; }
    float stepOffset() const { return stepOffset_; }
    float skinWidth() const { return skinWidth_; }
    void setSlopeLimit(float degrees) { slopeLimit_ = degrees; }
    void setStepOffset(float s) { stepOffset_ = s; }
    void setSkinWidth(float s) { skinWidth_ = s; }

private:
    friend class PhysicsWorld;
    float slopeLimit_ = 45;
    float stepOffset_ = 0.3f;
    float skinWidth_ = 0.04f;
    float minMoveDistance_ = 0.0005f;
    bool grounded_ = false;
    uint32_t flags_ = 0;
    Vec3 velocity_{0};
    Vec3 groundNormal_{0, 1, 0};
    float fallSpeed_ = 0;  // simpleMove's gravity
};

}  // namespace engine
