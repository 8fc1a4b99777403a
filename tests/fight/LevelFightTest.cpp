// The fight on the layout levels are built with: every wall, crate, cover piece and soldier
// under one level root, as the builder makes them. Rounds, blasts and eyes must tell the
// bodies apart all the same.
#include "FightWorld.h"

#include "platform/kit/Layers.h"

namespace fight {
namespace {

// Flat ground, the player 10 m in front of a soldier facing it, and whatever stands between.
std::string range(const std::string& between, const std::string& shooter = "Rifleman",
                  const std::string& others = "") {
    return "size 60 60\nplayer 0 10 yaw=180\nnpc " + shooter + " 0 0 yaw=0 name=Shooter spawned=true\n" + between +
           "\n" + others + "\n";
}

TEST(LevelFight, ASoldiersRoundStopsAtTheFirstSolidInTheWay) {
    struct Case {
        const char* name;
        std::string between;
        bool hurt;
    } cases[] = {
        {"open ground", "", true},
        {"a wall", "wall -3 5 3 5 h=3", false},
        {"a big crate", "crate 0 5 s=2", false},
        {"high cover", "cover 0 5 3 0.6 high", false},
        {"a low wall below the line", "wall -3 5 3 5 h=0.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightWorld w(range(c.between));
        AI& ai = w.npc("Shooter");
        w.aimAtPlayer(ai);
        ai.CanSeeTarget();
        EXPECT_EQ(ai.sightBlocked, !c.hurt);
        w.aimAtPlayer(ai);
        const float hp = w.pc->hitPoints;
        ai.AttackComponent->Fire();
        EXPECT_EQ(ai.AttackComponent->shotsFired(), 1);
        if (c.hurt) {
            EXPECT_LT(w.pc->hitPoints, hp);
        } else {
            EXPECT_FLOAT_EQ(w.pc->hitPoints, hp);
        }
    }
}

// A level may nest anything under anything: a wall hung under the shooter is still a wall,
// and the shooter hung under a wall is still the one shooting.
TEST(LevelFight, NestingChangesNoBody) {
    for (bool wallUnderShooter : {true, false}) {
        SCOPED_TRACE(wallUnderShooter ? "the wall under the soldier" : "the soldier under the wall");
        FightWorld w(range("wall -3 5 3 5 h=3"));
        AI& ai = w.npc("Shooter");
        GameObject* wall = w.level->find("Geometry/wall2");
        ASSERT_NE(wall, nullptr);
        if (wallUnderShooter) wall->setParent(&ai.gameObject(), true);
        else ai.gameObject().setParent(wall, true);
        w.rt.system<PhysicsWorld>().syncTransforms();
        w.aimAtPlayer(ai);
        ai.CanSeeTarget();
        EXPECT_TRUE(ai.sightBlocked);
        w.aimAtPlayer(ai);
        const float hp = w.pc->hitPoints;
        ai.AttackComponent->Fire();
        EXPECT_FLOAT_EQ(w.pc->hitPoints, hp);
        EXPECT_FLOAT_EQ(ai.DamageComponent->hitPoints, 100) << "nor does it shoot itself";
        // With the wall gone the same soldier hits.
        wall->setActive(false);
        w.rt.stepFrame();
        w.aimAtPlayer(ai);
        w.run(0.5f);
        w.aimAtPlayer(ai);
        ai.AttackComponent->Fire();
        EXPECT_LT(w.pc->hitPoints, hp);
    }
}

TEST(LevelFight, AlliesAndEnemiesHurtEachOtherAndComradesSoak) {
    struct Case {
        const char* name;
        const char* shooter;     // template of the soldier at the origin
        const char* other;       // npc line of a second soldier, or ""
        bool atPlayer;           // the round goes at the player, else at the other soldier
        bool playerHurt, otherHurt;
    } cases[] = {
        {"an ally shoots an enemy", "Ally", "npc Rifleman 0 8 yaw=180 name=Other spawned=true", false, false, true},
        {"an enemy shoots an ally", "Rifleman", "npc Ally 0 8 yaw=180 name=Other spawned=true", false, false, true},
        {"a comrade in the line soaks it", "Rifleman", "npc Rifleman 0 5 yaw=0 name=Other spawned=true", true, false,
         false},
        {"an ally in the enemy's line soaks it and is hurt", "Rifleman", "npc Ally 0 5 yaw=0 name=Other spawned=true",
         true, false, true},
        {"our side never shoots the player", "Ally", "", true, false, false},
        {"the enemy does", "Rifleman", "", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FightWorld w(range("", c.shooter, c.other));
        AI& ai = w.npc("Shooter");
        AI* other = *c.other ? &w.npc("Other") : nullptr;
        if (c.atPlayer) w.aimAtPlayer(ai);
        else w.aimAt(ai, *other);
        const float hp = w.pc->hitPoints, ownHp = ai.DamageComponent->hitPoints;
        const float otherHp = other ? other->DamageComponent->hitPoints : 0;
        ai.AttackComponent->Fire();
        EXPECT_EQ(w.pc->hitPoints < hp, c.playerHurt);
        if (other) {
            EXPECT_EQ(other->DamageComponent->hitPoints < otherHp, c.otherHurt);
        }
        EXPECT_FLOAT_EQ(ai.DamageComponent->hitPoints, ownHp);
    }
}

// Two soldiers either side of the blast, one behind a wall and one in the open at the same
// distance, the player just in reach.
TEST(LevelFight, ABlastReachesEveryBodyNotBehindStaticCover) {
    FightWorld w(
        "size 60 60\nplayer 0 -3 yaw=0\n"
        "npc Rifleman -1 0 yaw=90 name=West spawned=true\nnpc Rifleman 1 0 yaw=270 name=East spawned=true\n"
        "wall 4 -3 4 3 h=3\nnpc Rifleman 5.5 0 yaw=270 name=Sheltered spawned=true\n"
        "npc Rifleman -5.5 0 yaw=90 name=Open spawned=true\n");
    for (AI* ai : w.soldiers()) ai->DamageComponent->hitPoints = 1000;  // to read the blast off
    w.pc->hitPoints = w.pc->maximumHitPoints;
    w.blast({0, 0.1f, 0});
    const float west = 1000 - w.npc("West").DamageComponent->hitPoints;
    const float east = 1000 - w.npc("East").DamageComponent->hitPoints;
    EXPECT_GT(west, 130) << "a metre off a 160 blast";
    EXPECT_NEAR(west, east, 1e-3f) << "both hurt alike";
    EXPECT_FLOAT_EQ(w.npc("Sheltered").DamageComponent->hitPoints, 1000) << "the wall takes it";
    EXPECT_GT(1000 - w.npc("Open").DamageComponent->hitPoints, 10) << "the same distance in the open";
    EXPECT_LT(w.pc->hitPoints, w.pc->maximumHitPoints);
}

TEST(LevelFight, ATriggerVolumeIsOnItsLayerAndHidesNobody) {
    for (float z : {10.0f, 18.0f}) {
        SCOPED_TRACE(z == 10 ? "the player inside the volume" : "the player beyond it");
        FightWorld w("size 60 60\nplayer 0 " + std::to_string(z) +
                     " yaw=180\nnpc Rifleman 0 0 yaw=0 name=Shooter spawned=true\ntrigger Gate 0 10 20 6\n");
        GameObject* gate = w.level->find("Triggers/Gate");
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->layer(), kit::layers::kTrigger);
        AI& ai = w.npc("Shooter");
        w.aimAtPlayer(ai);
        ai.CanSeeTarget();
        EXPECT_TRUE(ai.targetVisible);
        const float hp = w.pc->hitPoints;
        w.aimAtPlayer(ai);
        ai.AttackComponent->Fire();
        EXPECT_LT(w.pc->hitPoints, hp);
        // Nor does one a scene left on the level layer: the eyes pass over triggers.
        gate->setLayer(kit::layers::kDefault);
        w.rt.system<PhysicsWorld>().syncTransforms();
        w.aimAtPlayer(ai);
        ai.CanSeeTarget();
        EXPECT_TRUE(ai.targetVisible);
    }
}

}  // namespace
}  // namespace fight
