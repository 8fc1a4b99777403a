// What a soldier sees and hears, and which target the registry gives it.
#include "NpcWorld.h"

namespace npctest {
namespace {

// One soldier at the origin facing +z; the player somewhere; one call of the senses.
struct SightCase {
    const char* name;
    Vec3 player;
    // Runs after the player's body has been made the target and before the sense call, so a row
    // can override anything set up earlier, the target included. Empty in rows that need no
    // change.
    std::function<void(NpcWorld&, AI&)> arrange;
    bool visible;
    // Expected playerIsBehind. It is kept apart from visible because a target can be unseen for
    // other reasons: range and wall rows expect both to be false.
    bool behind = false;
};

TEST(Perception, SightTable) {
    const SightCase cases[] = {
        {"in front, in range", {0, 0, 20}, {}, true},
        {"behind a calm soldier", {0, 0, -10}, {}, false, true},
        {"behind, hit in the last 6 s", {0, 0, -10}, [](NpcWorld& w, AI& a) { a.attackedTime = w.now() - 1; }, true},
        {"behind, hit 6.5 s ago", {0, 0, -10}, [](NpcWorld& w, AI& a) { a.attackedTime = w.now() - 6.5f; }, false, true},
        {"behind, while a search runs", {0, 0, -10}, [](NpcWorld& w, AI& a) { a.timeout = w.now() + 3; }, true},
        {"behind, player sprinting", {0, 0, -10}, [](NpcWorld& w, AI&) { w.walker->sprintActive = true; }, true},
        {"behind, aiming at the lean object", {0, 0, -10},
         [](NpcWorld& w, AI& a) {
             // The aim point is the target's position plus its up vector times targetEyeHeight, so
             // a height of 0 aims at the lean object itself. At 0.9 to the side, its 0.15 radius
             // sphere spans 0.75 to 1.05.
             w.walker->leanAmt = 0.6f;
             w.walker->leanObj->transform().setLocalPosition({0.9f, 1.6f, 0});  // out past the body
             a.target = Ref<Transform>(w.walker->leanObj->transform());
             a.targetEyeHeight = 0;
         },
         true},
        {"behind a hunter", {0, 0, -10}, [](NpcWorld&, AI& a) { a.huntPlayer = true; }, true},
        {"beyond the range", {0, 0, 31}, {}, false},
        {"a wall in between", {0, 0, 20}, [](NpcWorld& w, AI&) { w.box({0, 1, 10}, {6, 3, 0.5f}); }, false},
        {"a wall beyond the target", {0, 0, 20}, [](NpcWorld& w, AI&) { w.box({0, 1, 25}, {6, 3, 0.5f}); }, true},
        {"no collider of the target on the mask", {0, 0, 20},
         [](NpcWorld& w, AI&) {
             // Both colliders have to leave the mask, since the lean sphere would otherwise still
             // be there to hit. A sight line that meets nothing at all counts as a clear view.
             w.player->setLayer(9);
             w.walker->leanObj->setLayer(9);
         },
         true},
        {"a wall off the mask's layers", {0, 0, 20}, [](NpcWorld& w, AI&) { w.box({0, 1, 10}, {6, 3, 0.5f}, 9); }, true},
    };
    // A fresh world for each row keeps one row's walls, layers and timers from reaching the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NpcWorld w;
        // still() has already stepped 30 frames (0.5 s) and put spawnTime at -10, so the
        // one-second spawn grace is over before the first sense call.
        AI& ai = w.still({0, 0, 0});
        w.movePlayer(c.player);
        ai.targetPlayerBody();
        if (c.arrange) c.arrange(w, ai);
        // movePlayer() synced before the arrange step ran. Walls added or lean objects moved since
        // then need this second sync to be in place for the sight test.
        w.rt.system<PhysicsWorld>().syncTransforms();
        ai.CanSeeTarget();
        EXPECT_EQ(ai.targetVisible, c.visible);
        EXPECT_EQ(ai.playerIsBehind, c.behind);
        // The flag is wider than its name: it is expected for a target behind the soldier or out
        // of range too, not just for one hidden by a wall.
        EXPECT_EQ(ai.sightBlocked, !c.visible);
        EXPECT_TRUE(std::isfinite(ai.targetDirection.x) && std::isfinite(ai.targetDistance));
    }
}

// Pins the range limit as inclusive: a target at exactly attackRangeAmt is seen, and one float
// step further than the range is not.
TEST(Perception, RangeEdgeIsStillTested) {
    NpcWorld w;
    AI& ai = w.still({0, 0, 0});
    w.movePlayer({0, 0, 20});
    ai.targetPlayerBody();
    // Range is measured from the soldier's eye to the aim point on the target, not between their
    // feet, so the test builds the same two points to get the exact distance.
    const Vec3 eye = ai.position() + ai.upVec * ai.eyeHeight;
    const Vec3 aim = ai.target->position() + ai.target->up() * ai.targetEyeHeight;
    const float d = glm::length(aim - eye);
    ai.attackRange = ai.attackRangeAmt = d;
    ai.CanSeeTarget();
    EXPECT_TRUE(ai.targetVisible);
    // The largest float below d. The target has not moved, so this smallest possible cut in range
    // is the only thing that can turn the result.
    ai.attackRangeAmt = std::nextafter(d, 0.0f);
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_TRUE(ai.sightBlocked);
}

TEST(Perception, SpawnGraceAndStaleTarget) {
    NpcWorld w;
    AI& ai = w.still({0, 0, 0});
    AI& other = w.still({5, 0, 5}, 0, [](AI& a) { a.factionNum = 1; });
    ai.target = other.myTransform;
    ai.TargetAIComponent = Ref<kit::NPCRecord>(other);
    ai.heardTarget = true;
    other.setEnabled(false);  // the target died

    // In the first second after spawning nothing changes, not even a stale target.
    ai.spawnTime = w.now() - 0.5f;
    // Only 0.5 s since spawning, so the call has to return before its check for stale targets.
    ai.CanSeeTarget();
    EXPECT_TRUE(ai.target);
    EXPECT_TRUE(ai.heardTarget);

    ai.spawnTime = w.now() - 1.5f;
    // Set by hand so that the false expected below proves that dropping the target also clears the
    // sight flag.
    ai.targetVisible = true;
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.target);
    EXPECT_FALSE(ai.TargetAIComponent);
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_FALSE(ai.heardTarget);

    // A target object switched off is dropped the same way.
    other.setEnabled(true);
    ai.target = other.myTransform;
    // With no NPC record left to look at, the drop can only come from the target object being
    // inactive, not from a disabled component as above.
    ai.TargetAIComponent.reset();
    other.gameObject().setActive(false);
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.target);
}

struct HearCase {
    const char* name;
    std::function<void(NpcWorld&, AI&)> arrange;
    bool heard;
};

TEST(Perception, HearingTable) {
    const HearCase cases[] = {
        {"a shot within listening range", {}, true},
        {"a silenced weapon", [](NpcWorld& w, AI&) { w.gun->silentShots = true; }, false},
        {"a shot 2.5 s after dropping something", [](NpcWorld& w, AI&) { w.walker->dropTime = w.now() - 1; }, false},
        {"a shot fired 3 s ago", [](NpcWorld& w, AI&) { w.gun->shootStartTime = w.now() - 3; }, false},
        {"beyond listening range", [](NpcWorld& w, AI&) { w.movePlayer({0, 0, -40}); }, false},
        {"busy with another NPC", [](NpcWorld& w, AI& a) { a.target = Ref<Transform>(w.registry->transform()); }, false},
        {"no weapons", [](NpcWorld&, AI& a) { a.WeaponsComponent.reset(); }, false},
        {"a calm ally", [](NpcWorld&, AI& a) { a.factionNum = 1; }, false},
        {"an ally the player shot at", [](NpcWorld&, AI& a) {
             // Faction 1 is on the player's side and ignores the player's shots, as the row before
             // shows. playerAttacked lifts that.
             a.factionNum = 1;
             a.playerAttacked = true;
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NpcWorld w;
        AI& ai = w.still({0, 0, 0});
        w.movePlayer({0, 0, -20});  // behind: the sight test alone would not find it
        // Puts the last drop far in the past, so it matters only in the row that moves it to one
        // second ago, half a second before the shot.
        w.walker->dropTime = -100;
        w.gun->shootStartTime = w.now() - 0.5f;
        w.gun->silentShots = false;
        // Cleared first so that the check after a heard shot shows the call itself left it false.
        ai.targetVisible = false;
        if (c.arrange) c.arrange(w, ai);
        ai.CanSeeTarget();
        EXPECT_EQ(ai.heardPlayer, c.heard);
        if (c.heard) {
            EXPECT_TRUE(ai.targetIsPlayer());
            // No frame runs between the call and this check, so now() is the same clock value the
            // soldier used: hearing starts a six-second search.
            EXPECT_FLOAT_EQ(ai.timeout, w.now() + 6);
            EXPECT_FALSE(ai.targetVisible);  // no sight test on the call that heard
            EXPECT_EQ(ai.CurrentWeaponComponent.get(), w.gun);
        }
    }
}

// The registry's closest-target query.
struct QueryCase {
    const char* name;
    int faction;
    // The player stands along +x and the others along -x, so either distance can change without
    // one side standing in front of the other.
    float playerDistance;         // along +x
    std::vector<std::pair<int, float>> others;  // faction, distance along -x
    kit::PlayerStance stance;
    int expect;  // -1 nothing, 0 the player, k > 0 the k-th other
    bool hunter = false;
    bool heard = false;
};

TEST(Perception, ClosestTargetTable) {
    using S = kit::PlayerStance;
    // The query below uses a range of 30. Crouching cuts it to 0.4 * 30 = 12, so 11.9 is found and
    // 12.1 is not; prone cuts it to 0.3 * 30 = 9, hence 8.9 and 9.1. In "the nearest of several"
    // the distances are 9, 6 and 7, so the second entry wins.
    const QueryCase cases[] = {
        {"faction 2 takes the nearer player", 2, 10, {{1, 12}}, S::Standing, 0},
        {"faction 2 takes a nearer ally", 2, 10, {{1, 8}}, S::Standing, 1},
        {"an NPC wins a tie with the player", 2, 10, {{3, 10}}, S::Standing, 1},
        {"faction 2 ignores its own side", 2, 40, {{2, 5}}, S::Standing, -1},
        {"faction 3 fights faction 2", 3, 40, {{2, 5}}, S::Standing, 1},
        {"faction 1 never takes the player", 1, 3, {{2, 20}}, S::Standing, 1},
        {"faction 1 ignores allies", 1, 3, {{1, 2}}, S::Standing, -1},
        {"another faction takes only the player", 7, 10, {{1, 2}, {2, 3}}, S::Standing, 0},
        {"the nearest of several", 2, 40, {{1, 9}, {3, 6}, {1, 7}}, S::Standing, 2},
        {"ties go to the earlier entry", 2, 40, {{1, 6}, {3, 6}}, S::Standing, 1},
        {"nobody in range", 2, 31, {{1, 30}}, S::Standing, -1},
        {"crouching inside 0.4 of the range", 2, 11.9f, {}, S::Crouching, 0},
        {"crouching outside 0.4 of the range", 2, 12.1f, {}, S::Crouching, -1},
        {"prone inside 0.3 of the range", 2, 8.9f, {}, S::Prone, 0},
        {"prone outside 0.3 of the range", 2, 9.1f, {}, S::Prone, -1},
        {"a crouching player already heard", 2, 20, {}, S::Crouching, 0, false, true},
        {"a hunter takes the player over a nearer ally", 2, 25, {{1, 4}}, S::Standing, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NpcWorld w;
        w.movePlayer({c.playerDistance, 0, 0});
        w.walker->crouched = c.stance == S::Crouching;
        w.walker->prone = c.stance == S::Prone;
        // These are set before the soldier is enabled, so it already has its faction when it
        // registers.
        AI& ai = w.still({0, 0, 0}, 0, [&](AI& a) {
            a.factionNum = c.faction;
            a.huntPlayer = c.hunter;
            a.heardPlayer = c.heard;
        });
        std::vector<AI*> others;
        // Created in table order, which the tie row relies on and which lets expect = k map to
        // others[k - 1].
        for (auto& [f, d] : c.others) others.push_back(&w.still({-d, 0, 0}, 0, [f = f](AI& a) { a.factionNum = f; }));
        w.rt.stepFrames(1);
        // Cleared so that a target found afterwards comes from this query, and so that the rows
        // expecting nothing start from nothing.
        ai.target.reset();
        // The outcome is read from the soldier's own fields: target, TargetAIComponent,
        // targetEyeHeight and lastVisibleTargetPosition.
        w.registry->closestTarget(ai.gameObject(), ai, ai.position(), 30, ai.factionNum);
        if (c.expect == -1) {
            EXPECT_FALSE(ai.target);
        } else if (c.expect == 0) {
            EXPECT_TRUE(ai.targetIsPlayer());
            // The player has no NPC record, so an empty reference here is what tells a player
            // target from an NPC one.
            EXPECT_FALSE(ai.TargetAIComponent);
            EXPECT_FLOAT_EQ(ai.targetEyeHeight, 0.25f * w.walker->capsuleHeight());
        } else {
            AI* o = others[size_t(c.expect - 1)];
            EXPECT_EQ(ai.TargetAIComponent.get(), o);
            EXPECT_EQ(ai.target.get(), o->myTransform.get());
            EXPECT_FLOAT_EQ(ai.targetEyeHeight, o->eyeHeight);
            // The remembered point is at the target's eyes, 1.55 above its position for soldiers
            // built here, not at its feet.
            EXPECT_NEAR(ai.lastVisibleTargetPosition.y, o->position().y + o->eyeHeight, 1e-4f);
        }
    }
}

// An NPC target out of sight can still be heard firing.
TEST(Perception, HearsItsNpcTargetFireThroughAWall) {
    // Centred at height 1 and 3 tall, the wall spans -0.5 to 2.5 and so crosses the line between
    // two eyes at 1.55.
    NpcWorld w;
    w.box({0, 1, 5}, {6, 3, 0.5f});
    AI& ai = w.still({0, 0, 0});
    AI& ally = w.still({0, 0, 10}, 0, [](AI& a) { a.factionNum = 1; });
    // The target, its record and its eye height belong together. The registry query normally fills
    // them in; here they are set by hand.
    ai.target = ally.myTransform;
    ai.TargetAIComponent = Ref<kit::NPCRecord>(ally);
    ai.targetEyeHeight = ally.eyeHeight;
    w.rt.system<PhysicsWorld>().syncTransforms();
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_FALSE(ai.heardTarget);
    // No shot is fired: attackTime alone makes the ally count as firing. The first call, without
    // it, shows that the wall really hides the ally.
    ally.attackTime = w.now() + 1.5f;
    ai.CanSeeTarget();
    EXPECT_FALSE(ai.targetVisible);
    EXPECT_TRUE(ai.heardTarget);
    EXPECT_FLOAT_EQ(ai.timeout, w.now() + 6);
}

}  // namespace
}  // namespace npctest
