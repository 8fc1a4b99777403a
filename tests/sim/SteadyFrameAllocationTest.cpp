/*
 * Runs a busy level and demands that 240 of its frames make no counted allocation. The scene is
 * built and the navigation baked first, then one frame function drives agents, animators, the
 * mover and the casts before stepping the Runtime. A warm-up of 600 frames lets buffers and caches
 * fill, and only then is the shared counter switched on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/physics/SphereCollider.h"

#include "support/AllocationCounter.h"

using namespace engine;

namespace {

// A frame of a running level: agents walking, soldiers animating, a character
// moving, a body rolling, a trigger watched, and the casts the game makes.
TEST(SteadyFrame, SimulationAllocatesNothing) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    auto& nav = rt.system<NavigationWorld>();
    nav.setCacheDirectory("");
    auto& physics = rt.system<PhysicsWorld>();
    auto box = [&](Vec3 at, Vec3 size, bool trigger = false) {
        GameObject& o = rt.createObject("Box");
        o.transform().setPosition(at);
        auto* b = o.addComponent<BoxCollider>();
        b->setSize(size);
        b->setTrigger(trigger);
    };
    box({0, -0.5f, 0}, {40, 1, 40});
    for (int i = 0; i < 6; ++i) box({float(i * 5 - 12), 1, 4}, {2, 2, 2});
    box({0, 1, -8}, {6, 2, 2}, true);
    // Baked once the boxes stand, so that paths take them into account, and before the agents that
    // need it are created.
    ASSERT_TRUE(nav.bake());

    std::vector<NavAgent*> agents;
    for (int i = 0; i < 12; ++i) {
        GameObject& o = rt.createObject("Npc");
        o.transform().setPosition({float(i * 2 - 12), 0, -4});
        agents.push_back(o.addComponent<NavAgent>());
        auto* a = o.addComponent<Animator>();
        ASSERT_TRUE(a->setController("animators/soldier.json"));
        a->setInteger("AnimState", 1 + i % 2);
    }
    GameObject& player = rt.createObject("Player");
    player.transform().setPosition({0, 0, -12});
    auto* mover = player.addComponent<CharacterMover>();
    GameObject& g = rt.createObject("Grenade");
    g.transform().setPosition({5, 1, -10});
    g.addComponent<SphereCollider>()->setRadius(0.1f);
    g.addComponent<RigidBody>()->setVelocity({0, 2, 3});

    std::vector<RaycastHit> hits;
    std::vector<Collider*> near;
    // Room is set aside and both vectors are reused each frame, so growing the result lists does
    // not show up as an allocation.
    hits.reserve(16);
    near.reserve(16);
    auto frame = [&](int i) {
        // Changes sign every 120 frames. Frames 600 and 720 therefore send all agents to new
        // destinations while counting is on, so planning paths is measured too.
        float side = (i / 120) % 2 ? 1.f : -1.f;
        if (i % 120 == 0)
            for (size_t k = 0; k < agents.size(); ++k) agents[k]->setDestination({side * 14, 0, float(k) - 6});
        // Multiples of 90 leave 0 or 6 when divided by 12, so agents 0 and 6 take turns; frames
        // 630, 720 and 810 fall in the counted part.
        if (i % 90 == 0) agents[size_t(i) % agents.size()]->getComponent<Animator>()->setTrigger("Attack");
        mover->simpleMove({0, 0, side * 2});
        RaycastHit hit;
        physics.raycast({0, 1.5f, -12}, {0, 0, 1}, 50, hit, QueryFilter(1059841u, true));
        physics.linecast({0, 1.5f, -12}, agents[0]->transform().position() + Vec3(0, 1, 0), QueryFilter(1059841u, true));
        physics.raycastAll({-15, 1, 4}, {1, 0, 0}, 30, hits);
        physics.sphereCast({0, 1.6f, -12}, 0.2f, {0, 0, -1}, 3, hit);
        physics.overlapSphere(g.transform().position(), 3, near);
        for (auto* a : agents) (void)(a->hasPath() + a->remainingDistance() + a->velocity().x);
        rt.step(1.0 / 60);
    };
    for (int i = 0; i < 600; ++i) frame(i);  // every path planned, every fade and trigger seen once
    // Zeroed before counting starts, and counting stops before the check, so the test framework's
    // own allocations stay out.
    g_allocations = 0;
    g_counting = true;
    for (int i = 600; i < 840; ++i) frame(i);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
