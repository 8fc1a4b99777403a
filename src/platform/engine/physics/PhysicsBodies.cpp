// Colliders coming into the world and leaving it, their shapes, and the poses read from
// and written back to their objects.
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "platform/engine/Log.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/MeshCollider.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/physics/PhysicsWorldImpl.h"

namespace engine {

// Keeps a Bullet object for colliders that are switched on and carries poses both ways between
// them and their Transforms. add gives a collider a slot and a Body record, insert builds shape
// and object, takeOut undoes that but leaves the record, and destroyed hands slot and record back
// for reuse. Moves made by game code come in through readMoved and updatePose; simulated motion
// goes out through writeBack. Version and epoch marks in the record tell what Bullet has already
// seen, so code that writes a pose on either side must renew them.
btTransform PhysicsWorld::Impl::poseOf(const Collider& c) const {
    const Transform& t = c.transform();
    Vec3 p = t.transformPoint(c.center());
    return btTransform(bt(t.rotation()), bt(p));
}

// Builds the shape at world size, because the pose from poseOf carries rotation and position but
// no scale. The scale and both epochs are noted here, so updatePose can tell later whether the
// shape still fits. Returns null for a mesh without a usable triangle.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::makeShape(Body& b) {
    const Collider& c = *b.collider;
    Vec3 s = glm::abs(c.transform().lossyScale());
    b.scale = c.transform().lossyScale();
    b.scaleEpoch = Transform::scaleEpoch();
    b.structureEpoch = GameObject::structureEpoch();
    switch (c.shape()) {
        case ColliderShape::Box: {
            // Half sizes stop at 1e-3 so a flat box keeps some thickness. The margin is held to
            // half the smallest of them: 0.5, 0.01 and 0.5 give 0.005, where 0.04 would be thicker
            // than the plate.
            Vec3 half = glm::max(static_cast<const BoxCollider&>(c).size() * s * 0.5f, Vec3(1e-3f));
            auto shape = std::make_unique<btBoxShape>(bt(half));
            shape->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
            return shape;
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(std::max(static_cast<const SphereCollider&>(c).worldRadius(), 1e-3f));
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            float r, h;
            cap.worldSize(r, h);
            // Bullet wants the length between the two cap centres, not the full height: height 2
            // and radius 0.5 give 1. A height below two radii gives 0, which is a sphere.
            float cyl = std::max(h - 2 * r, 0.f);
            switch (cap.direction()) {
                case 0: return std::make_unique<btCapsuleShapeX>(r, cyl);
                case 2: return std::make_unique<btCapsuleShapeZ>(r, cyl);
                default: return std::make_unique<btCapsuleShape>(r, cyl);
            }
        }
        case ColliderShape::Mesh: {
            auto& mesh = static_cast<const MeshCollider&>(c);
            // These arrays live in the Body because btTriangleIndexVertexArray keeps pointers to
            // them and copies nothing. They must stay unchanged as long as the mesh shape exists.
            b.meshVerts.clear();
            b.meshIndices.clear();
            for (Vec3 v : mesh.vertices()) {
                Vec3 w = v * b.scale;
                b.meshVerts.insert(b.meshVerts.end(), {w.x, w.y, w.z});
            }
            const auto& tris = mesh.triangles();
            int n = int(mesh.vertices().size());
            // One bad index drops its whole triangle, and one or two left-over indices at the end
            // are passed over: 7 indices make at most 2 triangles.
            for (size_t i = 0; i + 2 < tris.size(); i += 3)
                if (tris[i] >= 0 && tris[i] < n && tris[i + 1] >= 0 && tris[i + 1] < n && tris[i + 2] >= 0 &&
                    tris[i + 2] < n)
                    b.meshIndices.insert(b.meshIndices.end(), {tris[i], tris[i + 1], tris[i + 2]});
            if (b.meshIndices.empty()) return nullptr;
            b.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                int(b.meshIndices.size() / 3), b.meshIndices.data(), int(3 * sizeof(int)),
                int(b.meshVerts.size() / 3), b.meshVerts.data(), int(3 * sizeof(float)));
            return std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true);
        }
    }
    return nullptr;
}

// (Re)creates the Bullet side of a collider and puts it in the world.
void PhysicsWorld::Impl::insert(Body& b) {
    // Expects a record that is out of the world. It first settles whether a RigidBody simulates
    // this collider; a mover, a trigger, a mesh or a collider the RigidBody did not pick becomes a
    // plain static collision object instead.
    Collider& c = *b.collider;
    b.mover = dynamic_cast<CharacterMover*>(&c);
    b.rigid = nullptr;
    if (!b.mover)
        if (auto* rb = c.getComponent<RigidBody>(); rb && rb->isActiveAndEnabled() && !c.isTrigger()) {
            // A body moves one collider: the first usable one on its object.
            if (rb->collider() == &c) b.rigid = rb;
        }
    if (b.rigid && c.shape() == ColliderShape::Mesh) {
        Log::warning("MeshCollider on '" + c.gameObject().name() + "' stays static: triangle meshes cannot be simulated");
        b.rigid = nullptr;
    }
    b.shape = makeShape(b);
    if (!b.shape) return;  // an empty mesh: it joins the world when it gets triangles
    btTransform pose = poseOf(c);
    int group, mask;
    if (b.rigid) {
        RigidBody& rb = *b.rigid;
        // Zero mass counts as kinematic, because Bullet takes it to mean immovable. Such a body is
        // built with mass 0 and no inertia.
        bool dyn = !rb.isKinematic() && rb.mass() > 0;
        btVector3 inertia(0, 0, 0);
        float mass = dyn ? rb.mass() : 0.f;
        if (dyn) b.shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
        info.m_startWorldTransform = pose;
        auto body = std::make_unique<btRigidBody>(info);
        // addRigidBody would otherwise give a dynamic body the world's gravity; with this flag the
        // value that applyBodyParams sets for the body stands.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (!dyn) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setActivationState(DISABLE_DEACTIVATION);
            group = btBroadphaseProxy::KinematicFilter;
            mask = btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | btBroadphaseProxy::KinematicFilter);
        } else {
            group = btBroadphaseProxy::DefaultFilter;
            mask = btBroadphaseProxy::AllFilter;
        }
        b.object = std::move(body);
    } else {
        b.object = std::make_unique<btCollisionObject>();
        b.object->setCollisionShape(b.shape.get());
        b.object->setWorldTransform(pose);
        b.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        group = btBroadphaseProxy::StaticFilter;
        mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    }
    // Bullet and the live list hold the raw address of b, so it has to stay put while it is in the
    // world. The slots own their Bodies through unique_ptr, so growing that vector does not move
    // them.
    b.object->setUserPointer(&b);
    b.object->setFriction(c.friction());
    b.object->setRestitution(c.bounciness());
    if (c.isTrigger())
        b.object->setCollisionFlags(b.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.rigid) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        world.addRigidBody(body, group, mask);
        applyBodyParams(b);
        if (b.dynamic()) {
            body->setLinearVelocity(bt(b.rigid->velocity_));
            body->setAngularVelocity(bt(b.rigid->angularVelocity_ * math::kDeg2Rad));
            ++dynamicCount;
        }
    } else {
        world.addCollisionObject(b.object.get(), group, mask);
    }
    b.version = c.transform().version();
    b.liveIndex = int(live.size());
    live.push_back(&b);
    b.moved = &moved;
    c.transform().watch(b);
}

// The same kind of shape at a new size, built over the old one; false when the
// change needs the body made again (simulated, trigger or kind changed, a mesh).
bool PhysicsWorld::Impl::reshape(Body& b) {
    const Collider& c = *b.collider;
    if (b.rigid || !b.object || !b.shape) return false;
    bool wasTrigger = (b.object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
    if (wasTrigger != c.isTrigger()) return false;
    // With an active RigidBody on the object, insert might now choose to simulate this collider,
    // so the decision is left to it.
    if (c.getComponent<RigidBody>() && c.getComponent<RigidBody>()->isActiveAndEnabled()) return false;
    if (glm::abs(c.transform().lossyScale()) != glm::abs(b.scale)) return false;
    Vec3 s = glm::abs(c.transform().lossyScale());
    btCollisionShape* shape = b.shape.get();
    switch (c.shape()) {
        case ColliderShape::Box: {
            if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
            Vec3 half = glm::max(static_cast<const BoxCollider&>(c).size() * s * 0.5f, Vec3(1e-3f));
            auto* box = static_cast<btBoxShape*>(shape);
            // Destroyed and built again at the same address, so b.shape and the collision object's
            // pointer to the shape both stay valid. The type check above is what allows it: the
            // new shape has the same class as the old.
            box->~btBoxShape();
            box = new (box) btBoxShape(bt(half));
            box->setMargin(std::min(0.04f, std::min(half.x, std::min(half.y, half.z)) * 0.5f));
            break;
        }
        case ColliderShape::Sphere: {
            if (shape->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
            static_cast<btSphereShape*>(shape)->setUnscaledRadius(
                std::max(static_cast<const SphereCollider&>(c).worldRadius(), 1e-3f));
            break;
        }
        case ColliderShape::Capsule: {
            if (shape->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
            auto& cap = static_cast<const CapsuleCollider&>(c);
            auto* old = static_cast<btCapsuleShape*>(shape);
            // Capsules along x, y and z are different classes behind one shape type, so a new
            // direction cannot take over the old object in place.
            if (old->getUpAxis() != cap.direction()) return false;
            float r, h;
            cap.worldSize(r, h);
            float cyl = std::max(h - 2 * r, 0.f);
            switch (cap.direction()) {
                case 0: static_cast<btCapsuleShapeX*>(old)->~btCapsuleShapeX(), new (old) btCapsuleShapeX(r, cyl); break;
                case 2: static_cast<btCapsuleShapeZ*>(old)->~btCapsuleShapeZ(), new (old) btCapsuleShapeZ(r, cyl); break;
                default: old->~btCapsuleShape(), new (old) btCapsuleShape(r, cyl); break;
            }
            break;
        }
        case ColliderShape::Mesh: return false;
    }
    b.object->setFriction(c.friction());
    b.object->setRestitution(c.bounciness());
    updatePose(b);  // the centre may have moved too; new bounds either way
    return true;
}

// Needs b.rigid and a built shape, and may be repeated on a live body. Drag becomes the fraction
// of speed lost per second: drag 1 gives 1 - exp(-1) = 0.632, leaving about 37% after one second.
// Negative drag counts as zero.
void PhysicsWorld::Impl::applyBodyParams(Body& b) {
    auto* body = static_cast<btRigidBody*>(b.object.get());
    RigidBody& rb = *b.rigid;
    // Per-second drag to Bullet's damping fraction.
    body->setDamping(1 - std::exp(-std::max(rb.drag(), 0.f)), 1 - std::exp(-std::max(rb.angularDrag(), 0.f)));
    body->setGravity(rb.useGravity() ? bt(gravity) : btVector3(0, 0, 0));
    if (rb.continuous() && b.dynamic()) {
        btVector3 mn, mx;
        b.shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 ext = mx - mn;
        // Bullet sweeps a sphere along the path when one step moves the body farther than the
        // threshold. A ball of radius 0.5 has extent 1, so sweeping starts beyond 0.5 per step
        // with a radius of 0.4, which fits inside the ball.
        float smallest = std::min(ext.x(), std::min(ext.y(), ext.z()));
        body->setCcdMotionThreshold(smallest * 0.5f);
        body->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        body->setCcdMotionThreshold(0);
    }
}

void PhysicsWorld::Impl::takeOut(Body& b) {
    if (b.liveIndex < 0) return;
    if (b.dynamic()) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        // Kept so a re-enabled body carries on.
        b.rigid->velocity_ = gl(body->getLinearVelocity());
        b.rigid->angularVelocity_ = gl(body->getAngularVelocity()) * math::kRad2Deg;
        --dynamicCount;
    }
    world.removeCollisionObject(b.object.get());
    Transform::unwatch(b);
    if (b.queued) {
        b.queued = false;
        // Nulled in place instead of erased, so the order and the indices of the other entries
        // stand; readMoved skips the gaps.
        for (auto* list : {&moved, &reading}) std::replace(list->begin(), list->end(), &b, static_cast<Body*>(nullptr));
    }
    // Drop contact caches that still point at it.
    int idx = b.liveIndex;
    // The last entry fills the gap, so removal costs the same at any length. If b is itself the
    // last, live[idx] is b and gets idx written back, which is why its liveIndex may become -1
    // only afterwards.
    live[idx] = live.back();
    live[idx]->liveIndex = idx;
    live.pop_back();
    b.liveIndex = -1;
    // Freed from the outside in: the object points at the shape, and a mesh shape points at its
    // vertex array.
    b.object.reset();
    b.shape.reset();
    b.meshArray.reset();
    b.rigid = nullptr;
}

void PhysicsWorld::Impl::updatePose(Body& b) {
    Collider& c = *b.collider;
    const Transform& t = c.transform();
    // No scale changed anywhere and no object moved to a new parent: the size stands.
    if (b.scaleEpoch != Transform::scaleEpoch() || b.structureEpoch != GameObject::structureEpoch()) {
        if (t.lossyScale() != b.scale) {
            // A new size needs a new shape; the body keeps its velocity through takeOut.
            takeOut(b);
            insert(b);
            // insert has already taken the new pose and version, and for a mesh without triangles
            // it leaves no object to go on with.
            return;
        }
        b.scaleEpoch = Transform::scaleEpoch();
        b.structureEpoch = GameObject::structureEpoch();
    }
    btTransform pose = poseOf(c);
    b.object->setWorldTransform(pose);
    if (b.rigid) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        // Both poses are set, so Bullet sees a jump and derives no speed from the old place. A
        // sleeping dynamic body is woken, since its old support may be gone.
        body->setInterpolationWorldTransform(pose);
        if (b.dynamic()) body->activate(true);
    }
    world.updateSingleAabb(b.object.get());
    b.version = t.version();
}

// Reads the bodies of `reading` in its order and empties it.
void PhysicsWorld::Impl::readMoved() {
    for (size_t i = 0; i < reading.size(); ++i) {
        Body* b = reading[i];
        if (!b) continue;  // left the world meanwhile
        // Cleared before the pose is read, so a takeOut inside updatePose need not search the
        // lists and the body can be queued again.
        b->queued = false;
        if (b->collider->transform().version() != b->version) updatePose(*b);
    }
    reading.clear();
}

// Writes simulated poses back to the objects.
void PhysicsWorld::Impl::writeBack() {
    for (Body* b : live) {
        if (!b->dynamic()) continue;
        auto* body = static_cast<btRigidBody*>(b->object.get());
        if (!body->isActive()) continue;
        const btTransform& pose = body->getWorldTransform();
        Transform& t = b->collider->transform();
        Quat rot = gl(pose.getRotation());
        // Undoes poseOf, which puts the body at the collider's centre: with centre (0, 1, 0),
        // scale 2 and no rotation, a body at height 5 places its object at 3.
        Vec3 offset = rot * (b->collider->center() * b->scale);
        t.setPosition(gl(pose.getOrigin()) - offset);
        t.setRotation(rot);
        // Taken after both setters, so readMoved finds nothing new. Otherwise the pose would come
        // back through updatePose, which wakes the body, and it could not settle.
        b->version = t.version();
    }
}

// ---------------------------------------------------------------------------

void PhysicsWorld::add(Collider& c) {
    Impl& m = *impl_;
    // A collider keeps its slot from its first add until destroyed, so switching it off and on
    // again reuses the same record.
    if (c.slot_ < 0) {
        int slot;
        if (!m.freeSlots.empty()) {
            slot = m.freeSlots.back();
            m.freeSlots.pop_back();
        } else {
            slot = int(m.slots.size());
            m.slots.push_back(nullptr);
            // What is in the world and what is free are at most every slot: grown with them,
            // not when a collider is switched on or off mid-game.
            m.roomForSlots();
        }
        if (!m.spare.empty()) {
            m.slots[slot] = std::move(m.spare.back());
            m.spare.pop_back();
            if (m.promised > 0) --m.promised;
        } else {
            m.slots[slot] = std::make_unique<Body>();
        }
        m.slots[slot]->collider = &c;
        m.slots[slot]->handle = c.handle();
        c.slot_ = slot;
    }
    Body& b = *m.slots[c.slot_];
    if (b.liveIndex >= 0) return;
    m.insert(b);
}

void PhysicsWorld::remove(Collider& c) {
    Body* b = impl_->bodyOf(c);
    if (!b || b->liveIndex < 0) return;
    impl_->takeOut(*b);
    impl_->leaveTriggers(c);
}

// The order matters: out of the world first, then the ignore pairs, whose keys need both
// colliders, and only then is the record wiped and put among the spares. Freed slots hold null
// until reused, hence the test on other.
void PhysicsWorld::destroyed(Collider& c) {
    remove(c);
    Impl& m = *impl_;
    Body* b = m.bodyOf(c);
    if (!b) return;
    if (b->ignoreCount > 0) {
        // Forget its ignore pairs, so a later collider in the same slot starts clean.
        for (auto& other : m.slots)
            if (other && other.get() != b && other->ignoreCount > 0 && m.dropIgnored(pairKey(c, *other->collider)))
                --other->ignoreCount;
    }
    m.freeSlots.push_back(c.slot_);
    *m.slots[c.slot_] = Body{};
    m.spare.push_back(std::move(m.slots[c.slot_]));
    c.slot_ = -1;
}

size_t PhysicsWorld::spareRecords() const { return impl_->spare.size(); }

// Lays out memory ahead of the adds. After reserve(50) on an empty world, 50 adds bring promised
// down to 0; once those colliders are destroyed, 50 spares lie ready and the next reserve(50)
// creates no Body.
void PhysicsWorld::reserve(int colliders) {
    Impl& m = *impl_;
    // Topped up, not added to: records the last scene's colliders gave back count, so
    // replaying missions lays out no more than one scene ever wanted.
    m.promised += size_t(colliders);
    while (m.spare.size() < m.promised) m.spare.push_back(std::make_unique<Body>());
    // A pair or so to pass by for each (a thrown grenade and its thrower).
    if (m.ignored.capacity() < m.ignored.size() + size_t(colliders))
        m.ignored.reserve(std::max(m.ignored.size() + size_t(colliders), 2 * m.ignored.capacity()));
    // Every record may end up in a slot of its own.
    if (m.slots.capacity() < m.slots.size() + m.spare.size()) m.slots.reserve(m.slots.size() + m.spare.size());
    m.roomForSlots();
}

void PhysicsWorld::rebuild(Collider& c) {
    Body* b = impl_->bodyOf(c);
    if (!b) return;
    // A crouching character changes its capsule every frame: a new size of the same
    // shape on a body that is not simulated is made in place, with no new allocation.
    if (b->liveIndex >= 0 && c.isActiveAndEnabled() && impl_->reshape(*b)) return;
    // Also for one that had no usable shape before (a mesh filled in after it was added).
    impl_->takeOut(*b);
    if (c.isActiveAndEnabled()) impl_->insert(*b);
}

void PhysicsWorld::bodyChanged(RigidBody& body) {
    // The body's own settings change in place; turning dynamic/kinematic rebuilds.
    for (auto& comp : body.gameObject().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || c->isBeingDestroyed()) continue;
        Body* b = impl_->bodyOf(*c);
        if (!b || b->liveIndex < 0) continue;
        bool wantRigid = body.isActiveAndEnabled() && body.collider() == c;
        // True when a simulated body turns kinematic or back, as when its mass drops from 2 to 0.
        // Flags, filter groups and dynamicCount are settled in insert, so this change needs a
        // rebuild.
        bool shapeKind = b->rigid && (b->dynamic() != (!body.isKinematic() && body.mass() > 0));
        if ((b->rigid != nullptr) != wantRigid || shapeKind) {
            impl_->takeOut(*b);
            impl_->insert(*b);
        } else if (b->rigid) {
            auto* rb = static_cast<btRigidBody*>(b->object.get());
            if (b->dynamic()) {
                btVector3 inertia;
                b->shape->calculateLocalInertia(body.mass(), inertia);
                rb->setMassProps(body.mass(), inertia);
            }
            impl_->applyBodyParams(*b);
            rb->activate(true);
        }
    }
}

// Measured from the shape itself, because the box Bullet keeps in the broadphase is padded for
// contacts. When the collider is not in the world, min and max are left as they were.
bool PhysicsWorld::bounds(const Collider& c, Vec3& min, Vec3& max) const {
    impl_->sync();
    Body* b = impl_->bodyOf(c);
    if (!b || b->liveIndex < 0) return false;
    btVector3 mn, mx;
    b->object->getCollisionShape()->getAabb(b->object->getWorldTransform(), mn, mx);
    min = gl(mn);
    max = gl(mx);
    return true;
}

// Bodies
bool PhysicsWorld::bodyState(const RigidBody& body, BodyState& out) const {
    Collider* c = body.collider();
    Body* b = c ? impl_->bodyOf(*c) : nullptr;
    if (!b || b->rigid != &body || !b->dynamic()) return false;
    auto* rb = static_cast<btRigidBody*>(b->object.get());
    out.velocity = gl(rb->getLinearVelocity());
    out.angularVelocity = gl(rb->getAngularVelocity()) * math::kRad2Deg;
    out.sleeping = !rb->isActive();
    return true;
}

void PhysicsWorld::setBodyVelocity(RigidBody& body, const Vec3* linear, const Vec3* angular) {
    Collider* c = body.collider();
    Body* b = c ? impl_->bodyOf(*c) : nullptr;
    if (!b || b->rigid != &body || !b->dynamic()) return;
    // sync may build the body anew for a changed scale, so b->object is fetched only after it. A
    // null pointer leaves that velocity alone.
    impl_->sync();
    auto* rb = static_cast<btRigidBody*>(b->object.get());
    if (linear) rb->setLinearVelocity(bt(*linear));
    if (angular) rb->setAngularVelocity(bt(*angular * math::kDeg2Rad));
    rb->activate(true);
}

void PhysicsWorld::applyForce(RigidBody& body, Vec3 f, ForceMode mode, bool torque) {
    Collider* c = body.collider();
    Body* b = c ? impl_->bodyOf(*c) : nullptr;
    if (!b || b->rigid != &body || !b->dynamic()) return;
    auto* rb = static_cast<btRigidBody*>(b->object.get());
    float mass = body.mass();
    // Force and Acceleration gather until the next step integrates them over its time, while
    // Impulse and VelocityChange alter the speed at once. With mass 2, a linear impulse of 6 adds
    // 3 to the speed, and a linear acceleration of 3 becomes a force of 6.
    switch (mode) {
        case ForceMode::Force:
            torque ? rb->applyTorque(bt(f)) : rb->applyCentralForce(bt(f));
            break;
        case ForceMode::Acceleration:
            torque ? rb->applyTorque(bt(f * mass)) : rb->applyCentralForce(bt(f * mass));
            break;
        case ForceMode::Impulse:
            torque ? rb->applyTorqueImpulse(bt(f)) : rb->applyCentralImpulse(bt(f));
            break;
        case ForceMode::VelocityChange:
            if (torque) rb->setAngularVelocity(rb->getAngularVelocity() + bt(f));
            else rb->setLinearVelocity(rb->getLinearVelocity() + bt(f));
            break;
    }
    rb->activate(true);
}

void PhysicsWorld::setSleeping(RigidBody& body, bool sleeping) {
    Collider* c = body.collider();
    Body* b = c ? impl_->bodyOf(*c) : nullptr;
    if (!b || b->rigid != &body || !b->dynamic()) return;
    auto* rb = static_cast<btRigidBody*>(b->object.get());
    // Speeds are cleared first, so the body starts from rest when something wakes it.
    if (sleeping) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    } else {
        rb->activate(true);
    }
}

}  // namespace engine
