// Key cases of the fight on the shipped missions themselves.
#include "FightWorld.h"

#include "platform/kit/Layers.h"

namespace fight {
namespace {

// Mission 1: the outpost's south wall runs from x -20 to -3 at z 0, the gate from -3 to 3.
TEST(ShippedFight, BehindMissionOnesWallThePlayerTakesNoRound) {
    struct Case {
        const char* name;
        Vec3 player;
        bool hurt;
    } cases[] = {{"behind the wall", {-10, 0, -3}, false}, {"in the gate's line", {0, 0, -3}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightWorld w("levels/assault01.lvl");
        AI& ai = w.npc("Rifleman2");  // the one watching the gate from inside
        w.keepOnly({&ai});
        w.movePlayer(c.player);
        w.aimAtPlayer(ai);
        ai.CanSeeTarget();
        EXPECT_EQ(ai.sightBlocked, !c.hurt);
        const float hp = w.pc->hitPoints;
        for (int shot = 0; shot < 5; ++shot) {
            w.aimAtPlayer(ai);
            ai.AttackComponent->Fire();
            w.run(0.5f);
        }
        EXPECT_EQ(w.pc->hitPoints < hp, c.hurt);
    }
}

// Mission 5: an ally at the rally point and an enemy come out into the open before it.
TEST(ShippedFight, AnAllyInMissionFiveKillsAnEnemyItSees) {
    FightWorld w("levels/assault05.lvl");
    AI& ally = w.npc("Ally1");
    AI& enemy = w.npc("Rifleman5");
    w.keepOnly({&ally, &enemy});
    w.movePlayer(w.start);  // far behind: the enemy cannot see it
    w.moveSoldier(ally, {0, 0, -22}, 0);
    w.moveSoldier(enemy, {0, 0, -6}, 180);
    Ref<GameObject> killer;
    enemy.DamageComponent->addDeathListener(
        [&](kit::NPCDamage&, const kit::DamageInfo& info) { killer = info.source; });
    for (int i = 0; i < 60 * 40 && !enemy.DamageComponent->dead(); ++i) w.rt.stepFrame();
    EXPECT_TRUE(enemy.DamageComponent->dead());
    EXPECT_EQ(killer.get(), &ally.gameObject());
}

TEST(ShippedFight, MissionFivesAdvanceTriggerHidesNobody) {
    FightWorld w("levels/assault05.lvl");
    GameObject* advance = w.level->find("Triggers/Advance");
    ASSERT_NE(advance, nullptr);
    EXPECT_EQ(advance->layer(), kit::layers::kTrigger);
    AI& enemy = w.npc("Rifleman5");
    w.keepOnly({&enemy});
    w.moveSoldier(enemy, {2, 0, -14}, 180);  // clear of the trees by the lane
    for (float z : {-36.0f, -40.0f}) {  // in the volume, and past it
        SCOPED_TRACE(z);
        w.movePlayer({0, 0, z});
        enemy.targetPlayerBody();
        enemy.spawnTime = -10;
        enemy.CanSeeTarget();
        EXPECT_TRUE(enemy.targetVisible) << "blocked " << enemy.sightBlocked << " behind " << enemy.playerIsBehind
                                         << " at " << enemy.targetDistance << " soldier at " << enemy.position().z;
    }
}

// One grenade between two of mission 1's soldiers hurts both; one just outside the outpost's
// south wall, as near the blast, is spared.
TEST(ShippedFight, MissionOneGrenadeHurtsBothAndTheWallShelters) {
    FightWorld w("levels/assault01.lvl");
    AI& a = w.npc("Rifleman1");
    AI& b = w.npc("Rifleman2");
    AI& sheltered = w.npc("Rifleman3");
    w.keepOnly({&a, &b, &sheltered});
    w.movePlayer({0, 0, -36});
    for (AI* ai : {&a, &b, &sheltered}) ai->DamageComponent->hitPoints = 1000;  // to read the blast off
    w.moveSoldier(a, {-8, 0, 3}, 90);
    w.moveSoldier(b, {-6, 0, 3}, 270);
    w.moveSoldier(sheltered, {-7, 0, -2}, 0);
    w.blast({-7, 0.1f, 3});
    EXPECT_LT(a.DamageComponent->hitPoints, 1000 - 100);
    EXPECT_LT(b.DamageComponent->hitPoints, 1000 - 100);
    EXPECT_FLOAT_EQ(sheltered.DamageComponent->hitPoints, 1000);
}

}  // namespace
}  // namespace fight
