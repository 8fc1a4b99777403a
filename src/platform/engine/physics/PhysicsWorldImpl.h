#pragma once
// The physics world's insides, shared by its parts: the bodies and their poses
// (PhysicsBodies.cpp), the queries and character moves (PhysicsQueries.cpp), the triggers
// (PhysicsTriggers.cpp) and the world's own settings and frame (PhysicsWorld.cpp).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"

namespace engine {

class CharacterMover;

namespace physicsdetail {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// Long enough for any level; keeps hit fractions precise when a cast asks for "infinite".
constexpr float kMaxCast = 10000.f;

inline float castLength(float maxDistance) { return std::clamp(maxDistance, 0.f, kMaxCast); }

inline uint64_t pairKey(const Collider& a, const Collider& b) {
    uint32_t x = a.handle().index, y = b.handle().index;
    if (x > y) std::swap(x, y);
    return (uint64_t(x) << 32) | y;
}

}  // namespace physicsdetail

using namespace physicsdetail;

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

    Impl();
    ~Impl() {
        for (Body* b : live) world.removeCollisionObject(b->object.get());
        live.clear();
    }

    void warmSimulation();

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

    btTransform poseOf(const Collider& c) const;

    std::unique_ptr<btCollisionShape> makeShape(Body& b);

    void insert(Body& b);

    bool reshape(Body& b);

    void applyBodyParams(Body& b);

    void takeOut(Body& b);

    void updatePose(Body& b);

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
    void readMoved();

    // -----------------------------------------------------------------------
    // Character moves: what a move could touch is found once, with one walk of
    // the tree; upright capsules (other characters) are met in closed form.

    std::vector<Body*> moveCandidates;

    struct Gather;

    static bool upright(const btCollisionObject* o, float& radius, float& half);

    static bool sweepUpright(Vec3 p, float r1, float h1, Vec3 d, Vec3 q, float r2, float h2, float& t, Vec3& normal,
                             Vec3& point, bool& handled);

    void writeBack();

    Vec3 gravity{0, -9.81f, 0};

    // -----------------------------------------------------------------------
    // Query callbacks

    struct ClosestRay;

    struct RayCaster;

    struct ClosestSweep;

    struct AllSweep;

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

    bool hitFromSweep(const ClosestSweep& cb, float length, RaycastHit& hit);

    struct MoveWorld;

    // -----------------------------------------------------------------------
    // Triggers

    template <class Fn>
    void forListeners(Collider& on, Fn fn);
    void dispatch(const TriggerPair& p, bool enter);

    void triggers();

    void leaveTriggers(const Collider& c);
};

}  // namespace engine
