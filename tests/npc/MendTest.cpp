// Faults a soldier must survive: bad routes, double spawns, interrupted volleys, a camera
// that is late to fill in, empty targets, no navmesh, missing parts.
#include "NpcWorld.h"

#include "platform/engine/anim/Animator.h"

namespace npctest {
namespace {

kit::WaypointGroup& route(NpcWorld& w, std::vector<Vec3> points) {
    GameObject& g = w.rt.createObject("Route");
    auto* group = g.addComponent<kit::WaypointGroup>();
    for (auto& p : points) {
        GameObject& wp = w.rt.createObject("Waypoint", &g);
        wp.transform().setPosition(p);
        group->wayPoints.push_back(Ref<Transform>(wp.transform()));
    }
    return *group;
}

TEST(Mends, BadRoutesMeanStandingWatch) {
    struct Case {
        const char* name;
        int firstWaypoint;
        int count;
        bool emptyEntry;
    } cases[] = {
        {"first waypoint past the end", 5, 4, false},
        {"first waypoint 0", 0, 4, false},
        {"first waypoint negative", -3, 4, false},
        {"an empty entry", 2, 4, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NpcWorld w(60, false);
        std::vector<Vec3> pts;
        for (int i = 0; i < c.count; ++i) pts.push_back({float(i) * 5, 0, 8});
        auto& g = route(w, pts);
        if (c.emptyEntry) g.wayPoints[1].reset();
        AI& ai = w.soldier({-3, 0, 0}, 0, [&](AI& a) {
            a.waypointGroup = Ref<kit::WaypointGroup>(g);
            a.firstWaypoint = c.firstWaypoint;
        });
        w.run(3);
        EXPECT_FALSE(ai.curWayPoint);
        EXPECT_GT(ai.watchCycles(), 5);
        EXPECT_LT(glm::length(ai.position() - Vec3(-3, 0, 0)), 0.5f);
    }
}

TEST(Mends, ARouteOfOneWaypointEndsThere) {
    NpcWorld w(60, false);
    auto& g = route(w, {{6, 0, 0}});
    AI& ai = w.soldier({-3, 0, 0}, 0, [&](AI& a) { a.waypointGroup = Ref<kit::WaypointGroup>(g); });
    w.run(8);
    EXPECT_LT(glm::length(ai.position() - Vec3(6, 0, 0)), ai.pickNextDestDist);
    EXPECT_EQ(ai.startPosition, Vec3(6, 0, 0));
    // Asked for the next waypoint anyway, in either direction, it stays in the route.
    for (bool back : {false, true}) {
        ai.countBackwards = back;
        EXPECT_EQ(ai.PickNextWaypoint(ai.curWayPoint, 0).get(), g.wayPoints[0].get());
    }
}

TEST(Mends, AWaypointTakenOutOfItsGroupStopsThePatrolWhereItIs) {
    NpcWorld w(60, false);
    auto& g = route(w, {{0, 0, 10}, {10, 0, 10}, {20, 0, 10}});
    AI& ai = w.soldier({0, 0, 0}, 0, [&](AI& a) {
        a.waypointGroup = Ref<kit::WaypointGroup>(g);
        a.walkSpeed = 3;
    });
    w.run(5);
    ASSERT_TRUE(ai.curWayPoint);
    GameObject& stray = w.rt.createObject("Stray");
    stray.transform().setPosition({30, 0, 30});
    ai.curWayPoint = Ref<Transform>(stray.transform());
    w.run(0.5);
    const Vec3 held = ai.position();
    w.run(3);
    EXPECT_LT(glm::length(ai.startPosition - held), 1.5f);
    EXPECT_LT(glm::length(ai.position() - held), ai.pickNextDestDist);
}

TEST(Mends, SpawningTwiceKeepsOneFootstepAndOneYawRoutine) {
    NpcWorld w(60, false);
    AI& ai = w.soldier({0, 0, 0}, 0, [&](AI& a) {
        GameObject& model = w.rt.createObject("Model", &a.gameObject());
        a.objectWithAnims = Ref<Transform>(model.transform());
    });
    w.run(0.5);
    ai.startSpawn();
    ai.startSpawn();
    w.run(0.5);
    ai.idleYaw = 90;
    w.run(0.25);
    EXPECT_NEAR(ai.yawAmt, 45, 3.1f);  // 180 degrees a second, not twice that
    w.run(0.5);
    EXPECT_FLOAT_EQ(ai.yawAmt, 90);
}

TEST(Mends, EnablingUnfreezesAnInterruptedVolleyOrTurn) {
    NpcWorld w;
    AI& ai = w.soldier({0, 0, 0});
    w.run(1);
    ai.attackFinished = false;
    ai.turning = true;
    ai.cancelRotate = true;
    ai.setEnabled(false);
    ai.setEnabled(true);
    EXPECT_TRUE(ai.attackFinished);
    EXPECT_FALSE(ai.turning);
    EXPECT_FALSE(ai.cancelRotate);
}

TEST(Mends, ACameraLateToFillItsWeaponObjectStillLetsTheSoldierHear) {
    NpcWorld w;
    w.control->weaponObj.reset();  // the camera has not had its first frame yet
    w.movePlayer({0, 0, -15});
    AI& ai = w.soldier({0, 0, 0});
    EXPECT_FALSE(ai.WeaponsComponent);
    w.run(1.5);  // the camera fills it in on its first frame
    ASSERT_TRUE(w.control->weaponObj);
    ASSERT_TRUE(ai.WeaponsComponent);
    w.gun->shootStartTime = w.now();
    w.run(0.4);
    EXPECT_TRUE(ai.heardPlayer);
}

TEST(Mends, EmptyTargetsAndZeroLengthDirections) {
    NpcWorld w;
    AI& ai = w.still({0, 0, 0});
    AI& other = w.still({4, 0, 4});
    // An NPC target named but no target placement: no chase, the search is called off.
    ai.TargetAIComponent = Ref<kit::NPCRecord>(other);
    ai.target.reset();
    ai.timeout = w.now() + 5;
    ai.damaged = true;
    ai.SearchTarget({});
    EXPECT_FLOAT_EQ(ai.timeout, 0);
    EXPECT_FALSE(ai.damaged);
    EXPECT_FALSE(ai.agent->hasPath() || ai.agent->pathPending());

    // The target's aim point exactly at the eyes: no NaN, and it counts as seen.
    w.movePlayer(ai.eyePoint() - Vec3(0, 0.25f * w.walker->capsuleHeight(), 0));
    ai.targetPlayerBody();
    ai.CanSeeTarget();
    EXPECT_TRUE(std::isfinite(ai.targetDirection.x) && std::isfinite(ai.targetDirection.z));
    // And straight above it, a fight computes no yaw from nothing and does not fire.
    w.movePlayer(ai.position() + Vec3(0, 3, 0));
    ai.startRoutine(ai.AttackTarget());
    w.run(2);
    EXPECT_EQ(ai.AttackComponent->shotsFired(), 0);
    const Vec3 e = ai.transform().eulerAngles();
    EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z));
}

size_t countLines(size_t since, const std::string& needle) {
    size_t n = 0;
    for (auto& l : Log::linesSince(since))
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

TEST(Mends, OffTheNavmeshItSaysSoOnceAndStaysInert) {
    NpcWorld w;
    const size_t since = Log::nextLine();
    AI& ai = w.soldier({200, 0, 200});
    w.run(3);
    EXPECT_EQ(countLines(since, "NPC can't find Navmesh:"), 1u);
    EXPECT_TRUE(ai.spawnFailed());
    EXPECT_EQ(ai.watchCycles(), 0);
    ai.startSpawn();  // a second try logs nothing new
    w.run(1);
    EXPECT_EQ(countLines(since, "NPC can't find Navmesh:"), 1u);
}

TEST(Mends, MissingPartsAreContentErrorsNamingTheSoldier) {
    NpcWorld w;
    GameObject& o = w.rt.createObject("Bare Soldier");
    o.setActive(false);
    o.addComponent<NavAgent>();
    o.addComponent<AI>()->factionNum = 2;
    GameObject& manager = *w.rt.find("NPC Manager");
    manager.setActive(false);
    const size_t since = Log::nextLine();
    o.setActive(true);
    w.run(4);
    EXPECT_GE(countLines(since, "'Bare Soldier' has no animator"), 1u);
    EXPECT_GE(countLines(since, "'Bare Soldier' has no NPCAttack"), 1u);
    EXPECT_GE(countLines(since, "NPC Manager"), 1u);
    // It still stands its watch and looks for the player, without a gun to fire.
    EXPECT_GT(o.getComponent<AI>()->watchCycles(), 5);
}

}  // namespace
}  // namespace npctest

namespace npctest {
namespace {

TEST(Mends, ReEnablingKeepsTwoAudioSources) {
    NpcWorld w;
    AI& ai = w.soldier({0, 0, 0});
    w.run(0.5);
    for (int i = 0; i < 3; ++i) {
        ai.setEnabled(false);
        ai.setEnabled(true);
        w.rt.stepFrames(1);
    }
    // The attack component's gun makes one more.
    EXPECT_EQ(ai.gameObject().getComponents<AudioSource>().size(), 3u);
    EXPECT_TRUE(ai.vocalFx && ai.footstepsFx);
}

TEST(Mends, ABlastCountsOnceAndNonsenseHitsNone) {
    NpcWorld w;
    AI& ai = w.still({0, 0, 0});
    auto& d = *ai.DamageComponent;
    kit::DamageInfo blast;
    blast.amount = 20;
    blast.explosion = true;
    blast.attacker = kit::Attacker::Player;
    blast.source = Ref<GameObject>(*w.player);
    d.takeDamage(blast);  // through the head...
    d.takeDamage(blast);  // ...and the legs, in the same frame
    EXPECT_FLOAT_EQ(d.hitPoints, 80);
    w.rt.stepFrames(1);
    d.takeDamage(blast);  // a second grenade
    EXPECT_FLOAT_EQ(d.hitPoints, 60);
    kit::DamageInfo bad;
    for (float amount : {std::nanf(""), -50.0f, 0.0f}) {
        bad.amount = amount;
        d.takeDamage(bad);
    }
    EXPECT_FLOAT_EQ(d.hitPoints, 60);
    EXPECT_FALSE(d.dead());
}

}  // namespace
}  // namespace npctest
