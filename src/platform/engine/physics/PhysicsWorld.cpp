#include "platform/engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <cstdlib>

#include "platform/engine/BlockPool.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Log.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/CharacterMove.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/MeshCollider.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/physics/TriggerListener.h"

namespace engine {

namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Long enough for any level; keeps hit fractions precise when a cast asks for "infinite".
constexpr float kMaxCast = 10000.f;

float castLength(float maxDistance) { return std::clamp(maxDistance, 0.f, kMaxCast); }

// Bounciness combines by average rather than Bullet's product, so a
// bouncy grenade bounces off a plain floor.
btScalar combineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}
btScalar combineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}

// Bullet's small blocks (tree nodes, broadphase handles, shapes, bodies) come from free
// lists by size that keep what is given back: a collider switched off and on, a body that
// comes to rest and moves again, a grenade thrown after the last one, take the blocks the
// last ones left, so a steady game asks the heap for none. Blocks live in slabs we own
// (a pointer from anywhere else goes back to the heap); larger ones go straight there.
namespace pool {
BlockPool& blocks() {
    static BlockPool* made = new BlockPool(32, 32, 16);  // up to 1 KiB; outlives every body
    return *made;
}
void* take(std::size_t size) { return blocks().take(size); }
void give(void* block) { blocks().give(block); }
// Before any Bullet object exists: a block must go back to where it came from.
const bool g_installed = (btAlignedAllocSetCustom(take, give), true);
}  // namespace pool

uint64_t pairKey(const Collider& a, const Collider& b) {
    uint32_t x = a.handle().index, y = b.handle().index;
    if (x > y) std::swap(x, y);
    return (uint64_t(x) << 32) | y;
}

}  // namespace

// A collider's record in the world. It watches the collider's transform while in the
// world: a move puts it on the list of bodies to re-read before the next query.
struct Body final : TransformWatcher {
    Collider* collider = nullptr;
    Handle handle;
    RigidBody* rigid = nullptr;  // dynamic or kinematic body, when the object has one
    CharacterMover* mover = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<float> meshVerts;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;
    uint32_t version = 0;
    Vec3 scale{1};
    // Transform::scaleEpoch() and GameObject::structureEpoch() when `scale` was last checked.
    uint64_t scaleEpoch = 0, structureEpoch = 0;
    int ignoreCount = 0;
    int liveIndex = -1;
    std::vector<Body*>* moved = nullptr;  // the world's list of bodies to re-read
    bool queued = false;                  // on that list
    void transformChanged(Transform&) override {
        if (queued || !moved) return;
        queued = true;
        moved->push_back(this);
    }
    bool dynamic() const { return rigid && !rigid->isKinematic() && rigid->mass() > 0; }
    bool reactsToTriggers() const { return rigid || mover; }
};

// A contact query asked only so Bullet lays out what it keeps: the answers are dropped.
struct IgnoreContacts : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        return 0;
    }
};

struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            auto* a = static_cast<Body*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
            auto* b = static_cast<Body*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
            return !a || !b || impl->pairAllowed(*a, *b);
        }
    };

    // The dispatcher's list of live contacts starts with room for a blast's worth.
    struct Dispatcher : btCollisionDispatcher {
        explicit Dispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) { m_manifoldsPtr.reserve(512); }
    };

    // Pools of a thousand contacts and pair algorithms, twice a blast's worth: Bullet's
    // default of four thousand each takes a millisecond to lay out at every scene's start,
    // and past the pool it takes memory from the heap as before.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1024;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;

    std::vector<std::unique_ptr<Body>> slots;
    std::vector<int> freeSlots;
    // Records of destroyed colliders, and ones laid out ahead: a collider coming in takes one.
    std::vector<std::unique_ptr<Body>> spare;
    size_t promised = 0;  // records laid out for colliders built ahead in this scene, not come in yet
    std::vector<Body*> live;  // in the world
    // Bodies whose transforms moved since they were last read, and the ones being read now.
    std::vector<Body*> moved, reading;
    // What is in the world, what is free and what is spare are at most every slot.
    void roomForSlots() {
        const size_t n = slots.capacity();
        if (live.capacity() < n) live.reserve(n);
        if (moved.capacity() < n) moved.reserve(n);
        if (reading.capacity() < n) reading.reserve(n);
        if (freeSlots.capacity() < n) freeSlots.reserve(n);
        if (spare.capacity() < n) spare.reserve(n);
    }
    int dynamicCount = 0;
    uint64_t syncedEpoch = 0;
    uint32_t layerCollides[32];
    // Pairs that pass each other by, sorted: looked up at contacts, changed at a throw or a
    // spawn, where a list with room allocates nothing.
    std::vector<uint64_t> ignored;
    bool isIgnored(uint64_t key) const { return std::binary_search(ignored.begin(), ignored.end(), key); }
    bool addIgnored(uint64_t key) {
        size_t at = size_t(std::lower_bound(ignored.begin(), ignored.end(), key) - ignored.begin());
        if (at < ignored.size() && ignored[at] == key) return false;
        if (ignored.size() == ignored.capacity()) ignored.reserve(std::max<size_t>(64, 2 * ignored.capacity()));
        ignored.insert(ignored.begin() + std::ptrdiff_t(at), key);
        return true;
    }
    bool dropIgnored(uint64_t key) {
        auto it = std::lower_bound(ignored.begin(), ignored.end(), key);
        if (it == ignored.end() || *it != key) return false;
        ignored.erase(it);
        return true;
    }

    struct TriggerPair {
        Handle trigger, other;
        uint64_t key() const { return (uint64_t(trigger.index) << 32) | other.index; }
        bool operator<(const TriggerPair& o) const { return key() < o.key(); }
        bool operator==(const TriggerPair& o) const { return trigger == o.trigger && other == o.other; }
    };
    std::vector<TriggerPair> touching, nextTouching, entered, left;
    std::vector<Collider*> checked;  // what checkSphere found, storage kept
    bool dispatching = false;

    Impl() {
        for (auto& m : layerCollides) m = kAllLayers;
        pairFilter.impl = this;
        world.getPairCache()->setOverlapFilterCallback(&pairFilter);
        // Only moved bodies get new bounds; the level's hundreds of static boxes do not.
        world.setForceUpdateAllAabbs(false);
        // Pairs are only needed by the simulation step, which finds them itself;
        // finding them on every move of a character costs a tree walk each.
        broadphase.m_deferedcollide = true;
        // A moving collider's box in the tree runs ahead of it by its own half size, so a
        // soldier walking is put back in the tree every few frames rather than every frame.
        // Only what is looked at changes: every query still tests the shapes themselves.
        broadphase.m_prediction = 1;
        gCalculateCombinedRestitutionCallback = combineRestitution;
        gCalculateCombinedFrictionCallback = combineFriction;
        touching.reserve(64);
        moveCandidates.reserve(128);  // a crowd around one character fits without growing mid-game
        // The dispatcher's list of live contacts grows the first time a contact is
        // made: grow it now, not at the first bump in the middle of a game.
        IgnoreContacts ignore;
        btSphereShape ball(1);
        btCollisionObject a, b;
        a.setCollisionShape(&ball);
        b.setCollisionShape(&ball);
        world.contactPairTest(&a, &b, ignore);
        nextTouching.reserve(64);
        entered.reserve(16);
        left.reserve(16);
        checked.reserve(64);
    }
    ~Impl() {
        for (Body* b : live) world.removeCollisionObject(b->object.get());
        live.clear();
    }

    // Bullet sizes what a step needs (islands, the solver's pools, contact lists, a list
    // per collision object) the first time a step needs it: in a level, the first grenade
    // off the hand, mid-fight. Throwaway balls far below the level, falling fast onto a
    // slab and onto each other, stepped once the level is in, size it all at load (when
    // the level has bodies of its own, its first frames do).
    void warmSimulation() {
        // Never with bodies of the game in the world: the throwaway steps would move them.
        if (dynamicCount > 0) return;
        constexpr int kBalls = 32;
        constexpr float kDeep = -20000;
        btBoxShape slabShape(btVector3(40, 1, 40));
        btSphereShape ballShape(0.25f);
        btCollisionObject slab;
        slab.setCollisionShape(&slabShape);
        slab.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, kDeep, 0)));
        world.addCollisionObject(&slab, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        btVector3 inertia(0, 0, 0);
        ballShape.calculateLocalInertia(1, inertia);
        std::vector<std::unique_ptr<btRigidBody>> balls;
        balls.reserve(kBalls);
        for (int i = 0; i < kBalls; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ballShape, inertia);
            // In stacks of four: each touches the slab or the one below.
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), btVector3(float(i / 4) * 0.6f, kDeep + 1.2f + float(i % 4) * 0.49f, 0));
            auto& ball = balls.emplace_back(std::make_unique<btRigidBody>(info));
            ball->setCcdMotionThreshold(0.05f);
            ball->setCcdSweptSphereRadius(0.2f);
            ball->setLinearVelocity(btVector3(0, i % 2 ? -30.f : 0.f, 0));
            world.addRigidBody(ball.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        }
        for (int i = 0; i < 3; ++i) world.stepSimulation(1.f / 60.f, 1, 1.f / 60.f);
        // And a blast's query over all of them at once.
        IgnoreContacts ignore;
        btSphereShape blastShape(8);
        btCollisionObject blast;
        blast.setCollisionShape(&blastShape);
        blast.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, kDeep + 1, 0)));
        world.contactTest(&blast, ignore);
        for (auto& ball : balls) world.removeRigidBody(ball.get());
        world.removeCollisionObject(&slab);
    }

    static Body* bodyOf(const btCollisionObject* o) { return static_cast<Body*>(o->getUserPointer()); }
    Body* bodyOf(const Collider& c) const {
        int s = c.physicsSlot();
        return s >= 0 && s < int(slots.size()) ? slots[s].get() : nullptr;
    }

    bool ignoring(const Body& a, const Body& b) const {
        return a.ignoreCount > 0 && b.ignoreCount > 0 && isIgnored(pairKey(*a.collider, *b.collider));
    }
    bool pairAllowed(const Body& a, const Body& b) const {
        int la = a.collider->gameObject().layer(), lb = b.collider->gameObject().layer();
        return (layerCollides[la] & layerBit(lb)) && !ignoring(a, b);
    }
    bool accepts(const Body& b, const QueryFilter& f) const {
        const Collider& c = *b.collider;
        if (!(f.layerMask & layerBit(c.gameObject().layer()))) return false;
        if (f.ignoreTriggers && c.isTrigger()) return false;
        if (f.ignore) {
            if (&c == f.ignore) return false;
            if (b.ignoreCount > 0) {
                const Body* self = bodyOf(*f.ignore);
                if (self && ignoring(*self, b)) return false;
            }
        }
        if (!f.skipTag.empty() && c.gameObject().compareTag(f.skipTag)) return false;
        return true;
    }

    // -----------------------------------------------------------------------
    // Bodies

    btTransform poseOf(const Collider& c) const {
        const Transform& t = c.transform();
        Vec3 p = t.transformPoint(c.center());
        return btTransform(bt(t.rotation()), bt(p));
    }

    std::unique_ptr<btCollisionShape> makeShape(Body& b) {
        const Collider& c = *b.collider;
        Vec3 s = glm::abs(c.transform().lossyScale());
        b.scale = c.transform().lossyScale();
        b.scaleEpoch = Transform::scaleEpoch();
        b.structureEpoch = GameObject::structureEpoch();
        switch (c.shape()) {
            case ColliderShape::Box: {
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
                float cyl = std::max(h - 2 * r, 0.f);
                switch (cap.direction()) {
                    case 0: return std::make_unique<btCapsuleShapeX>(r, cyl);
                    case 2: return std::make_unique<btCapsuleShapeZ>(r, cyl);
                    default: return std::make_unique<btCapsuleShape>(r, cyl);
                }
            }
            case ColliderShape::Mesh: {
                auto& mesh = static_cast<const MeshCollider&>(c);
                b.meshVerts.clear();
                b.meshIndices.clear();
                for (Vec3 v : mesh.vertices()) {
                    Vec3 w = v * b.scale;
                    b.meshVerts.insert(b.meshVerts.end(), {w.x, w.y, w.z});
                }
                const auto& tris = mesh.triangles();
                int n = int(mesh.vertices().size());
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
    void insert(Body& b) {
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
            bool dyn = !rb.isKinematic() && rb.mass() > 0;
            btVector3 inertia(0, 0, 0);
            float mass = dyn ? rb.mass() : 0.f;
            if (dyn) b.shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.shape.get(), inertia);
            info.m_startWorldTransform = pose;
            auto body = std::make_unique<btRigidBody>(info);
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
    bool reshape(Body& b) {
        const Collider& c = *b.collider;
        if (b.rigid || !b.object || !b.shape) return false;
        bool wasTrigger = (b.object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        if (wasTrigger != c.isTrigger()) return false;
        if (c.getComponent<RigidBody>() && c.getComponent<RigidBody>()->isActiveAndEnabled()) return false;
        if (glm::abs(c.transform().lossyScale()) != glm::abs(b.scale)) return false;
        Vec3 s = glm::abs(c.transform().lossyScale());
        btCollisionShape* shape = b.shape.get();
        switch (c.shape()) {
            case ColliderShape::Box: {
                if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
                Vec3 half = glm::max(static_cast<const BoxCollider&>(c).size() * s * 0.5f, Vec3(1e-3f));
                auto* box = static_cast<btBoxShape*>(shape);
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

    void applyBodyParams(Body& b) {
        auto* body = static_cast<btRigidBody*>(b.object.get());
        RigidBody& rb = *b.rigid;
        // Per-second drag to Bullet's damping fraction.
        body->setDamping(1 - std::exp(-std::max(rb.drag(), 0.f)), 1 - std::exp(-std::max(rb.angularDrag(), 0.f)));
        body->setGravity(rb.useGravity() ? bt(gravity) : btVector3(0, 0, 0));
        if (rb.continuous() && b.dynamic()) {
            btVector3 mn, mx;
            b.shape->getAabb(btTransform::getIdentity(), mn, mx);
            btVector3 ext = mx - mn;
            float smallest = std::min(ext.x(), std::min(ext.y(), ext.z()));
            body->setCcdMotionThreshold(smallest * 0.5f);
            body->setCcdSweptSphereRadius(smallest * 0.4f);
        } else {
            body->setCcdMotionThreshold(0);
        }
    }

    void takeOut(Body& b) {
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
            for (auto* list : {&moved, &reading}) std::replace(list->begin(), list->end(), &b, static_cast<Body*>(nullptr));
        }
        // Drop contact caches that still point at it.
        int idx = b.liveIndex;
        live[idx] = live.back();
        live[idx]->liveIndex = idx;
        live.pop_back();
        b.liveIndex = -1;
        b.object.reset();
        b.shape.reset();
        b.meshArray.reset();
        b.rigid = nullptr;
    }

    void updatePose(Body& b) {
        Collider& c = *b.collider;
        const Transform& t = c.transform();
        // No scale changed anywhere and no object moved to a new parent: the size stands.
        if (b.scaleEpoch != Transform::scaleEpoch() || b.structureEpoch != GameObject::structureEpoch()) {
            if (t.lossyScale() != b.scale) {
                // A new size needs a new shape; the body keeps its velocity through takeOut.
                takeOut(b);
                insert(b);
                return;
            }
            b.scaleEpoch = Transform::scaleEpoch();
            b.structureEpoch = GameObject::structureEpoch();
        }
        btTransform pose = poseOf(c);
        b.object->setWorldTransform(pose);
        if (b.rigid) {
            auto* body = static_cast<btRigidBody*>(b.object.get());
            body->setInterpolationWorldTransform(pose);
            if (b.dynamic()) body->activate(true);
        }
        world.updateSingleAabb(b.object.get());
        b.version = t.version();
    }

    // Re-reads the bodies whose transforms moved, in the order they are in the world (the
    // broadphase tree comes out the same whichever way they were told). Reading a pose
    // held back may move more: those come in the next round.
    void sync() {
        if (Transform::changeEpoch() == syncedEpoch) return;
        while (!moved.empty()) {
            reading.swap(moved);
            std::sort(reading.begin(), reading.end(), [](const Body* a, const Body* b) {
                return (a ? a->liveIndex : INT32_MAX) < (b ? b->liveIndex : INT32_MAX);
            });
            readMoved();
        }
        syncedEpoch = Transform::changeEpoch();
    }
    // Reads the bodies of `reading` in its order and empties it.
    void readMoved() {
        for (size_t i = 0; i < reading.size(); ++i) {
            Body* b = reading[i];
            if (!b) continue;  // left the world meanwhile
            b->queued = false;
            if (b->collider->transform().version() != b->version) updatePose(*b);
        }
        reading.clear();
    }

    // -----------------------------------------------------------------------
    // Character moves: what a move could touch is found once, with one walk of
    // the tree; upright capsules (other characters) are met in closed form.

    std::vector<Body*> moveCandidates;

    struct Gather : btBroadphaseAabbCallback {
        const Impl& impl;
        const Body& self;
        std::vector<Body*>& out;
        Gather(const Impl& i, const Body& s, std::vector<Body*>& o) : impl(i), self(s), out(o) {}
        bool process(const btBroadphaseProxy* proxy) override {
            Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (b && b != &self && !b->collider->isTrigger() && impl.pairAllowed(self, *b)) out.push_back(b);
            return true;
        }
    };

    // An upright capsule's radius and half the length of its inner segment.
    static bool upright(const btCollisionObject* o, float& radius, float& half) {
        const btCollisionShape* s = o->getCollisionShape();
        if (s->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
        auto* c = static_cast<const btCapsuleShape*>(s);
        if (c->getUpAxis() != 1) return false;
        const btMatrix3x3& m = o->getWorldTransform().getBasis();
        if (std::abs(m[1][1]) < 0.9999f) return false;  // tilted
        radius = c->getRadius();
        half = c->getHalfHeight();
        return true;
    }

    // Sweeps an upright capsule (p, r1, h1) by d against another (q, r2, h2) when the
    // motion is straight across or straight up or down. False when it does not apply
    // (`handled` false) or nothing is met.
    static bool sweepUpright(Vec3 p, float r1, float h1, Vec3 d, Vec3 q, float r2, float h2, float& t, Vec3& normal,
                             Vec3& point, bool& handled) {
        handled = true;
        const float R = r1 + r2, span = h1 + h2;
        Vec3 off = p - q;
        Vec2 h0(off.x, off.z);
        if (d.y == 0) {
            float g = std::max(std::abs(off.y) - span, 0.f);
            if (g >= R) return false;
            float rh2 = R * R - g * g;
            Vec2 dh(d.x, d.z);
            float a = glm::dot(dh, dh), b = glm::dot(h0, dh), c = glm::dot(h0, h0) - rh2;
            if (a < 1e-12f || b >= 0) return false;  // still, or moving apart
            if (c <= 0) {
                t = 0;  // already touching and pressing on
            } else {
                float disc = b * b - a * c;
                if (disc < 0) return false;
                t = (-b - std::sqrt(disc)) / a;
                if (t > 1) return false;
            }
            Vec2 hc = h0 + dh * t;
            float sign = off.y >= 0 ? 1.f : -1.f;
            Vec3 n(hc.x, g * sign, hc.y);
            float len = glm::length(n);
            normal = len > 1e-6f ? n / len : Vec3(-d.x, 0, -d.z) / std::sqrt(a);
            float cy = std::clamp(p.y, q.y - h2, q.y + h2);
            point = Vec3(q.x, cy, q.z) + normal * r2;
            return true;
        }
        if (d.x == 0 && d.z == 0) {
            float hh = glm::length(h0);
            if (hh >= R) return false;
            float gap = std::sqrt(R * R - hh * hh);
            float L = span + gap;
            if (off.y * d.y >= 0) return false;  // moving apart (or level with it)
            float dist = std::abs(off.y);
            t = dist <= L ? 0.f : (dist - L) / std::abs(d.y);
            if (t > 1) return false;
            float sign = off.y >= 0 ? 1.f : -1.f;
            Vec3 n(h0.x, sign * gap, h0.y);
            normal = n / R;
            point = Vec3(q.x, q.y + sign * h2, q.z) + normal * r2;
            return true;
        }
        handled = false;
        return false;
    }

    // Writes simulated poses back to the objects.
    void writeBack() {
        for (Body* b : live) {
            if (!b->dynamic()) continue;
            auto* body = static_cast<btRigidBody*>(b->object.get());
            if (!body->isActive()) continue;
            const btTransform& pose = body->getWorldTransform();
            Transform& t = b->collider->transform();
            Quat rot = gl(pose.getRotation());
            Vec3 offset = rot * (b->collider->center() * b->scale);
            t.setPosition(gl(pose.getOrigin()) - offset);
            t.setRotation(rot);
            b->version = t.version();
        }
    }

    Vec3 gravity{0, -9.81f, 0};

    // -----------------------------------------------------------------------
    // Query callbacks

    struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
        const Impl& impl;
        const QueryFilter& filter;
        ClosestRay(const Impl& i, const QueryFilter& f, const btVector3& a, const btVector3& b)
            : ClosestRayResultCallback(a, b), impl(i), filter(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return b && impl.accepts(*b, filter);
        }
    };

    // Rays walk the broadphase themselves and test boxes and spheres exactly:
    // Bullet's general convex ray test costs several times more, and level
    // geometry is mostly boxes. Other shapes go through Bullet.
    struct RayCaster : btBroadphaseRayCallback {
        const Impl& impl;
        const QueryFilter& filter;
        btVector3 from, to;
        std::vector<RaycastHit>* all = nullptr;  // null: keep the closest only
        float length;
        float best = 1;
        const Body* bestBody = nullptr;
        btVector3 bestNormal{0, 1, 0};

        RayCaster(const Impl& i, const QueryFilter& f, const btVector3& a, const btVector3& b, float len)
            : impl(i), filter(f), from(a), to(b), length(len) {
            btVector3 dir = (b - a).normalized();
            m_rayDirectionInverse.setValue(dir.x() == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.x(),
                                           dir.y() == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.y(),
                                           dir.z() == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir.z());
            m_signs[0] = m_rayDirectionInverse.x() < 0;
            m_signs[1] = m_rayDirectionInverse.y() < 0;
            m_signs[2] = m_rayDirectionInverse.z() < 0;
            m_lambda_max = dir.dot(b - a);
        }

        // Entry along the segment as a fraction, with the outward normal; a start inside is no hit.
        static bool box(const btVector3& half, const btTransform& pose, const btVector3& a, const btVector3& b, float& t,
                        btVector3& normal) {
            btVector3 p = pose.invXform(a);
            btVector3 d = pose.getBasis().transpose() * (b - a);
            float tmin = 0, tmax = 1;
            int axis = -1;
            float sign = 1;
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                float h = half[i];
                if (std::abs(p[i]) > h) inside = false;
                if (std::abs(d[i]) < 1e-12f) {
                    if (std::abs(p[i]) > h) return false;
                    continue;
                }
                float inv = 1 / d[i];
                float t1 = (-h - p[i]) * inv, t2 = (h - p[i]) * inv;
                float s = -1;  // entering through the -h face
                if (t1 > t2) std::swap(t1, t2), s = 1;
                if (t1 > tmin) tmin = t1, axis = i, sign = s;
                if (t2 < tmax) tmax = t2;
                if (tmin > tmax) return false;
            }
            if (inside || axis < 0) return false;
            btVector3 n(0, 0, 0);
            n[axis] = sign;
            t = tmin;
            normal = pose.getBasis() * n;
            return true;
        }
        static bool sphere(float r, const btVector3& c, const btVector3& a, const btVector3& b, float& t, btVector3& normal) {
            btVector3 d = b - a, m = a - c;
            float qa = d.dot(d), qb = m.dot(d), qc = m.dot(m) - r * r;
            if (qc <= 0 || qb > 0) return false;  // inside, or heading away
            float disc = qb * qb - qa * qc;
            if (disc < 0) return false;
            t = (-qb - std::sqrt(disc)) / qa;
            if (t < 0 || t > 1) return false;
            normal = (a + d * t - c).normalized();
            return true;
        }

        void found(const Body& b, float t, const btVector3& n) {
            if (!all) {
                if (t < best) best = t, bestBody = &b, bestNormal = n;
                return;
            }
            float d = t * length;
            for (auto& h : *all)
                if (h.collider.get() == b.collider) {
                    if (d < h.distance) h.distance = d, h.point = gl(from.lerp(to, t)), h.normal = gl(n.normalized());
                    return;
                }
            RaycastHit& h = all->emplace_back();
            h.collider = Ref<Collider>(b.collider);
            h.gameObject = Ref<GameObject>(b.collider->gameObject());
            h.distance = d;
            h.point = gl(from.lerp(to, t));
            h.normal = gl(n.normalized());
        }

        bool process(const btBroadphaseProxy* proxy) override {
            auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
            Body* b = bodyOf(obj);
            if (!b || !impl.accepts(*b, filter)) return true;
            const btCollisionShape* shape = obj->getCollisionShape();
            const btTransform& pose = obj->getWorldTransform();
            float t;
            btVector3 n;
            switch (shape->getShapeType()) {
                case BOX_SHAPE_PROXYTYPE:
                    if (box(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), pose, from, to, t, n)) found(*b, t, n);
                    return true;
                case SPHERE_SHAPE_PROXYTYPE:
                    if (sphere(static_cast<const btSphereShape*>(shape)->getRadius(), pose.getOrigin(), from, to, t, n))
                        found(*b, t, n);
                    return true;
                default: {
                    btCollisionWorld::ClosestRayResultCallback rc(from, to);
                    rc.m_closestHitFraction = all ? 1.f : best;
                    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                                    btTransform(btQuaternion::getIdentity(), to), obj, shape, pose, rc);
                    if (rc.hasHit()) found(*b, rc.m_closestHitFraction, rc.m_hitNormalWorld);
                    return true;
                }
            }
        }
    };

    struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
        const Impl& impl;
        const QueryFilter* filter = nullptr;  // queries
        const Body* mover = nullptr;          // character moves
        btVector3 dir;
        ClosestSweep(const Impl& i, const btVector3& a, const btVector3& b)
            : ClosestConvexResultCallback(a, b), impl(i), dir((b - a).normalized()) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            if (!b) return false;
            if (filter) return impl.accepts(*b, *filter);
            return b != mover && !b->collider->isTrigger() && impl.pairAllowed(*mover, *b);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // Touching something we move away from is no hit.
            if (mover && n.dot(dir) >= -1e-4f) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };

    struct AllSweep : btCollisionWorld::ConvexResultCallback {
        const Impl& impl;
        const QueryFilter& filter;
        std::vector<RaycastHit>& hits;
        float length;
        AllSweep(const Impl& i, const QueryFilter& f, std::vector<RaycastHit>& h, float len)
            : impl(i), filter(f), hits(h), length(len) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            Body* b = bodyOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return b && impl.accepts(*b, filter);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            Body* b = bodyOf(r.m_hitCollisionObject);
            btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            float d = r.m_hitFraction * length;
            for (auto& h : hits)
                if (h.collider.get() == b->collider) {
                    if (d < h.distance) {
                        h.distance = d;
                        h.point = gl(r.m_hitPointLocal);
                        h.normal = gl(n.normalized());
                    }
                    return m_closestHitFraction;
                }
            RaycastHit& h = hits.emplace_back();
            h.collider = Ref<Collider>(b->collider);
            h.gameObject = Ref<GameObject>(b->collider->gameObject());
            h.distance = d;
            h.point = gl(r.m_hitPointLocal);
            h.normal = gl(n.normalized());
            return m_closestHitFraction;
        }
    };

    // Overlaps of one object: bodies the predicate keeps, each once, when really touching.
    template <class Keep, class Found>
    struct Overlaps : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self;
        Keep keep;
        Found found;
        Overlaps(const btCollisionObject* s, Keep k, Found f) : self(s), keep(k), found(f) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            Body* b = bodyOf(o);
            return o != self && b && keep(*b);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() > 1e-4f) return 0;
            bool selfIsA = w0->getCollisionObject() == self;
            const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
            btVector3 push = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            found(*bodyOf(other), -cp.getDistance(), gl(push));
            return 0;
        }
    };
    template <class Keep, class Found>
    void overlaps(btCollisionObject* self, Keep keep, Found found) {
        Overlaps<Keep, Found> cb(self, keep, found);
        world.contactTest(self, cb);
    }

    bool hitFromSweep(const ClosestSweep& cb, float length, RaycastHit& hit) {
        if (!cb.hasHit()) return false;
        Body* b = bodyOf(cb.m_hitCollisionObject);
        hit.collider = Ref<Collider>(b->collider);
        hit.gameObject = Ref<GameObject>(b->collider->gameObject());
        hit.point = gl(cb.m_hitPointWorld);
        hit.normal = glm::normalize(gl(cb.m_hitNormalWorld));
        hit.distance = cb.m_closestHitFraction * length;
        return true;
    }

    // The world as one character move sees it: what it may touch is gathered once
    // with one walk of the tree, and the capsule is placed where each query asks.
    struct MoveWorld final : MoveQueries {
        Impl& m;
        Body& b;
        const CharacterMover& mv;
        btConvexShape* shape;
        btCollisionObject* self;
        btQuaternion rot;
        float reach;
        float selfRadius = 0, selfHalf = 0;
        bool selfUpright;
        std::vector<Body*>& near;
        Vec3 gatheredAt{0};
        bool placed = false;
        Vec3 placedAt{0};

        MoveWorld(Impl& impl, Body& body, const CharacterMover& mover, float moveReach)
            : m(impl), b(body), mv(mover), shape(static_cast<btConvexShape*>(body.shape.get())),
              self(body.object.get()), rot(self->getWorldTransform().getRotation()), reach(moveReach),
              selfUpright(upright(self, selfRadius, selfHalf)), near(impl.moveCandidates) {}

        // Puts the capsule at p for the queries (and others' casts); a second call at the same spot is free.
        void place(Vec3 p) {
            if (placed && p == placedAt) return;
            placed = true;
            placedAt = p;
            self->setWorldTransform(btTransform(rot, bt(p)));
            m.world.updateSingleAabb(self);
        }
        // Everything within reach of this move from `at`.
        void gather(Vec3 at) {
            near.clear();
            place(at);
            btVector3 mn, mx;
            shape->getAabb(self->getWorldTransform(), mn, mx);
            btVector3 grow(reach, reach, reach);
            Gather cb(m, b, near);
            m.broadphase.aabbTest(mn - grow, mx + grow, cb);
            gatheredAt = at;
        }

        float deepestOverlap(Vec3 pos, Vec3& push) override {
            place(pos);
            float deepest = 0;
            btVector3 mn, mx;
            if (selfUpright) {
                btVector3 ext(selfRadius, selfHalf + selfRadius, selfRadius);
                mn = bt(pos) - ext, mx = bt(pos) + ext;
            } else {
                shape->getAabb(self->getWorldTransform(), mn, mx);
            }
            for (Body* o : near) {
                const btBroadphaseProxy* h = o->object->getBroadphaseHandle();
                if (!h || !TestAabbAgainstAabb2(mn, mx, h->m_aabbMin, h->m_aabbMax)) continue;
                float r2, h2;
                if (selfUpright && upright(o->object.get(), r2, h2)) {
                    Vec3 q = gl(o->object->getWorldTransform().getOrigin());
                    Vec3 off = pos - q;
                    float g = std::max(std::abs(off.y) - (selfHalf + h2), 0.f);
                    Vec3 n(off.x, off.y >= 0 ? g : -g, off.z);
                    float dist = glm::length(n);
                    float depth = selfRadius + r2 - dist;
                    if (depth >= -1e-4f && depth > deepest) {
                        deepest = depth;
                        push = dist > 1e-6f ? n / dist : Vec3(1, 0, 0);
                    }
                    continue;
                }
                Overlaps cb(
                    self, [](const Body&) { return true; },
                    [&](const Body&, float depth, Vec3 n) {
                        if (depth > deepest) {
                            deepest = depth;
                            push = n;
                        }
                    });
                m.world.contactPairTest(self, o->object.get(), cb);
            }
            return deepest;
        }

        bool sweep(Vec3 p, Vec3 d, float& dist, Vec3& normal, Vec3& hitPoint) override {
            float len = glm::length(d);
            if (len < 1e-6f) return false;
            btVector3 from = bt(p), to = bt(p + d);
            ClosestSweep cb(m, from, to);
            cb.mover = &b;
            // The swept capsule's bounds, to pass over candidates it cannot reach.
            btVector3 amn, amx, bmn, bmx;
            if (selfUpright) {
                btVector3 ext(selfRadius, selfHalf + selfRadius, selfRadius);
                amn = from - ext, amx = from + ext;
                amn.setMin(to - ext);
                amx.setMax(to + ext);
            } else {
                shape->getAabb(btTransform(rot, from), amn, amx);
                shape->getAabb(btTransform(rot, to), bmn, bmx);
                amn.setMin(bmn);
                amx.setMax(bmx);
            }
            float best = 1;
            Vec3 bestNormal{0}, bestPoint{0};
            bool analyticHit = false;
            const btTransform fromT(rot, from), toT(rot, to);
            for (Body* o : near) {
                const btBroadphaseProxy* h = o->object->getBroadphaseHandle();
                if (!h || !TestAabbAgainstAabb2(amn, amx, h->m_aabbMin, h->m_aabbMax)) continue;
                float r2, h2;
                if (selfUpright && upright(o->object.get(), r2, h2)) {
                    float t;
                    Vec3 n, point;
                    bool handled;
                    bool hit = sweepUpright(p, selfRadius, selfHalf, d, gl(o->object->getWorldTransform().getOrigin()), r2,
                                            h2, t, n, point, handled);
                    if (handled) {
                        if (hit && t < best && t < cb.m_closestHitFraction) {
                            best = t, bestNormal = n, bestPoint = point;
                            analyticHit = true;
                        }
                        continue;
                    }
                }
                btCollisionWorld::objectQuerySingle(shape, fromT, toT, o->object.get(), o->object->getCollisionShape(),
                                                    o->object->getWorldTransform(), cb, 0.f);
            }
            if (analyticHit && best <= cb.m_closestHitFraction) {
                dist = best * len;
                normal = bestNormal;
                hitPoint = bestPoint;
                return true;
            }
            if (!cb.hasHit()) return false;
            dist = cb.m_closestHitFraction * len;
            normal = glm::normalize(gl(cb.m_hitNormalWorld));
            hitPoint = gl(cb.m_hitPointWorld);
            return true;
        }

        bool groundRay(Vec3 fromAt, Vec3 toAt, float& normalY) override {
            btVector3 from = bt(fromAt), to = bt(toAt);
            QueryFilter f(kAllLayers, true);
            f.ignore = &mv;
            ClosestRay cb(m, f, from, to);
            m.world.rayTest(from, to, cb);
            if (!cb.hasHit()) return false;
            normalY = cb.m_hitNormalWorld.normalized().y();
            return true;
        }
    };

    // -----------------------------------------------------------------------
    // Triggers

    template <class Fn>
    void forListeners(Collider& on, Fn fn) {
        GameObject& o = on.gameObject();
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* comp = o.components()[i].get();
            if (!comp->isActiveAndEnabled()) continue;
            if (auto* l = dynamic_cast<TriggerListener*>(comp)) fn(*l);
        }
    }
    void dispatch(const TriggerPair& p, bool enter) {
        auto* trig = static_cast<Collider*>(ObjectTable::get(p.trigger));
        auto* other = static_cast<Collider*>(ObjectTable::get(p.other));
        if (!trig || !other) return;
        Ref<Collider> otherRef(other);
        forListeners(*trig, [&](TriggerListener& l) {
            if (otherRef) enter ? l.onTriggerEnter(*other) : l.onTriggerExit(*other);
        });
        Ref<Collider> trigRef(trig);
        if (!otherRef || !trigRef) return;
        forListeners(*other, [&](TriggerListener& l) {
            if (trigRef) enter ? l.onTriggerEnter(*trig) : l.onTriggerExit(*trig);
        });
    }

    void triggers() {
        nextTouching.clear();
        for (Body* t : live) {
            if (!t->collider->isTrigger()) continue;
            bool tReacts = t->reactsToTriggers();
            overlaps(
                t->object.get(),
                [&](const Body& o) { return (tReacts || o.reactsToTriggers()) && pairAllowed(*t, o); },
                [&](const Body& o, float, Vec3) {
                    TriggerPair p{t->handle, o.handle};
                    if (std::find(nextTouching.begin(), nextTouching.end(), p) == nextTouching.end())
                        nextTouching.push_back(p);
                });
        }
        std::sort(nextTouching.begin(), nextTouching.end());
        entered.clear();
        left.clear();
        std::set_difference(nextTouching.begin(), nextTouching.end(), touching.begin(), touching.end(),
                            std::back_inserter(entered));
        std::set_difference(touching.begin(), touching.end(), nextTouching.begin(), nextTouching.end(),
                            std::back_inserter(left));
        touching.swap(nextTouching);
        dispatching = true;
        for (auto& p : left) dispatch(p, false);
        for (auto& p : entered) dispatch(p, true);
        dispatching = false;
    }

    // A collider leaving the world leaves every trigger it was in.
    void leaveTriggers(const Collider& c) {
        Handle h = c.handle();
        for (size_t i = 0; i < touching.size();) {
            TriggerPair p = touching[i];
            if (p.trigger == h || p.other == h) {
                touching.erase(touching.begin() + long(i));
                dispatch(p, false);
                i = 0;  // a hook may have changed the list
                continue;
            }
            ++i;
        }
    }
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    (void)pool::g_installed;
    impl_->world.setGravity(bt(gravity_));
}
PhysicsWorld::~PhysicsWorld() {
    // Colliders outlive nothing here, but make sure none points back at us.
    for (auto& b : impl_->slots)
        if (b && b->collider && ObjectTable::get(b->handle)) b->collider->slot_ = -1;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->gravity = g;
    impl_->world.setGravity(bt(g));
    for (Body* b : impl_->live)
        if (b->rigid) impl_->applyBodyParams(*b);
}

int PhysicsWorld::colliderCount() const { return int(impl_->live.size()); }
void PhysicsWorld::syncTransforms() { impl_->sync(); }

void PhysicsWorld::add(Collider& c) {
    Impl& m = *impl_;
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

// ---------------------------------------------------------------------------
// Queries

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0) return false;
    impl_->sync();
    Vec3 dir = direction / dl;
    btVector3 from = bt(origin), to = bt(origin + dir * len);
    Impl::RayCaster cb(*impl_, filter, from, to, len);
    impl_->broadphase.rayTest(from, to, cb);
    if (!cb.bestBody) return false;
    hit.collider = Ref<Collider>(cb.bestBody->collider);
    hit.gameObject = Ref<GameObject>(cb.bestBody->collider->gameObject());
    hit.point = gl(from.lerp(to, cb.best));
    hit.normal = glm::normalize(gl(cb.bestNormal));
    hit.distance = cb.best * len;
    return true;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, const QueryFilter& filter) {
    RaycastHit hit;
    return raycast(origin, direction, maxDistance, hit, filter);
}

int PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::vector<RaycastHit>& hits,
                             const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    hits.clear();
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0) return 0;
    impl_->sync();
    Vec3 dir = direction / dl;
    btVector3 from = bt(origin), to = bt(origin + dir * len);
    Impl::RayCaster cb(*impl_, filter, from, to, len);
    cb.all = &hits;
    impl_->broadphase.rayTest(from, to, cb);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return int(hits.size());
}

bool PhysicsWorld::linecast(Vec3 from, Vec3 to, RaycastHit& hit, const QueryFilter& filter) {
    return raycast(from, to - from, glm::length(to - from), hit, filter);
}

bool PhysicsWorld::linecast(Vec3 from, Vec3 to, const QueryFilter& filter) {
    RaycastHit hit;
    return linecast(from, to, hit, filter);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                              const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0 || radius <= 0) return false;
    impl_->sync();
    Vec3 dir = direction / dl;
    btSphereShape sphere(radius);
    btVector3 from = bt(origin), to = bt(origin + dir * len);
    Impl::ClosestSweep cb(*impl_, from, to);
    cb.filter = &filter;
    impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), cb);
    return impl_->hitFromSweep(cb, len, hit);
}

int PhysicsWorld::sphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                std::vector<RaycastHit>& hits, const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    hits.clear();
    float len = castLength(maxDistance);
    float dl = glm::length(direction);
    if (dl < 1e-8f || len <= 0 || radius <= 0) return 0;
    impl_->sync();
    Vec3 dir = direction / dl;
    btSphereShape sphere(radius);
    Impl::AllSweep cb(*impl_, filter, hits, len);
    impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), bt(origin)),
                                 btTransform(btQuaternion::getIdentity(), bt(origin + dir * len)), cb);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return int(hits.size());
}

int PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out, const QueryFilter& filter) {
    ProfileScope scope(ProfileSection::Physics);
    out.clear();
    if (radius <= 0) return 0;
    impl_->sync();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    Impl& m = *impl_;
    m.overlaps(
        &probe, [&](const Body& b) { return m.accepts(b, filter); },
        [&](const Body& b, float, Vec3) {
            if (std::find(out.begin(), out.end(), b.collider) == out.end()) out.push_back(b.collider);
        });
    return int(out.size());
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, const QueryFilter& filter) {
    return overlapSphere(center, radius, impl_->checked, filter) > 0;
}

// ---------------------------------------------------------------------------
// Pairs and layers

void PhysicsWorld::ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
    Impl& m = *impl_;
    if (&a == &b) return;
    Body* ba = m.bodyOf(a);
    Body* bb = m.bodyOf(b);
    if (!ba || !bb) {
        Log::error("ignoreCollision: both colliders must be enabled once first ('" + a.gameObject().name() + "', '" +
                   b.gameObject().name() + "')");
        return;
    }
    uint64_t key = pairKey(a, b);
    if (ignore) {
        if (m.addIgnored(key)) {
            ++ba->ignoreCount;
            ++bb->ignoreCount;
        }
    } else if (m.dropIgnored(key)) {
        --ba->ignoreCount;
        --bb->ignoreCount;
    }
    // Drop any contact the pair already has.
    if (ba->object && bb->object && ignore)
        m.world.getPairCache()->removeOverlappingPair(ba->object->getBroadphaseHandle(), bb->object->getBroadphaseHandle(),
                                                     &m.dispatcher);
}

bool PhysicsWorld::isIgnoringCollision(const Collider& a, const Collider& b) const {
    Body* ba = impl_->bodyOf(a);
    Body* bb = impl_->bodyOf(b);
    return ba && bb && impl_->ignoring(*ba, *bb);
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::error("setLayerCollision: layers must be 0..31");
        return;
    }
    auto& m = impl_->layerCollides;
    if (collide) {
        m[a] |= layerBit(b);
        m[b] |= layerBit(a);
    } else {
        m[a] &= ~layerBit(b);
        m[b] &= ~layerBit(a);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return a >= 0 && a < 32 && b >= 0 && b < 32 && (impl_->layerCollides[a] & layerBit(b));
}

// ---------------------------------------------------------------------------
// Frames

void PhysicsWorld::beforeFrame(Runtime& rt) { simulate(rt.time().deltaTime); }

void PhysicsWorld::simulate(float dt) {
    ProfileScope scope(ProfileSection::Physics);
    Impl& m = *impl_;
    m.sync();
    if (m.dynamicCount > 0 && dt > 0) {
        m.world.stepSimulation(dt, 8, 1.f / 60.f);
        m.writeBack();
    }
    m.triggers();
}

void PhysicsWorld::sceneLoaded(Runtime&, Scene&) { impl_->warmSimulation(); }

void PhysicsWorld::sceneUnloading(Runtime&, Scene&) {
    // Trigger contacts of the old scene must not fire exits into the new one.
    impl_->touching.clear();
    // What was built ahead goes with the scene.
    impl_->promised = 0;
}

// ---------------------------------------------------------------------------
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
    if (sleeping) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    } else {
        rb->activate(true);
    }
}

// ---------------------------------------------------------------------------
// Character moves

uint32_t PhysicsWorld::moveCharacter(CharacterMover& mv, Vec3 motion) {
    ProfileScope scope(ProfileSection::Physics);
    Impl& m = *impl_;
    Body* b = m.bodyOf(mv);
    if (!b || b->liveIndex < 0) {
        // Not in the world (disabled): it moves freely, as nothing can be hit.
        mv.transform().translate(motion);
        return kCollidedNone;
    }
    m.sync();
    Transform& t = mv.transform();
    Vec3 startObject = t.position();
    Vec3 offset = t.transformPoint(mv.center()) - startObject;
    Vec3 pos = startObject + offset;
    CharacterMove move;
    float capsuleRadius;
    mv.worldSize(capsuleRadius, move.capsuleHeight);
    move.startFeet = pos.y - move.capsuleHeight * 0.5f;
    move.skin = std::max(mv.skinWidth(), 1e-3f);
    move.cosLimit = std::cos(std::clamp(mv.slopeLimit(), 0.f, 90.f) * math::kDeg2Rad);
    move.stepOffset = mv.stepOffset();
    move.wasGrounded = mv.grounded_;
    move.horizontal = Vec3{motion.x, 0, motion.z};
    move.rise = std::max(motion.y, 0.f);
    move.fall = std::max(-motion.y, 0.f);

    Impl::MoveWorld world(m, *b, mv, moveReach(motion, mv.grounded_, mv.stepOffset(), move.skin));
    world.gather(pos);
    pos = depenetrate(world, pos);
    if (glm::length(pos - world.gatheredAt) > kMovePushRoom) world.gather(pos);  // pushed far: look again from here
    MoveResult r = runMove(world, move, pos);
    pos = r.pos;

    world.place(pos);
    bool wasSynced = m.syncedEpoch == Transform::changeEpoch();
    t.setPosition(pos - offset);
    b->version = t.version();
    // Only this object and what hangs below it moved: when nothing else had, bring their
    // colliders along now, in the order the move told them.
    if (wasSynced) {
        m.reading.swap(m.moved);
        m.readMoved();
        // Reading a pose held back may have moved more: those wait for the next query.
        if (m.moved.empty()) m.syncedEpoch = Transform::changeEpoch();
    }
    mv.grounded_ = r.grounded;
    mv.groundNormal_ = r.groundNormal;
    mv.flags_ = r.flags;
    float dt = mv.runtime().time().deltaTime;
    if (dt > 0) mv.velocity_ = (pos - offset - startObject) / dt;
    return r.flags;
}

}  // namespace engine
