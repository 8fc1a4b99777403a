// The node a soldier runs, as its fight goes: in, at its post or on its route, fighting,
// firing, and back.
#include "NpcWorld.h"

namespace npctest {
namespace {

using sortie::SoldierState;

// Steps until `cond` holds or `seconds` pass; true when it held.
bool until(NpcWorld& w, double seconds, const std::function<bool()>& cond) {
    // One step is 1/60 s, the fixed frame time NpcWorld sets, so 2 seconds is at most 120 steps.
    // The condition is tested before each step: one that already holds costs no time, and a state
    // lasting a single frame is still caught.
    for (int i = 0; i < int(seconds * 60); ++i) {
        if (cond()) return true;
        w.rt.stepFrames(1);
    }
    return cond();
}

// A closed room far off: the player put there is out of every soldier's sight.
void lockAway(NpcWorld& w, Vec3 c) {
    // Walls stand 2 out from the centre and are 4.4 long, so they overlap at the corners and leave
    // no gap. They reach from y 0 to 3, where the roof's underside (3.2 - 0.2) rests on them.
    w.box(c + Vec3(0, 1.5f, 2), {4.4f, 3, 0.4f});
    w.box(c + Vec3(0, 1.5f, -2), {4.4f, 3, 0.4f});
    w.box(c + Vec3(2, 1.5f, 0), {0.4f, 3, 4.4f});
    w.box(c + Vec3(-2, 1.5f, 0), {0.4f, 3, 4.4f});
    w.box(c + Vec3(0, 3.2f, 0), {4.4f, 0.4f, 4.4f});
    // NpcWorld baked its navmesh before these boxes existed, so it has to be baked again.
    w.bake();
}

TEST(States, AWatchFightsFiresAndComesBackToItsPost) {
    NpcWorld w;
    lockAway(w, {16, 0, 16});
    w.pc->invulnerable = true;
    w.movePlayer({16, 0.05f, 16});
    AI& ai = w.soldier({0, 0, 0});
    EXPECT_EQ(ai.state(), SoldierState::Spawning);
    ASSERT_TRUE(until(w, 2, [&] { return ai.state() == SoldierState::Watching; }));
    w.run(2);
    EXPECT_EQ(ai.state(), SoldierState::Watching);
    EXPECT_EQ(ai.engagements(), 0);

    w.movePlayer({0, 0, 10});
    ASSERT_TRUE(until(w, 3, [&] { return ai.state() == SoldierState::Shooting; }));
    EXPECT_EQ(ai.engagements(), 1);
    EXPECT_FALSE(ai.attackFinished);
    ASSERT_TRUE(until(w, 3, [&] { return ai.state() == SoldierState::Attacking; }));
    EXPECT_TRUE(ai.attackFinished);  // the volley is over, the fight goes on

    w.movePlayer({16, 0.05f, 16});
    // Returning in the very frame the state changes matters: the checks below look at the position
    // and destination before the soldier has walked back.
    ASSERT_TRUE(until(w, 12, [&] { return ai.state() == SoldierState::Watching; }));
    EXPECT_FALSE(ai.target);
    // Losing the player and searching belong to the same engagement, so the count stays at 1.
    EXPECT_EQ(ai.engagements(), 1);
    // The search took it away from its post: in the think the fight ends it heads back.
    ASSERT_GT(glm::length(ai.position() - ai.startPosition), ai.pickNextDestDist);
    EXPECT_LT(glm::length(ai.agent->destination() - ai.startPosition), 0.5f);
}

TEST(States, APatrolEndsItsRouteOnWatch) {
    NpcWorld w(60, false);
    GameObject& g = w.rt.createObject("Route");
    auto* route = g.addComponent<kit::WaypointGroup>();
    route->wayPoints.clear();
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(6, 0, 0)}) {
        GameObject& wp = w.rt.createObject("Waypoint", &g);
        wp.transform().setPosition(p);
        route->wayPoints.push_back(Ref<Transform>(wp.transform()));
    }
    AI& ai = w.soldier({-4, 0, 0}, 0, [&](AI& a) {
        a.waypointGroup = Ref<kit::WaypointGroup>(*route);
        a.patrolOnce = true;
        // From x -4 to the last waypoint at 6 is 10 units, about 2.5 s at this speed, well inside
        // the 15 s allowed.
        a.walkSpeed = 4;
    });
    ASSERT_TRUE(until(w, 2, [&] { return ai.state() == SoldierState::Patrolling; }));
    ASSERT_TRUE(until(w, 15, [&] { return ai.state() != SoldierState::Patrolling; }));
    EXPECT_EQ(ai.state(), SoldierState::Watching);
    // The end of the route has become the post it watches from.
    EXPECT_LT(glm::length(ai.startPosition - Vec3(6, 0, 0)), 1e-3f);
}

TEST(States, AHunterFightsFromTheStartAndNeverStandsWatch) {
    NpcWorld w;
    lockAway(w, {16, 0, 16});
    w.pc->invulnerable = true;
    w.movePlayer({16, 0.05f, 16});
    AI& ai = w.soldier({-10, 0, -10}, 0, [](AI& a) { a.huntPlayer = true; });
    ASSERT_TRUE(until(w, 2, [&] { return ai.state() == SoldierState::Attacking; }));
    for (int i = 0; i < 8; ++i) {
        w.run(1);
        ASSERT_EQ(ai.state(), SoldierState::Attacking) << "after " << i + 1 << " s";
    }
    // The loop samples once a second; this count also rules out a watch cycle between two samples.
    EXPECT_EQ(ai.watchCycles(), 0);
}

TEST(States, OffTheNavmeshItWaits) {
    NpcWorld w;
    // The floor is 60 wide and centred on the origin, so it ends at 30.
    AI& ai = w.soldier({200, 0, 200});
    w.run(2);
    EXPECT_TRUE(ai.spawnFailed());
    EXPECT_EQ(ai.state(), SoldierState::Waiting);
}

TEST(States, AnAllyTurnedHunterComesInAgainAsOne) {
    NpcWorld w;
    lockAway(w, {16, 0, 16});
    w.pc->invulnerable = true;
    w.movePlayer({16, 0.05f, 16});
    AI& ai = w.soldier({0, 0, 0}, 0, [](AI& a) { a.factionNum = 1; });
    // Waiting for the first spawn to finish keeps its Spawning state from being mistaken for the
    // second one below.
    ASSERT_TRUE(until(w, 2, [&] { return ai.state() == SoldierState::Watching; }));
    ai.huntPlayer = true;
    ASSERT_TRUE(until(w, 1, [&] { return ai.state() == SoldierState::Spawning; }));
    ASSERT_TRUE(until(w, 2, [&] { return ai.state() == SoldierState::Attacking; }));
    // Setup made it faction 1, so the 2 comes from turning hunter.
    EXPECT_EQ(ai.factionNum, 2);
    EXPECT_TRUE(ai.targetIsPlayer());
}

}  // namespace
}  // namespace npctest
