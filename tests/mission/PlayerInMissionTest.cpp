// The mission manager with the kit's player: defeat, health packs, the grenade stock, the
// owned weapons and the sniper rifle.
#include "MissionFixture.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

using sortie::GlobalValue;
using sortie::LevelManager;

namespace {

// Runs the mission scene with the real player template in place of the bare object, so that hit
// points, weapons and ammunition can be checked. The accessors look the player up on each call and
// are used only after the scene's first frame.
class PlayerMission : public MissionScene {
protected:
    void SetUp() override {
        MissionScene::SetUp();
        // Takes effect in make(), so it can be set after the base has finished.
        withPlayer = true;
    }
    kit::PlayerCharacter& pc() { return *kit::PlayerCharacter::Instance; }
    kit::PlayerWeapons& weapons() { return *player->getComponentInChildren<kit::PlayerWeapons>(true); }
    bool carried(int i) { return weapons().weaponAt(i)->haveWeapon; }
    static std::string weaponKey(int n) { return GlobalValue::compositeKey(GlobalValue::unlockAssaultweapon, n); }
};

// Either ladder: a fallen player loses two seconds later, with the same results.
TEST_F(PlayerMission, FallingBelowOneHitPointLosesTwoSecondsLater) {
    for (bool sniper : {false, true}) {
        SCOPED_TRACE(sniper ? "sniper mission" : "assault mission");
        reset();
        game->isAssault = !sniper;
        game->isSniper = sniper;
        GlobalValue::Assaultmission(2);
        GlobalValue::Snipermission(2);
        build();
        engine::Ref<engine::GameObject> level = (sniper ? manager->SniperLevels : manager->Levels)[2];
        ASSERT_TRUE(level->activeSelf());
        pc().hitPoints = 0.5f;
        rt->stepFrame();
        EXPECT_TRUE(manager->lost());
        EXPECT_EQ(pc().hitPoints, 100);  // the check does not fire again
        EXPECT_FALSE(level->activeSelf());
        rt->stepSeconds(LevelManager::kLossDelay - 0.1);
        EXPECT_FALSE(results->activeSelf());
        kills(kNeeded);  // the soldiers left in the dark do not turn it into a win
        rt->stepSeconds(0.2);
        ASSERT_TRUE(results->activeSelf());
        EXPECT_TRUE(game->IsLoss);
        EXPECT_FALSE(game->isWin);
        EXPECT_EQ(text(finish->MissionDetail), sortie::GameFinish::kLost);
        EXPECT_FALSE(pc().gameObject().activeSelf());
        rt->stepSeconds(LevelManager::kWinDelay + 2);
        EXPECT_EQ(GlobalValue::TotalHealth(), 0);
        EXPECT_EQ(sniper ? GlobalValue::Snipermission() : GlobalValue::Assaultmission(), 2) << "no step up the ladder";
    }
}

// Half a second after the last kill: a loss decided then would land before the win's results.
TEST_F(PlayerMission, AWinOnItsWayIsNotLostByADeathAfterIt) {
    build();
    kills(kNeeded);
    rt->stepSeconds(0.5);
    pc().hitPoints = 0;
    rt->stepSeconds(LevelManager::kWinDelay + LevelManager::kUnlockDelay);
    EXPECT_TRUE(manager->won());
    EXPECT_TRUE(game->isWin);
    EXPECT_FALSE(game->IsLoss);
    EXPECT_EQ(text(finish->MissionDetail), sortie::GameFinish::kWon);
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);
    EXPECT_TRUE(pc().gameObject().activeSelf());
}

TEST_F(PlayerMission, AFallenPlayerSpendsNoHealthPack) {
    for (bool sniper : {false, true}) {
        SCOPED_TRACE(sniper ? "sniper mission" : "assault mission");
        reset();
        game->isAssault = !sniper;
        game->isSniper = sniper;
        GlobalValue::TotalHealth(3);
        build();
        pc().ApplyDamage(pc().hitPoints + 5);
        ASSERT_TRUE(pc().dead);
        for (int press = 0; press < 3; ++press) {
            manager->HealthIncrease();
            rt->stepFrame();
        }
        EXPECT_EQ(GlobalValue::TotalHealth(), 3);
    }
}

TEST_F(PlayerMission, TheHealthPackButtonHealsAndSpendsOnePack) {
    GlobalValue::TotalHealth(1);
    build();
    pc().hitPoints = 40;
    manager->HealthIncrease();
    EXPECT_FLOAT_EQ(pc().hitPoints, 58) << "a pack gives 18 hit points";
    EXPECT_EQ(GlobalValue::TotalHealth(), 0);
    rt->stepFrame();
    EXPECT_EQ(text(manager->TotalHealth), "0");
    manager->HealthIncrease();  // none left
    EXPECT_EQ(GlobalValue::TotalHealth(), 0);
}

TEST_F(PlayerMission, TheGrenadeSlotHoldsTheStoredGrenades) {
    GlobalValue::TotalGernades(5);
    build();
    EXPECT_EQ(weapons().weaponAt(LevelManager::kGrenadeSlot)->ammo, 5);
    EXPECT_EQ(text(manager->TotalGrenade), "5");
}

TEST_F(PlayerMission, OwnedWeaponsAreCarriedFromTheirUnlockKeys) {
    engine::Prefs::active().setInt(weaponKey(2), 1);
    engine::Prefs::active().setInt(weaponKey(3), 2);  // only 1 grants
    engine::Prefs::active().setInt(weaponKey(40), 1);  // past the weapon order: passed over
    // The same number is checked as an assault weapon below, so mixing up the two key families
    // would show.
    engine::Prefs::active().setInt(GlobalValue::compositeKey(GlobalValue::unlockSniperweapon, 4), 1);
    build();
    rt->stepFrame();
    EXPECT_TRUE(carried(0));  // the first weapon comes carried
    EXPECT_FALSE(carried(1));
    EXPECT_TRUE(carried(2));
    EXPECT_FALSE(carried(3));
    EXPECT_FALSE(carried(4));  // the sniper key is not an assault weapon
}

TEST_F(PlayerMission, ASniperMissionStartsWithTheChosenRifle) {
    game->isAssault = false;
    game->isSniper = true;
    engine::Prefs::active().setInt(GlobalValue::compositeKey(GlobalValue::unlockSniperweapon, 1), 1);
    engine::Prefs::active().setInt(weaponKey(2), 1);  // assault ownership does not count here
    // Picks the second rifle of the list below by its index, not by its name.
    GlobalValue::SniperPlayerWeapon(1);
    // The rifle list has to be filled before the first frame runs, so build() would be too early.
    make();
    for (const char* name : {"longshot_700", "hawkeye_sr", "nightfall_50"}) {
        // What the gameplay scene keeps for the sniper ladder: rifles by weapon number.
        auto& rifle = rt->createObject(name);
        auto* w = rifle.addComponent<kit::WeaponBehaviour>();
        w->weaponName = name;
        w->semiAuto = true;
        // True only for the first rifle, because the list is still empty when this is evaluated.
        // Rifle 1 must therefore be granted by its sniper key, and rifle 2 must stay uncarried
        // despite the assault key of the same number.
        w->haveWeapon = manager->SniperWeapons.empty();
        manager->SniperWeapons.push_back(&rifle);
    }
    rt->stepFrame();
    rt->stepFrame();
    ASSERT_TRUE(weapons().CurrentWeaponBehaviour);
    EXPECT_EQ(weapons().CurrentWeaponBehaviour->weaponName, "hawkeye_sr");
    EXPECT_TRUE(carried(0));
    EXPECT_TRUE(carried(1));
    EXPECT_FALSE(carried(2));
}

}  // namespace
