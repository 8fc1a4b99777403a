#include <gtest/gtest.h>

#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/SpatialGrid.h"
#include "platform/engine/ui/UISystem.h"

#include "support/AllocationCounter.h"

using namespace engine;

namespace {

// Profiling a busy frame, overlay drawn, costs no allocation: agents walk, a
// character moves, casts are made, the grid is asked, and the UI is built.
TEST(ProfiledFrame, AllocatesNothingWithTheProfilerAndItsOverlayOn) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    auto& nav = rt.system<NavigationWorld>();
    nav.setCacheDirectory("");
    auto& physics = rt.system<PhysicsWorld>();
    GameObject& floor = rt.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->setSize({40, 1, 40});
    for (int i = 0; i < 5; ++i) {
        GameObject& o = rt.createObject("Crate");
        o.transform().setPosition({float(i * 5 - 10), 1, 4});
        o.addComponent<BoxCollider>()->setSize({2, 2, 2});
    }
    ASSERT_TRUE(nav.bake());
    std::vector<NavAgent*> agents;
    SpatialGrid grid;
    std::vector<int> cells;
    for (int i = 0; i < 10; ++i) {
        GameObject& o = rt.createObject("Npc");
        o.transform().setPosition({float(i * 2 - 10), 0, -4});
        agents.push_back(o.addComponent<NavAgent>());
        ASSERT_TRUE(o.addComponent<Animator>()->setController("animators/soldier.json"));
        cells.push_back(grid.add(o.transform().position()));
    }
    GameObject& player = rt.createObject("Player");
    player.transform().setPosition({0, 1, -12});
    auto* mover = player.addComponent<CharacterMover>();
    UISystem& ui = rt.system<UISystem>();
    rt.profiler().setOverlayVisible(true);

    auto frame = [&](int i) {
        float side = (i / 120) % 2 ? 1.f : -1.f;
        if (i % 120 == 0)
            for (size_t k = 0; k < agents.size(); ++k) agents[k]->setDestination({side * 14, 0, float(k) - 6});
        mover->simpleMove({0, 0, side * 2});
        physics.raycast({0, 1.5f, -12}, {0, 0, 1}, 50, QueryFilter(1059841u, true));
        for (size_t k = 0; k < agents.size(); ++k) grid.move(cells[k], agents[k]->transform().position());
        (void)grid.nearest(mover->transform().position(), 30, [](int id) { return id % 2 == 0; });
        rt.step(1.0 / 60);
        ui.build();
    };
    for (int i = 0; i < 600; ++i) frame(i);  // paths planned, history ring filled, draw list grown
    ASSERT_EQ(rt.profiler().recordedFrames(), FrameProfiler::kHistory);
    ASSERT_GT(ui.drawList().quadCount(), 100u) << "the overlay was drawn";
    g_allocations = 0;
    g_counting = true;
    for (int i = 600; i < 840; ++i) frame(i);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(rt.profiler().summary().meanSectionMs[size_t(ProfileSection::Physics)], 0.f);
}

// The first time a character bumps into anything is mid-game too.
TEST(ProfiledFrame, AFirstBumpAllocatesNothing) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    GameObject& wall = rt.createObject("Wall");
    wall.transform().setPosition({2, 1, 0});
    wall.addComponent<BoxCollider>()->setSize({1, 2, 4});
    GameObject& other = rt.createObject("Other");
    other.transform().setPosition({1, 1, 1.5f});  // in the way once it turns along the wall
    other.addComponent<CharacterMover>();
    GameObject& walker = rt.createObject("Walker");
    walker.transform().setPosition({0, 1, 0});
    auto* mover = walker.addComponent<CharacterMover>();
    rt.step(1.0 / 60);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 60; ++i) {
        mover->move({0.05f, 0, i < 30 ? 0.f : 0.05f});
        rt.step(1.0 / 60);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // It met the wall, then the other character.
    EXPECT_LE(walker.transform().position().x, 1.5f - mover->radius() + 1e-3f);
    EXPECT_TRUE(mover->collisionFlags() & kCollidedSides);
    EXPECT_LT(walker.transform().position().z, 1.5f);
}

// Crouching resizes the player's capsule every frame of the move.
TEST(ProfiledFrame, AResizedCapsuleAllocatesNothingAndCastsMeetItsNewSize) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    auto& physics = rt.system<PhysicsWorld>();
    GameObject& o = rt.createObject("Crouching");
    auto* body = o.addComponent<CharacterMover>();
    body->setRadius(0.3f);
    body->setHeight(1.8f);
    body->setCenter({0, 0.9f, 0});
    auto* box = rt.createObject("Crate").addComponent<BoxCollider>();
    box->transform().setPosition({3, 0.5f, 0});
    rt.step(1.0 / 60);
    g_allocations = 0;
    g_counting = true;
    float h = 1.8f;
    for (int i = 0; i < 30; ++i) {
        h -= 0.025f;
        body->setHeight(h);
        body->setCenter({0, h * 0.5f, 0});
        box->setSize({1, 1 + i * 0.01f, 1});
        rt.step(1.0 / 60);
    }
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    // Casts meet the capsule as it is now: 1.05 tall, and the crate as it is now.
    RaycastHit hit;
    ASSERT_TRUE(physics.raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.point.y, h, 1e-3f);
    EXPECT_FALSE(physics.raycast({-2, 1.3f, 0}, {1, 0, 0}, 4));
    EXPECT_TRUE(physics.raycast({-2, 0.5f, 0}, {1, 0, 0}, 4));
    ASSERT_TRUE(physics.raycast({3, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.point.y, 0.5f + (1 + 29 * 0.01f) / 2, 1e-3f);
}

// Soldiers start short routines all through a fight: a volley waits on a burst,
// which waits a frame or two. Frames and the wake-up list are reused once warm.
class Volleys final : public Component {
    ENGINE_TYPE(Volleys)
public:
    int ended = 0;
    Routine burst(int frames) {
        for (int i = 0; i < frames; ++i) co_await NextFrame{};
    }
    Routine volley() {
        co_await burst(1 + ended % 3);
        ++ended;
    }
    void onFrame() override { startRoutine(volley()); }
};

TEST(ProfiledFrame, RoutinesStartedAndEndedEveryFrameAllocateNothingOnceWarm) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    auto* v = rt.createObject("Squad").addComponent<Volleys>();
    for (int i = 0; i < 120; ++i) rt.step(1.0 / 60);
    int before = v->ended;
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 240; ++i) rt.step(1.0 / 60);
    g_counting = false;
    EXPECT_GT(v->ended - before, 200);
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
