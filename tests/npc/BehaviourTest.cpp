// Watch and patrol, combat, the player's orders and the node a soldier runs, with the routines running.
#include "NpcWorld.h"

#include "platform/engine/Content.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/kit/MoveTrigger.h"
#include "platform/kit/NPCSpawner.h"

namespace npctest {
namespace {

// The group starts from a cleared list, so its waypoints are exactly the given points in the given
// order. The tests rely on that: indexOf returns 0 for the first point passed in, 1 for the next.
kit::WaypointGroup& route(NpcWorld& w, std::vector<Vec3> points) {
    GameObject& g = w.rt.createObject("Route");
    auto* group = g.addComponent<kit::WaypointGroup>();
    group->wayPoints.clear();
    for (auto& p : points) {
        GameObject& wp = w.rt.createObject("Waypoint", &g);
        wp.transform().setPosition(p);
        group->wayPoints.push_back(Ref<Transform>(wp.transform()));
    }
    return *group;
}

// Runs until `cond` holds or `seconds` pass; true when it held.
bool runUntil(NpcWorld& w, double seconds, const std::function<bool()>& cond) {
    // One frame is a sixtieth of a second, and the frame count is truncated. The condition is
    // checked before each step, so one that already holds costs no game time.
    for (int i = 0; i < int(seconds * 60); ++i) {
        if (cond()) return true;
        w.rt.stepFrames(1);
    }
    // Checks the state left by the last step; without this, a condition met on the final frame
    // would be reported as a timeout.
    return cond();
}

// Infers arrivals from the soldier's current waypoint: when it changes, the one just left is
// recorded as reached. After a full count the soldier is therefore already heading for the next
// waypoint, which is not in the list. If time runs out the list is shorter than `count`.
std::vector<int> arrivals(NpcWorld& w, AI& ai, kit::WaypointGroup& g, int count, double seconds) {
    std::vector<int> seen;
    // The starting index must be read after the soldier has picked its first waypoint, or that
    // first pick could itself be taken for an arrival.
    runUntil(w, 1, [&] { return bool(ai.curWayPoint); });
    int current = g.indexOf(ai.curWayPoint);
    for (int i = 0; i < int(seconds * 60) && int(seen.size()) < count; ++i) {
        w.rt.stepFrames(1);
        int now = g.indexOf(ai.curWayPoint);
        if (now != current) {
            seen.push_back(current);
            current = now;
        }
    }
    return seen;
}

TEST(Patrol, WalksTheRouteBackAndForth) {
    NpcWorld w(60, false);
    auto& g = route(w, {{0, 0, 0}, {6, 0, 0}, {12, 0, 0}, {18, 0, 0}});
    AI& ai = w.soldier({-6, 0, 0}, 0, [&](AI& a) {
        a.waypointGroup = Ref<kit::WaypointGroup>(g);
        a.walkSpeed = 4;
        a.runSpeed = 6;
    });
    // The route turns at its ends without visiting them twice: 3 is followed by 2. The seventh
    // arrival is back at 0, so the waypoint then current is 1.
    EXPECT_EQ(arrivals(w, ai, g, 7, 40), (std::vector<int>{0, 1, 2, 3, 2, 1, 0}));
    EXPECT_EQ(g.indexOf(ai.curWayPoint), 1);
}

TEST(Patrol, OnceEndsAtTheLastWaypointAndHoldsThere) {
    NpcWorld w(60, false);
    auto& g = route(w, {{0, 0, 0}, {6, 0, 0}, {12, 0, 0}, {18, 0, 0}});
    AI& ai = w.soldier({-6, 0, 0}, 0, [&](AI& a) {
        a.waypointGroup = Ref<kit::WaypointGroup>(g);
        a.patrolOnce = true;
        a.walkSpeed = 4;
    });
    // Three arrivals are expected for four waypoints. The last one stays current once reached, and
    // an arrival is only recorded on a change, so 3 can never appear in this list.
    EXPECT_EQ(arrivals(w, ai, g, 3, 30), (std::vector<int>{0, 1, 2}));
    // The end of a single patrol shows in startPosition, which becomes the last waypoint: that is
    // now the post the soldier holds. The seconds that follow check that it does not wander off
    // again.
    ASSERT_TRUE(runUntil(w, 10, [&] { return glm::length(ai.startPosition - Vec3(18, 0, 0)) < 1e-3f; }));
    w.run(4);
    EXPECT_LT(glm::length(ai.position() - Vec3(18, 0, 0)), ai.pickNextDestDist);
    EXPECT_EQ(g.indexOf(ai.curWayPoint), 3);
}

// A soldier whose routines are not running, in a fight started by hand.
AI& duelist(NpcWorld& w, Vec3 player, const std::function<void(AI&)>& setup = {}) {
    // The player cannot be killed, so a long duel does not end that way. The target is given by
    // hand because this soldier runs no routine that would find one; the caller then starts
    // AttackTarget itself.
    w.pc->invulnerable = true;
    w.movePlayer(player);
    AI& ai = w.still({0, 0, 0}, 0, setup);
    ai.targetPlayerBody();
    // Both stand still, so the distance and the angle stay exactly what the test set.
    ai.agent->setEnabled(false);
    w.walker->setEnabled(false);
    return ai;
}

TEST(Combat, NoShotExactlyAtShootRange) {
    NpcWorld w;
    AI& ai = duelist(w, {0, 0, 10});
    // The range is made equal to the measured distance, bit for bit, to pin the comparison as
    // strict: at equality nothing is fired.
    ai.shootRange = glm::length(ai.position() - ai.target->position());
    ai.startRoutine(ai.AttackTarget());
    w.run(3);
    EXPECT_EQ(ai.AttackComponent->shotsFired(), 0);
    EXPECT_TRUE(ai.targetVisible);
    EXPECT_FLOAT_EQ(ai.speedAmt, ai.runSpeed);  // stopped and turned, set to run on
    // The next float up is the smallest possible increase. The fight is still running and is not
    // restarted, so it must read shootRange afresh to begin firing.
    ai.shootRange = std::nextafter(ai.shootRange, 100.0f);
    w.run(1);
    EXPECT_GT(ai.AttackComponent->shotsFired(), 0);
}

TEST(Combat, NoVolleyAtTheYawEdgeAndNoSecondTurn) {
    NpcWorld w;
    AI& ai = duelist(w, {6, 0, 9});
    ai.turning = true;  // a turn is running: the fight must not start another
    const Quat facing = ai.transform().rotation();
    // The yaw error the fight computes, the same way.
    Vec3 toAim = (ai.target->position() + ai.target->up() * ai.targetEyeHeight) - ai.eyePoint();
    // Only the horizontal angle counts, so height is dropped from both vectors before they are
    // normalized. For a player at (6, 0, 9) and a soldier looking along +z the result is roughly
    // 34 degrees.
    toAim.y = 0;
    Vec3 fwd = ai.transform().forward();
    fwd.y = 0;
    const float c = glm::dot(glm::normalize(toAim), glm::normalize(fwd));
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN; the
    // clamp prevents that. Keep this arithmetic in step with the fight's own, since the test
    // depends on both giving the very same float.
    const float yawError = std::acos(std::clamp(c, -1.0f, 1.0f)) * math::kRad2Deg;
    ai.shootAngle = yawError;
    ai.startRoutine(ai.AttackTarget());
    w.run(3);
    EXPECT_EQ(ai.AttackComponent->shotsFired(), 0);
    // The soldier must not have turned: a rotation would shrink the yaw error and the check at the
    // exact edge would no longer mean anything.
    EXPECT_LT(math::angle(facing, ai.transform().rotation()), 1e-3f);
    ai.shootAngle = std::nextafter(yawError, 90.0f);
    w.run(1);
    EXPECT_GT(ai.AttackComponent->shotsFired(), 0);
}

// A room the player can be put in: walls and a roof, no way in.
void cell(NpcWorld& w, Vec3 c) {
    // The walls stand 2 m from the centre and are 0.4 m thick, so a length of 4.4 m reaches the
    // outer faces and closes the corners. They rise to 3 m, where the underside of the roof begins
    // (3.2 less half of 0.4).
    w.box(c + Vec3(0, 1.5f, 2), {4.4f, 3, 0.4f});
    w.box(c + Vec3(0, 1.5f, -2), {4.4f, 3, 0.4f});
    w.box(c + Vec3(2, 1.5f, 0), {0.4f, 3, 4.4f});
    w.box(c + Vec3(-2, 1.5f, 0), {0.4f, 3, 4.4f});
    w.box(c + Vec3(0, 3.2f, 0), {4.4f, 0.4f, 4.4f});
    // The bake comes after all five boxes so that the navmesh takes the walls into account.
    w.bake();
}

TEST(Combat, ALostTargetIsSearchedForSixSeconds) {
    NpcWorld w;
    cell(w, {16, 0, 16});
    w.pc->invulnerable = true;
    w.movePlayer({0, 0, 12});
    AI& ai = w.soldier({0, 0, 0}, 0, [](AI& a) { a.alertSnds = {AudioClip::fromSamples({0, 0}, 1, 22050, "a")}; });
    // Both flags must be up before the player vanishes; otherwise the later check that alertTaunt
    // was cleared would pass without proving anything.
    ASSERT_TRUE(runUntil(w, 5, [&] { return ai.targetVisible && ai.alertTaunt; }));
    w.movePlayer({16, 0.05f, 16});  // locked away, within reach of its senses
    float lastTimeout = ai.timeout;
    // The deadline is copied on every frame that still has a target, so lastTimeout ends up as the
    // value in force just before the target was dropped. It is a moment on the world's clock, not
    // a duration.
    bool ended = runUntil(w, 10, [&] {
        if (!ai.target) return true;
        lastTimeout = ai.timeout;
        return false;
    });
    ASSERT_TRUE(ended);
    const float t = w.now();
    EXPECT_GE(t, lastTimeout);
    EXPECT_LT(t, lastTimeout + 0.35f);
    EXPECT_FALSE(ai.alertTaunt);
    EXPECT_FALSE(ai.heardPlayer);
    // It went looking: it is nearer to where the player is now.
    EXPECT_LT(glm::length(ai.position() - Vec3(16, 0, 16)), glm::length(Vec3(16, 0, 16)) - 4);
}

TEST(Combat, AHunterNeverGivesUp) {
    NpcWorld w;
    cell(w, {16, 0, 16});
    w.pc->invulnerable = true;
    w.movePlayer({16, 0.05f, 16});
    AI& ai = w.soldier({-10, 0, -10}, 0, [](AI& a) {
        a.huntPlayer = true;
        a.factionNum = 3;
    });
    w.run(1);
    // Hunting overrides the faction set above: 3 becomes 2, and the attack range is widened as
    // well.
    EXPECT_EQ(ai.factionNum, 2);
    EXPECT_FLOAT_EQ(ai.attackRange, 2048);
    // Measured after the first second, so the 10 m gained must come from the twelve seconds that
    // follow.
    const float start = glm::length(ai.position() - w.player->transform().position());
    for (int i = 0; i < 12; ++i) {
        w.run(1);
        ASSERT_TRUE(ai.targetIsPlayer()) << "after " << i + 1 << " s";
    }
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_LT(glm::length(ai.position() - w.player->transform().position()), start - 10);
    // The player is walled in, so the hunter can only be sent to ground outside the cell. The
    // outer faces are 2.2 m from the centre and the corners about 3.1 m, which is why the
    // destination is not expected on the player itself.
    EXPECT_LT(glm::length(ai.agent->destination() - w.player->transform().position()), 3.5f);
    EXPECT_EQ(ai.engagements(), 0);  // no watch routine: its one fight runs on
}

TEST(Combat, FiresInVolleysAndHurtsThePlayer) {
    NpcWorld w;
    w.movePlayer({0, 0, 10});
    AI& ai = w.soldier({0, 0, 0});
    w.run(6);
    EXPECT_GT(ai.AttackComponent->shotsFired(), 3);
    EXPECT_LT(w.pc->hitPoints, w.pc->maximumHitPoints);
    EXPECT_GT(ai.attackTime, w.now());  // it fired within the last 2 s
}

AudioClipRef clip(const char* name, float seconds = 1) {
    return AudioClip::fromSamples(std::vector<int16_t>(size_t(22050 * seconds), 100), 1, 22050, name);
}

// The caller's setup runs last, so it can override these defaults, as the tests do with
// followOnUse. The ally's routines are not running; a test that needs movement starts one itself.
AI& ally(NpcWorld& w, Vec3 at, const std::function<void(AI&)>& setup = {}) {
    return w.still(at, 0, [&](AI& a) {
        a.factionNum = 1;
        a.followOnUse = true;
        a.jokeFx = clip("joke");
        a.stayFx1 = a.stayFx2 = clip("stay");
        a.followFx1 = a.followFx2 = clip("follow");
        a.moveToFx1 = a.moveToFx2 = clip("move");
        if (setup) setup(a);
    });
}

// The presses fall at 0, 0.2 and 0.8 s. The second is too soon to be an order but still counts
// towards the joke, and commandedTime keeps the time of the first. The third comes 0.6 s after the
// second and is obeyed.
TEST(Orders, TwoUsesWithinHalfASecondGiveOneOrder) {
    NpcWorld w;
    AI& a = ally(w, {0, 0, 5});
    w.run(1);
    a.CommandNPC();
    const float first = w.now();
    EXPECT_TRUE(a.followPlayer);
    w.run(0.2);
    a.CommandNPC();
    EXPECT_TRUE(a.followPlayer);
    EXPECT_FLOAT_EQ(a.commandedTime, first);
    EXPECT_EQ(a.jokeCount, 2);
    w.run(0.6);
    a.CommandNPC();  // a pause: a new order (stay), and the series starts again
    EXPECT_FALSE(a.followPlayer);
    EXPECT_EQ(a.jokeCount, 0);
    // The order to stay makes the spot where the ally stands its new post.
    EXPECT_LT(glm::length(a.startPosition - a.position()), 1e-4f);
}

TEST(Orders, TheJokeComesOnThe34thQuickPress) {
    NpcWorld w;
    AI& a = ally(w, {0, 0, 5});
    const float before = a.jokePlaying;
    EXPECT_FLOAT_EQ(before, -2.0f);
    // Presses 0.1 s apart stay inside the half-second window, so the series is never broken and
    // the count climbs to 33 without a joke.
    for (int i = 1; i <= 33; ++i) {
        a.CommandNPC();
        w.rt.stepFrames(6);  // 0.1 s
    }
    EXPECT_EQ(a.jokeCount, 33);
    EXPECT_FLOAT_EQ(a.jokePlaying, before);
    a.CommandNPC();
    // jokePlaying holds the time the joke started, not a flag, and the count starts over with it.
    EXPECT_FLOAT_EQ(a.jokePlaying, w.now());
    EXPECT_EQ(a.jokeCount, 0);
}

TEST(Orders, EnemiesAndAlliesWithoutOrdersIgnoreUse) {
    NpcWorld w;
    AI& e = w.still({0, 0, 5}, 0, [](AI& a) { a.jokeFx = clip("joke"); });
    AI& a = ally(w, {2, 0, 5}, [](AI& x) { x.followOnUse = false; });
    e.CommandNPC();
    a.CommandNPC();
    EXPECT_FALSE(e.followPlayer);
    EXPECT_FALSE(a.followPlayer);
    EXPECT_EQ(e.jokeCount + a.jokeCount, 0);
}

TEST(Orders, TheMoveOrderPicksFollowersAndOneVoiceSpeaks) {
    NpcWorld w;
    AI& follower = ally(w, {0, 0, 5}, [](AI& a) { a.followPlayer = true; });
    AI& staying = ally(w, {2, 0, 5});
    AI& leader = ally(w, {4, 0, 5}, [](AI& a) {
        a.followPlayer = true;
        a.leadPlayer = true;
    });
    AI& sent = ally(w, {6, 0, 5}, [](AI& a) { a.orderedMove = true; });
    AI& second = ally(w, {8, 0, 5}, [](AI& a) { a.followPlayer = true; });
    AI& enemy = w.still({10, 0, 5}, 0, [](AI& a) {
        a.followPlayer = true;
        a.moveToFx1 = a.moveToFx2 = clip("move");
    });
    const Vec3 point{-10, 0, 12};
    // The order reaches allies that follow, and one already sent elsewhere is sent again. It
    // passes over an ally that is staying, one that leads the player, and the enemy, even though
    // the last two have followPlayer set.
    w.registry->onPointUsed(point);
    for (AI* a : {&follower, &sent, &second}) {
        EXPECT_TRUE(a->orderedMove);
        EXPECT_FALSE(a->followPlayer);
        EXPECT_EQ(a->startPosition, point);
        EXPECT_TRUE(a->cancelRotate);
    }
    for (AI* a : {&staying, &leader, &enemy}) EXPECT_NE(a->startPosition, point);
    EXPECT_TRUE(leader.followPlayer);
    // The speaker's line is not positional; nobody else was given one.
    int speaking = 0;
    // Each comparison adds 0 or 1, so the sum is the number of soldiers whose voice was switched
    // to non-positional.
    for (AI* a : {&follower, &staying, &leader, &sent, &second, &enemy}) speaking += a->vocalFx->spatialBlend == 0;
    EXPECT_EQ(speaking, 1);
    EXPECT_FLOAT_EQ(follower.vocalFx->spatialBlend, 0);
    // The enemy is taken out first so that no fight draws the ally off its way.
    enemy.gameObject().setActive(false);

    // The ally runs there and holds the point.
    follower.startRoutine(follower.StandWatch());
    // The run is about 12.2 m, from (0, 0, 5) to (-10, 0, 12), so the ally must average roughly 2
    // m/s to arrive in time.
    w.run(6);
    EXPECT_LT(glm::length(follower.position() - point), follower.pickNextDestDist + 0.5f);
}

TEST(Spawner, BuildsSoldiersThatRunToTheirRoute) {
    NpcWorld w(60, false);
    auto& g = route(w, {{10, 0, 0}, {10, 0, 10}});
    GameObject& s = w.rt.createObject("Spawner");
    s.transform().setPosition({-10, 0, 0});
    auto* spawner = s.addComponent<kit::NPCSpawner>();
    spawner->npcTemplate = ContentLoader::loadTemplate("templates/npc/Rifleman.json");
    // Two soldiers in all but one alive at a time: the second may only appear after the first is
    // dead. The count must therefore stay at 1 through the whole run to the route and reach 2
    // after the kill.
    spawner->totalToSpawn = 2;
    spawner->maxAlive = 1;
    spawner->spawnDelay = 0;
    spawner->waypointGroup = Ref<kit::WaypointGroup>(g);
    w.run(1);
    ASSERT_EQ(spawner->spawnedCount(), 1);
    AI* ai = w.rt.find("Rifleman")->getComponent<AI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->spawned);
    EXPECT_FALSE(ai->walkOnPatrol);  // runs to the first waypoint
    EXPECT_EQ(ai->RegistryComponent.get(), w.registry);
    ASSERT_TRUE(runUntil(w, 10, [&] { return ai->walkOnPatrol; }));  // walks from the first arrival on
    EXPECT_EQ(spawner->spawnedCount(), 1);  // one alive at a time
    kit::DamageInfo kill;
    kill.amount = 1000;
    ai->DamageComponent->takeDamage(kill);
    w.run(4);
    EXPECT_EQ(spawner->spawnedCount(), 2);
}

// The node a soldier runs as its fight goes: in, at its post or on its route, fighting,
// firing, and back.
using sortie::SoldierState;

TEST(States, AWatchFightsFiresAndComesBackToItsPost) {
    NpcWorld w;
    cell(w, {16, 0, 16});
    w.pc->invulnerable = true;
    // The player begins locked in the cell, out of sight, so the soldier has nothing to fight and
    // its quiet watch can be observed first.
    w.movePlayer({16, 0.05f, 16});
    AI& ai = w.soldier({0, 0, 0});
    EXPECT_EQ(ai.state(), SoldierState::Spawning);
    ASSERT_TRUE(runUntil(w, 2, [&] { return ai.state() == SoldierState::Watching; }));
    w.run(2);
    EXPECT_EQ(ai.state(), SoldierState::Watching);
    EXPECT_EQ(ai.engagements(), 0);

    w.movePlayer({0, 0, 10});
    ASSERT_TRUE(runUntil(w, 3, [&] { return ai.state() == SoldierState::Shooting; }));
    EXPECT_EQ(ai.engagements(), 1);
    EXPECT_FALSE(ai.attackFinished);
    ASSERT_TRUE(runUntil(w, 3, [&] { return ai.state() == SoldierState::Attacking; }));
    EXPECT_TRUE(ai.attackFinished);  // the volley is over, the fight goes on

    w.movePlayer({16, 0.05f, 16});
    // The limit leaves room for the search that follows losing the target. That search belongs to
    // the same fight, so engagements stays at 1.
    ASSERT_TRUE(runUntil(w, 12, [&] { return ai.state() == SoldierState::Watching; }));
    EXPECT_FALSE(ai.target);
    EXPECT_EQ(ai.engagements(), 1);
    // The search took it away from its post: in the think the fight ends it heads back.
    ASSERT_GT(glm::length(ai.position() - ai.startPosition), ai.pickNextDestDist);
    // The destination is checked rather than the position, because the soldier has only just
    // turned back.
    EXPECT_LT(glm::length(ai.agent->destination() - ai.startPosition), 0.5f);
}

TEST(States, APatrolEndsItsRouteOnWatch) {
    NpcWorld w(60, false);
    auto& g = route(w, {{0, 0, 0}, {6, 0, 0}});
    AI& ai = w.soldier({-4, 0, 0}, 0, [&](AI& a) {
        a.waypointGroup = Ref<kit::WaypointGroup>(g);
        a.patrolOnce = true;
        a.walkSpeed = 4;
    });
    ASSERT_TRUE(runUntil(w, 2, [&] { return ai.state() == SoldierState::Patrolling; }));
    ASSERT_TRUE(runUntil(w, 15, [&] { return ai.state() != SoldierState::Patrolling; }));
    // The wait above ends on whatever state comes after Patrolling, so this catches a detour
    // through another state that waiting for Watching would hide.
    EXPECT_EQ(ai.state(), SoldierState::Watching);
    EXPECT_LT(glm::length(ai.startPosition - Vec3(6, 0, 0)), 1e-3f);
}

TEST(States, AHunterFightsFromTheStartAndNeverStandsWatch) {
    NpcWorld w;
    cell(w, {16, 0, 16});
    w.pc->invulnerable = true;
    w.movePlayer({16, 0.05f, 16});
    AI& ai = w.soldier({-10, 0, -10}, 0, [](AI& a) { a.huntPlayer = true; });
    ASSERT_TRUE(runUntil(w, 2, [&] { return ai.state() == SoldierState::Attacking; }));
    for (int i = 0; i < 8; ++i) {
        w.run(1);
        ASSERT_EQ(ai.state(), SoldierState::Attacking) << "after " << i + 1 << " s";
    }
    // The loop looks only once a second; this counter also rules out a short watch between two
    // looks.
    EXPECT_EQ(ai.watchCycles(), 0);
}

TEST(States, OffTheNavmeshItWaits) {
    NpcWorld w;
    AI& ai = w.soldier({200, 0, 200});
    w.run(2);
    EXPECT_TRUE(ai.spawnFailed());
    EXPECT_EQ(ai.state(), SoldierState::Waiting);
}

TEST(States, AnAllyTurnedHunterComesInAgainAsOne) {
    NpcWorld w;
    cell(w, {16, 0, 16});
    w.pc->invulnerable = true;
    w.movePlayer({16, 0.05f, 16});
    AI& ai = w.soldier({0, 0, 0}, 0, [](AI& a) { a.factionNum = 1; });
    ASSERT_TRUE(runUntil(w, 2, [&] { return ai.state() == SoldierState::Watching; }));
    ai.huntPlayer = true;
    // Setting huntPlayer during a watch sends the soldier back through Spawning, and it comes out
    // as a hunter: faction 1 has become 2 and the player is its target. Waiting for Spawning first
    // proves it did not go straight from watch to attack.
    ASSERT_TRUE(runUntil(w, 1, [&] { return ai.state() == SoldierState::Spawning; }));
    ASSERT_TRUE(runUntil(w, 2, [&] { return ai.state() == SoldierState::Attacking; }));
    EXPECT_EQ(ai.factionNum, 2);
    EXPECT_TRUE(ai.targetIsPlayer());
}

}  // namespace
}  // namespace npctest

namespace npctest {
namespace {

TEST(MoveTrigger, SendsItsSoldiersOnceAndMakesThemFollowers) {
    NpcWorld w;
    AI& a = ally(w, {0, 0, 5});
    AI& b = ally(w, {3, 0, 5});
    GameObject& dest = w.rt.createObject("Dest");
    dest.transform().setPosition({-8, 0, 10});
    GameObject& zone = w.rt.createObject("Zone");
    auto* trigger = zone.addComponent<kit::MoveTrigger>();
    trigger->npcs = {Ref<kit::NPCRecord>(a), Ref<kit::NPCRecord>(b)};
    trigger->destination = Ref<Transform>(dest.transform());
    trigger->leadPlayer = true;
    a.followOnUse = false;
    // The first soldier had followOnUse switched off just above, so finding it on afterwards shows
    // that the trigger sets it.
    trigger->Activate();
    for (AI* n : {&a, &b}) {
        EXPECT_TRUE(n->followed);
        EXPECT_TRUE(n->followOnUse);
        EXPECT_TRUE(n->leadPlayer);
        EXPECT_TRUE(n->orderedMove);
        EXPECT_EQ(n->startPosition, Vec3(-8, 0, 10));
    }
    // Once each: a second walk-in leaves them be.
    a.startPosition = {1, 0, 1};
    // The post was moved by hand to (1, 0, 1) so that a repeated order would show: it would put
    // the post back at (-8, 0, 10).
    trigger->Activate();
    EXPECT_EQ(a.startPosition, Vec3(1, 0, 1));
    // The move order passes over soldiers that lead the player.
    a.followPlayer = true;
    // The soldier now follows the player, which would normally qualify it for this order, so only
    // leadPlayer, set by the trigger, can be what keeps its post unchanged.
    w.registry->onPointUsed({5, 0, 5});
    EXPECT_EQ(a.startPosition, Vec3(1, 0, 1));
}

}  // namespace
}  // namespace npctest
