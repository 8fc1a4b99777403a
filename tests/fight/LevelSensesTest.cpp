// A soldier's eyes and ears on a built level: where its field of view ends, and which range
// it hears the player's shots in.
#include <cmath>

#include "FightWorld.h"

namespace fight {
namespace {

std::string ground(const std::string& soldierFields) {
    return "size 90 90\nplayer 0 -30 yaw=0\nnpc Rifleman 0 0 yaw=0 name=Watch spawned=true " + soldierFields + "\n";
}

// A calm soldier misses a player more than acos(-0.45) = 116.7 degrees off its facing.
TEST(LevelSenses, TheFieldOfViewEndsAtItsEdgeOnBothSides) {
    constexpr float kEdge = 116.74f;
    struct Case {
        float degrees;  // off the soldier's facing, to its right (+) or left (-)
        bool seen;
    } cases[] = {{0, true}, {90, true}, {kEdge - 2, true}, {-(kEdge - 2), true},
                 {kEdge + 2, false}, {-(kEdge + 2), false}, {180, false}};
    FightWorld w(ground(""));
    AI& ai = w.npc("Watch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const float a = glm::radians(c.degrees);
        w.movePlayer({15 * std::sin(a), 0, 15 * std::cos(a)});
        ai.targetPlayerBody();
        ai.heardPlayer = false;
        ai.CanSeeTarget();
        EXPECT_EQ(ai.targetVisible, c.seen);
        EXPECT_EQ(ai.playerIsBehind, !c.seen);
    }
}

// The player fires half a second ago, behind the soldier: heard within the listening range,
// whatever the attack range says.
TEST(LevelSenses, ShotsAreHeardWithinTheListeningRangeNotTheAttackRange) {
    struct Case {
        float listen, attack, distance;
        bool heard;
    } cases[] = {{15, 40, 10, true}, {15, 40, 20, false}, {40, 15, 20, true}, {40, 15, 35, true}, {40, 15, 42, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("listen " + std::to_string(c.listen) + ", attack " + std::to_string(c.attack) + ", at " +
                     std::to_string(c.distance));
        FightWorld w(ground("listenRange=" + std::to_string(c.listen) + " attackRange=" + std::to_string(c.attack)));
        AI& ai = w.npc("Watch");
        w.movePlayer({0, 0, -c.distance});
        auto* weapons = w.player->getComponentInChildren<kit::PlayerWeapons>(true);
        ASSERT_TRUE(weapons && weapons->CurrentWeaponBehaviour);
        weapons->CurrentWeaponBehaviour->shootStartTime = w.now() - 0.5f;
        weapons->CurrentWeaponBehaviour->silentShots = false;
        w.walker->dropTime = -100;
        ai.target.reset();
        ai.CanSeeTarget();
        EXPECT_EQ(ai.heardPlayer, c.heard);
        EXPECT_EQ(ai.targetIsPlayer(), c.heard);
    }
}

}  // namespace
}  // namespace fight
