/*
 * Ties a collider's life to its record in the physics world. Enabling adds it, disabling takes it
 * out but keeps slot_, and destruction gives the slot back. Setters store a value and call
 * shapeChanged, which rebuilds the shape of an enabled collider. Enabling and disabling also tell
 * the navigation world when a static, solid collider comes or goes.
 */
#include "platform/engine/physics/Collider.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"

namespace engine {

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.property("isTrigger", &Collider::isTrigger, &Collider::setTrigger)
        .property("center", &Collider::center, &Collider::setCenter)
        .property("friction", &Collider::friction, &Collider::setFriction)
        .property("bounciness", &Collider::bounciness, &Collider::setBounciness)
        .property("affectsNavigation", &Collider::affectsNavigation, &Collider::setAffectsNavigation);
}

Collider::~Collider() {
    // Normally onDestroyed has let go already; this covers objects freed without hooks.
    if (slot_ >= 0)
        if (Runtime* rt = gameObject().runtime())
            if (auto* w = rt->findSystem<PhysicsWorld>()) w->destroyed(*this);
}

void Collider::onEnabled() {
    runtime().system<PhysicsWorld>().add(*this);
    navigationChanged();
}

void Collider::onDisabled() {
    // findSystem may give null, so a collider can be switched off when there is no physics world.
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->remove(*this);
    navigationChanged();
}

void Collider::navigationChanged() {
    // A wall that comes or goes may change where agents can walk: the mesh checks.
    if (isTrigger_ || !affectsNavigation_ || dynamic_cast<CharacterMover*>(this)) return;
    auto* nav = runtime().findSystem<NavigationWorld>();
    if (!nav) return;
    // What moves (a soldier's hit boxes, a thrown grenade) is never part of the mesh.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (o->getComponent<RigidBody>() || o->getComponent<NavAgent>()) return;
    nav->geometryChanged();
}

void Collider::onDestroyed() {
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->destroyed(*this);
}

void Collider::shapeChanged() {
    // Before the first enable or while disabled, the new value is only stored; add() builds the
    // shape from it later.
    if (slot_ < 0 || !isActiveAndEnabled()) return;
    if (auto* w = runtime().findSystem<PhysicsWorld>()) w->rebuild(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    shapeChanged();
}
void Collider::setCenter(Vec3 c) {
    center_ = c;
    shapeChanged();
}
void Collider::setFriction(float f) {
    friction_ = std::max(f, 0.f);
    shapeChanged();
}
void Collider::setBounciness(float b) {
    // The physics world averages the two colliders' values: 1 against 0 bounces at 0.5.
    bounciness_ = std::clamp(b, 0.f, 1.f);
    shapeChanged();
}

RigidBody* Collider::attachedRigidBody() const {
    auto* rb = gameObject().getComponent<RigidBody>();
    // A body moves one collider, so any other collider on the same object gets null here.
    return rb && rb->collider() == this ? rb : nullptr;
}

bool Collider::bounds(Vec3& min, Vec3& max) const {
    auto* w = runtime().findSystem<PhysicsWorld>();
    // On false, min and max are left as the caller had them.
    return w && w->bounds(*this, min, max);
}

Vec3 Collider::worldCenter() const { return transform().transformPoint(center_); }

}  // namespace engine
