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

}  // namespace
