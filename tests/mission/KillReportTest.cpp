// The game's kill report in the soldiers' damage component, with the real soldier templates.
#include "MissionFixture.h"
#include "platform/engine/Content.h"
#include "platform/kit/NPCDamage.h"

namespace {

class KillReport : public MissionScene {
protected:
    kit::NPCDamage& soldier(const char* name) {
        auto& o = rt->instantiate(*engine::ContentLoader::loadTemplate(std::string("templates/npc/") + name + ".json"));
        return *o.getComponent<kit::NPCDamage>();
    }
    static void hit(kit::NPCDamage& npc, float amount) {
        kit::DamageInfo blow;
        blow.amount = amount;
        blow.attacker = kit::Attacker::Player;
        npc.takeDamage(blow);
    }
};

TEST_F(KillReport, EveryDeathInAMissionCountsOnceWhicheverSide) {
    build();
    auto& enemy = soldier("Rifleman");
    auto& ally = soldier("Ally");
    rt->stepFrame();
    hit(enemy, 30);
    EXPECT_EQ(manager->Enemynum, 0);  // hurt, not dead
    hit(enemy, 500);
    EXPECT_EQ(manager->Enemynum, 1);
    hit(enemy, 500);  // a second hit on the dead reports nothing
    EXPECT_EQ(manager->Enemynum, 1);
    hit(ally, 500);  // the player's side counts too
    EXPECT_EQ(manager->Enemynum, 2);
}

TEST_F(KillReport, OutsideAMissionNothingIsCounted) {
    game->isAssault = false;
    game->isSniper = false;
    build();
    auto& enemy = soldier("Rifleman");
    rt->stepFrame();
    hit(enemy, 500);
    EXPECT_EQ(manager->Enemynum, 0);
}

// The latest manager to come up counts; one that goes takes nobody else's kills with it,
// and once the live one goes nothing is counted.
TEST_F(KillReport, TheLatestManagerCountsTheDeaths) {
    build();
    auto& enemy = soldier("Rifleman");
    auto& other = soldier("Rifleman");
    auto& last = soldier("Rifleman");
    rt->stepFrame();
    auto& second = rt->createObject("SecondManager");
    auto* next = second.addComponent<sortie::LevelManager>();
    hit(enemy, 500);
    EXPECT_EQ(next->Enemynum, 1);
    EXPECT_EQ(manager->Enemynum, 0);
    rt->destroy(manager->gameObject());
    rt->stepFrame();
    hit(other, 500);
    EXPECT_EQ(next->Enemynum, 2);
    rt->destroy(second);
    rt->stepFrame();
    hit(last, 500);  // no manager left: nothing to count, nothing to crash
    EXPECT_TRUE(last.dead());
}

}  // namespace
