// Fair fire: a far gun gives itself away before it hurts, and the player's own side never
// shoots the player.
#include <vector>

#include "npc/NpcWorld.h"

namespace npctest {
namespace {

// A marksman's rifle with no spread of its own, 20 m from the player in the open.
kit::NPCAttack& marksman(NpcWorld& w, int warningShots) {
    w.pc->invulnerable = false;
    w.movePlayer({0, 0, 20});
    AI& ai = w.still({0, 0, 0}, 0, [&](AI& a) {
        auto* g = a.getComponent<kit::NPCAttack>();
        g->damage = 10;
        g->spread = 0;
        g->fireRate = 0.1f;
        g->burstCount = 1;
        g->randomBurstExtra = 0;
        g->warningShots = warningShots;
        g->warnAfter = 6;
    });
    ai.targetPlayerBody();
    ai.lastVisibleTargetPosition = ai.target->position() + Vec3(0, 0.9f, 0);
    return *ai.AttackComponent;
}

// How far the last round passed from where the gun was pointed, at the target's distance.
float missBy(const kit::NPCAttack& gun, Vec3 aimed) {
    Vec3 dir = glm::normalize(gun.lastShotTo() - gun.lastShotFrom());
    Vec3 to = aimed - gun.lastShotFrom();
    return glm::length(to - dir * glm::dot(to, dir));
}

TEST(FairFire, TheFirstRoundsAtAFreshTargetGoWideAndTheRestLand) {
    struct Case {
        const char* what;
        int warningShots;
        std::vector<bool> hits;  // one round every half second
    } cases[] = {
        {"no warning", 0, {true, true, true}},
        {"one warning round", 1, {false, true, true}},
        {"two warning rounds", 2, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NpcWorld w;
        kit::NPCAttack& gun = marksman(w, c.warningShots);
        const Vec3 aimed = gun.getComponent<AI>()->lastVisibleTargetPosition;
        for (size_t i = 0; i < c.hits.size(); ++i) {
            const float before = w.pc->hitPoints;
            const int fired = gun.shotsFired();
            gun.Fire();
            ASSERT_EQ(gun.shotsFired(), fired + 1) << "round " << i;
            EXPECT_EQ(w.pc->hitPoints < before, c.hits[i]) << "round " << i;
            // A warning is a near miss the player hears and sees strike, not a round into the sky.
            if (!c.hits[i]) {
                EXPECT_NEAR(missBy(gun, aimed), gun.warnMiss, 0.25f) << "round " << i;
            }
            w.run(0.5);
        }
    }
}

TEST(FairFire, AQuietSpellArmsTheWarningAgain) {
    NpcWorld w;
    kit::NPCAttack& gun = marksman(w, 1);
    gun.Fire();  // the warning
    w.run(0.5);
    float before = w.pc->hitPoints;
    gun.Fire();
    EXPECT_LT(w.pc->hitPoints, before) << "the second round lands";
    w.run(3);  // shorter than warnAfter: still the same engagement
    before = w.pc->hitPoints;
    gun.Fire();
    EXPECT_LT(w.pc->hitPoints, before) << "a short pause gives no new warning";
    w.run(7);  // longer than warnAfter
    before = w.pc->hitPoints;
    gun.Fire();
    EXPECT_EQ(w.pc->hitPoints, before) << "after a long quiet the first round warns again";
}

TEST(FairFire, ThePlayersSideNeverHitsThePlayerInTheWay) {
    struct Case {
        const char* what;
        int faction, layer;
        bool playerHurt;
    } cases[] = {
        {"an ally behind the player", 1, 20, false},
        {"an enemy behind the player", 2, 13, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NpcWorld w;
        w.pc->invulnerable = false;
        w.movePlayer({0, 0, 10});
        // The shooter's mark stands beyond the player, on the same line.
        AI& mark = w.still({0, 0, 20}, 180, [&](AI& a) { a.factionNum = c.faction == 1 ? 2 : 1; });
        AI& shooter = w.soldier({0, 0, 0}, 0, [&](AI& a) {
            a.spawned = true;
            a.factionNum = c.faction;
            auto* g = a.getComponent<kit::NPCAttack>();
            g->spread = 0;
            g->burstCount = 1;
            g->randomBurstExtra = 0;
        }, c.layer, "Shooter");
        w.run(0.5);
        shooter.target = Ref<Transform>(mark.transform());
        shooter.TargetAIComponent = Ref<kit::NPCRecord>(&mark);
        shooter.lastVisibleTargetPosition = mark.transform().position() + Vec3(0, 0.9f, 0);
        const float markBefore = mark.DamageComponent->hitPoints;
        shooter.AttackComponent->Fire();
        EXPECT_EQ(shooter.AttackComponent->shotsFired(), 1);
        EXPECT_EQ(w.pc->hitPoints < 100, c.playerHurt);
        // Either way the player's body stops the round: the mark beyond is not hit.
        EXPECT_EQ(mark.DamageComponent->hitPoints, markBefore);
    }
}

}  // namespace
}  // namespace npctest
