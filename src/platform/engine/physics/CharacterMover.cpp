/*
 * Sets up a standing capsule and passes its motion to the physics world, which writes back the
 * grounded state, flags and velocity. simpleMove turns a speed into one frame's motion, adds
 * gravity and goes through move.
 */
#include "platform/engine/physics/CharacterMover.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/PhysicsWorld.h"

namespace engine {

void CharacterMover::reflect(TypeBuilder<CharacterMover>& t) {
    t.base<CapsuleCollider>()
        .field("slopeLimit", &CharacterMover::slopeLimit_)
        .field("stepOffset", &CharacterMover::stepOffset_)
        .field("skinWidth", &CharacterMover::skinWidth_)
        .field("minMoveDistance", &CharacterMover::minMoveDistance_)
        .property("isGrounded", &CharacterMover::isGrounded)
        .property("velocity", &CharacterMover::velocity);
}

CharacterMover::CharacterMover() {
    // Standing up, feet at the object's origin.
    direction_ = 1;
    height_ = 1.8f;
    radius_ = 0.4f;
    setAffectsNavigation(false);
    // Half of height_, so the bottom is at 0.9 - 1.8 / 2 = 0.
    setCenter(Vec3(0, 0.9f, 0));
}

uint32_t CharacterMover::move(Vec3 motion) {
    // Only a grounded character skips tiny motions; in the air even the small first steps of a
    // fall must count.
    if (glm::length(motion) < minMoveDistance_ && grounded_) {
        velocity_ = Vec3(0);
        return flags_;
    }
    return runtime().system<PhysicsWorld>().moveCharacter(*this, motion);
}

bool CharacterMover::simpleMove(Vec3 speed) {
    float dt = runtime().time().deltaTime;
    auto& world = runtime().system<PhysicsWorld>();
    fallSpeed_ = grounded_ ? 0.f : fallSpeed_ + world.gravity().y * dt;
    // Standing still needs a small downward push for move to find the ground again.
    if (grounded_) fallSpeed_ = world.gravity().y * dt;
    move(Vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    return grounded_;
}

}  // namespace engine
