#include "platform/engine/physics/PhysicsWorld.h"


#include <cstdlib>
#include <new>

#include "platform/engine/BlockPool.h"
#include "platform/engine/Log.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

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

}  // namespace

PhysicsWorld::Impl::Impl() {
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

// Bullet sizes what a step needs (islands, the solver's pools, contact lists, a list
// per collision object) the first time a step needs it: in a level, the first grenade
// off the hand, mid-fight. Throwaway balls far below the level, falling fast onto a
// slab and onto each other, stepped once the level is in, size it all at load (when
// the level has bodies of its own, its first frames do).
void PhysicsWorld::Impl::warmSimulation() {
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

}  // namespace engine
