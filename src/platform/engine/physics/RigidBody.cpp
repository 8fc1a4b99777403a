/*
 * Keeps a body's settings and velocities in the component and passes them to PhysicsWorld, which
 * holds the live state while it simulates the body. Setters store first and notify second, so a
 * value set outside a scene or without a world is not lost. Velocity reads go the other way,
 * asking the world first and falling back to the stored copy. Forces and sleep requests have no
 * stored copy and act only through the world.
 */
#include "platform/engine/physics/RigidBody.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"

namespace engine {

void RigidBody::reflect(TypeBuilder<RigidBody>& t) {
    t.property("mass", &RigidBody::mass, &RigidBody::setMass)
        .property("drag", &RigidBody::drag, &RigidBody::setDrag)
        .property("angularDrag", &RigidBody::angularDrag, &RigidBody::setAngularDrag)
        .property("useGravity", &RigidBody::useGravity, &RigidBody::setUseGravity)
        .property("isKinematic", &RigidBody::isKinematic, &RigidBody::setKinematic)
        .property("continuous", &RigidBody::continuous, &RigidBody::setContinuous)
        .property("velocity", &RigidBody::velocity, &RigidBody::setVelocity)
        .property("angularVelocity", &RigidBody::angularVelocity, &RigidBody::setAngularVelocity)
        .method("Sleep", &RigidBody::sleep)
        .method("WakeUp", &RigidBody::wakeUp);
}

// bodyChanged receives just the body, so callers must write the new value before calling this.
// Off-scene changes stop here, and onEnabled later makes the same call with whatever is stored.
void RigidBody::changed() {
    if (auto* w = runtime().findSystem<PhysicsWorld>(); w && gameObject().scene()) w->bodyChanged(*this);
}

void RigidBody::setMass(float m) {
    // Mass stays above zero: setMass(0) stores 0.0001.
    mass_ = std::max(m, 1e-4f);
    changed();
}
void RigidBody::setDrag(float d) {
    // Negative drag is stored as 0.
    drag_ = std::max(d, 0.f);
    changed();
}
void RigidBody::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.f);
    changed();
}
void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    changed();
}
void RigidBody::setKinematic(bool on) {
    // Setting the current value again does not disturb the world.
    if (on == kinematic_) return;
    kinematic_ = on;
    changed();
}
void RigidBody::setContinuous(bool on) {
    continuous_ = on;
    changed();
}

Vec3 RigidBody::velocity() const {
    PhysicsWorld::BodyState s;
    auto* w = gameObject().scene() ? runtime().findSystem<PhysicsWorld>() : nullptr;
    // The stored velocity answers when there is no scene, no world, or the world has no state for
    // this body.
    return w && w->bodyState(*this, s) ? s.velocity : velocity_;
}
Vec3 RigidBody::angularVelocity() const {
    PhysicsWorld::BodyState s;
    auto* w = gameObject().scene() ? runtime().findSystem<PhysicsWorld>() : nullptr;
    return w && w->bodyState(*this, s) ? s.angularVelocity : angularVelocity_;
}
void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    // The null pointer stands for the angular part, which this call leaves out.
    if (auto* w = gameObject().scene() ? runtime().findSystem<PhysicsWorld>() : nullptr) w->setBodyVelocity(*this, &v, nullptr);
}
void RigidBody::setAngularVelocity(Vec3 v) {
    angularVelocity_ = v;
    if (auto* w = gameObject().scene() ? runtime().findSystem<PhysicsWorld>() : nullptr) w->setBodyVelocity(*this, nullptr, &v);
}
void RigidBody::addForce(Vec3 force, ForceMode mode) {
    // Without a world the force is dropped, not queued. The final flag separates force from
    // torque.
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->applyForce(*this, force, mode, false);
}
void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->applyForce(*this, torque, mode, true);
}
bool RigidBody::isSleeping() const {
    PhysicsWorld::BodyState s;
    auto* w = runtime().findSystem<PhysicsWorld>();
    // A body the world does not know counts as awake.
    return w && w->bodyState(*this, s) && s.sleeping;
}
void RigidBody::sleep() {
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->setSleeping(*this, true);
}
void RigidBody::wakeUp() {
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->setSleeping(*this, false);
}

// The first solid, active collider in component order wins, so a trigger listed before a box is
// passed over and the box is returned. The result may be null.
Collider* RigidBody::collider() const {
    // Walked by hand: velocity() and friends run every frame and must not allocate.
    for (auto& comp : gameObject().components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && !c->isBeingDestroyed() && c->isActiveAndEnabled() && !c->isTrigger())
            return c;
    return nullptr;
}

void RigidBody::onEnabled() { runtime().system<PhysicsWorld>().bodyChanged(*this); }
// Enabling and disabling send the same message. Here the world is only looked up, and its absence
// is accepted.
void RigidBody::onDisabled() {
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->bodyChanged(*this);
}

}  // namespace engine
