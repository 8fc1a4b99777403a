// The game's hooks in the player and weapons: health packs, grenade stock, the starting
// weapon, the weapon rig, automatic fire and the look sensitivity.
#include <cmath>

#include "KitFixture.h"
#include "core/GlobalValue.h"
#include "menu/Setting.h"
#include "mission/LevelManager.h"
#include "mission/PlayerHooks.h"
#include "platform/kit/IronSights.h"
#include "platform/kit/PracticeTarget.h"

using sortie::GlobalValue;

TEST_F(KitScene, HealthPackHealsBelowTheCapAndSpendsOnePack) {
    struct Case {
        int packs;
        float hp;
        float wantHp;
        int wantPacks;
    } cases[] = {
        {1, 50, 50 + 8 + 10, 0},  // one pack below the cap: rate + 10, none left
        {3, 95, 100, 2},          // heals up to the maximum, never past it
        {2, 100, 100, 2},         // at the cap: nothing spent
        {0, 40, 40, 0},           // no packs: nothing happens
        {-3, 40, 40, -3},         // a damaged negative stock spends nothing
    };
    ground();
    player();
    frames(2);
    for (const auto& c : cases) {
        GlobalValue::TotalHealth(c.packs);
        pc->hitPoints = c.hp;
        pc->lastHitTime = float(rt->time().time);  // no regeneration in between
        pc->UseHealthPack();
        EXPECT_FLOAT_EQ(pc->hitPoints, c.wantHp) << c.packs << " packs at " << c.hp;
        EXPECT_EQ(GlobalValue::TotalHealth(), c.wantPacks) << c.packs << " packs at " << c.hp;
    }
}

TEST_F(KitScene, AGrenadeThrowSpendsExactlyOneStoredGrenadeAndNeverGoesBelowZero) {
    ground();
    player();
    frames(2);
    kit::WeaponBehaviour* g = weapons->grenadeWeapon();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(weapons->grenadeSlot, 16);

    g->ammo = 2;
    GlobalValue::TotalGernades(2);
    ASSERT_TRUE(weapons->ThrowGrenade());
    EXPECT_EQ(GlobalValue::TotalGernades(), 1);
    EXPECT_EQ(g->ammo, 1);
    EXPECT_FALSE(weapons->ThrowGrenade()) << "one throw at a time";
    seconds(1.0);
    EXPECT_FALSE(weapons->offhandThrowActive);

    // The store already says 0 while the weapon still holds one: the throw happens, the store stays at 0.
    GlobalValue::TotalGernades(0);
    ASSERT_TRUE(weapons->ThrowGrenade());
    EXPECT_EQ(GlobalValue::TotalGernades(), 0);
    EXPECT_EQ(g->ammo, 0);
    seconds(1.0);

    // Nothing loaded: no throw, nothing stored.
    GlobalValue::TotalGernades(5);
    EXPECT_FALSE(weapons->ThrowGrenade());
    in().setAction("grenade", true);
    frames(2);
    in().setAction("grenade", false);
    frames(2);
    EXPECT_FALSE(weapons->offhandThrowActive);
    EXPECT_EQ(GlobalValue::TotalGernades(), 5);
}

TEST_F(KitScene, StartingWeaponFollowsTheModeAndABadStoredIndexFallsBackToEntryZero) {
    struct Case {
        bool assault, sniper;
        int assaultWeapon, sniperWeapon;
        int want;
        bool warns;
    } cases[] = {
        {true, false, 2, 4, 2, false},   // assault mission: the equipped assault weapon
        {false, true, 2, 4, 4, false},   // sniper mission: the sniper weapon
        {true, true, 3, 1, 3, false},    // isAssault left set: not a sniper mission
        {false, false, 5, 1, 5, false},  // match (no flags): the assault weapon
        {true, false, 40, 0, 0, true},   // outside the weapon order
        {true, false, -1, 0, 0, true},
        {true, false, 9, 0, 0, true},    // inside the order but an empty slot
        {true, false, 16, 0, 0, true},   // the grenade slot is not a weapon to hold
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        GlobalValue::AssaultPlayerWeapon(c.assaultWeapon);
        GlobalValue::SniperPlayerWeapon(c.sniperWeapon);
        gameManager(c.assault, c.sniper);
        ground();
        player();
        frames(2);
        EXPECT_EQ(weapons->currentWeapon, c.want) << c.assaultWeapon << "/" << c.sniperWeapon;
        ASSERT_TRUE(weapons->CurrentWeaponBehaviour);
        EXPECT_EQ(weapons->CurrentWeaponBehaviour.get(), weapons->weaponAt(c.want));
        EXPECT_EQ(logged("is not a weapon of the player's weapon order"), c.warns ? 1 : 0) << c.assaultWeapon;
        // Only the weapon in hand is out.
        for (int i = 0; i < weapons->weaponCount(); ++i) {
            if (auto& o = weapons->weaponOrder[size_t(i)]) {
                EXPECT_EQ(o->activeSelf(), i == c.want) << i;
            }
        }
    }
}

TEST_F(KitScene, WeaponRigFollowsTheCameraAfterEveryUpdate) {
    ground();
    player();
    frames(2);
    in().setAxis("moveY", 1);
    in().setAxis("lookX", 3);
    for (int i = 0; i < 40; ++i) {
        frames(1);
        EXPECT_NEAR(glm::length(weapons->transform().position() - camera().position()), 0.0f, 1e-4f) << i;
    }
    EXPECT_GT(camera().position().z, 0.5f);
    // Turning that hard rolls the horizon into the turn; standing still it settles.
    auto* sights = fps->getComponent<kit::IronSights>();
    EXPECT_GT(sights->side, 0.5f);
    in().setAxis("lookX", 0);
    seconds(1);
    EXPECT_NEAR(sights->side, 0, 0.01f);
}

TEST_F(KitScene, AutomaticFireShootsOnlyAtAnEnemyWithinTheWeaponsEffectiveRange) {
    struct Case {
        int layer;
        bool autoFire;
        float distance;
        bool fires;
        bool dead = false;
    } cases[] = {
        {kit::layers::kEnemy, true, 8, true},
        {kit::layers::kEnemy, true, 8, false, true},  // shot down, still on the layer
        {kit::layers::kEnemy, false, 8, false},     // the setting is off
        {kit::layers::kDefault, true, 8, false},    // a wall
        {kit::layers::kAlly, true, 8, false},       // a friend
        {kit::layers::kEnemy, true, 200, false},    // beyond the weapon's range
        // The shipped rifle reaches 120 m but its spread lands on a body only to about 37 m.
        {kit::layers::kEnemy, true, 33, true},
        {kit::layers::kEnemy, true, 45, false},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        ground();
        auto* setting = rt->createObject("Settings").addComponent<sortie::Setting>();
        player();
        auto& target = box("Target", {0, 1.5f, c.distance}, {2, 3, 0.3f}, c.layer);
        auto* plate = target.gameObject().addComponent<kit::PracticeTarget>();
        plate->down = c.dead;
        plate->resetTime = 1000;
        frames(3);
        setting->isAutoFire = c.autoFire;
        auto* gun = weapons->CurrentWeaponBehaviour.get();
        ASSERT_NE(gun, nullptr);
        seconds(gun->readyTime + 0.5);
        EXPECT_EQ(gun->shotsFired > 0, c.fires) << "layer " << c.layer << " at " << c.distance;
    }
}

TEST_F(KitScene, StoredSensitivityScalesTheLook) {
    struct Case {
        bool stored;
        float value;
        float wantScale;
    } cases[] = {{false, 0, 1}, {true, 2, 2}, {true, 0.5f, 0.5f}, {true, 0, 1}, {true, NAN, 1}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        if (c.stored) GlobalValue::Sensitivityvalue(c.value);
        ground();
        player();
        frames(2);
        float before = look->yaw;
        in().setAxis("lookX", 1);  // one frame of mouse movement
        frames(1);
        in().setAxis("lookX", 0);
        frames(1);
        float turned = look->yaw - before;
        EXPECT_NEAR(turned, look->mouseDegrees * c.wantScale, 1e-3f) << c.stored << " " << c.value;
        EXPECT_FLOAT_EQ(look->sensitivity, c.wantScale);
    }
    // Touch drags and the pad take the same sensitivity.
    GlobalValue::Sensitivityvalue(2);
    frames(1);
    float before = look->yaw;
    input->addTouchLook(10, 0);
    frames(1);
    EXPECT_NEAR(look->yaw - before, 10 * look->touchDegrees * 2, 1e-3f);
    // A pad's stick held over: a rate, the same every second whatever the frame rate.
    in().padAxis(engine::PadAxis::RightX, 1);
    frames(1);
    before = look->yaw;
    frames(30);
    in().padAxis(engine::PadAxis::RightX, 0);
    EXPECT_NEAR(engine::math::deltaAngle(before, look->yaw), look->padDegreesPerSecond * 2 * 0.5f, 0.5f);
}

TEST_F(KitScene, SniperAndMatchPlayersHoldTheirCataloguesAndGrenadeSlots) {
    struct Case {
        const char* file;
        bool assault, sniper;
        int want;
        int grenadeSlot;
        const char* weapon;
    } cases[] = {
        {"templates/player/PlayerSniper.json", false, true, 2, 16, "Nightfall .50"},
        {"templates/player/PlayerMatch.json", false, false, 1, 32, "Falcon SMG"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        GlobalValue::AssaultPlayerWeapon(1);
        GlobalValue::SniperPlayerWeapon(2);
        GlobalValue::TotalGernades(1);
        gameManager(c.assault, c.sniper);
        ground();
        player(true, {0, 0.02f, 0}, c.file);
        frames(2);
        EXPECT_EQ(weapons->currentWeapon, c.want) << c.file;
        EXPECT_EQ(weapons->CurrentWeaponBehaviour->weaponName, c.weapon) << c.file;
        EXPECT_EQ(weapons->grenadeSlot, c.grenadeSlot);
        ASSERT_NE(weapons->grenadeWeapon(), nullptr) << c.file;
        weapons->grenadeWeapon()->ammo = 1;
        EXPECT_TRUE(weapons->ThrowGrenade()) << c.file;
        EXPECT_EQ(GlobalValue::TotalGernades(), 0);
    }
}

TEST_F(KitScene, AScopedRifleInTheSightsShowsTheScopeInsteadOfTheModel) {
    GlobalValue::SniperPlayerWeapon(0);
    gameManager(false, true);
    ground();
    player(true, {0, 0.02f, 0}, "templates/player/PlayerSniper.json");
    frames(2);
    auto* rifle = weapons->CurrentWeaponBehaviour.get();
    ASSERT_TRUE(rifle->scoped);
    EXPECT_TRUE(rifle->semiAuto);
    seconds(rifle->readyTime + 0.1);
    in().setAction("aim", true);
    seconds(0.5);
    EXPECT_TRUE(pc->zoomed);
    EXPECT_TRUE(rifle->lookingThroughScope());
    EXPECT_NEAR(engine::Camera::main()->fieldOfView, rifle->zoomFov, 0.5f);
    EXPECT_EQ(rifle->viewModel->transform().localScale(), engine::Vec3(0));
    in().setAction("aim", false);
    seconds(0.5);
    EXPECT_FALSE(rifle->lookingThroughScope());
    EXPECT_GT(rifle->viewModel->transform().localScale().x, 0.1f);
    // One shot per press.
    in().setAction("fire", true);
    seconds(1);
    EXPECT_EQ(rifle->shotsFired, 1);
}

TEST_F(KitScene, TheLiveManagerDecidesThePlayNotTheModeFlags) {
    using Play = sortie::PlayerHooks::Play;
    // Flags left from an earlier mission, and no manager in this scene: nothing to report to.
    gameManager(true, false);
    EXPECT_EQ(sortie::PlayerHooks::livePlay(), Play::None);
    // Neither flag set (the picker never ran) but a mission manager is here: a mission.
    TearDown();
    SetUp();
    gameManager(false, false);
    auto& manager = rt->createObject("LevelManager");
    manager.setActive(false);  // its own set-up is not under test here
    manager.addComponent<sortie::LevelManager>();
    manager.setActive(true);
    EXPECT_EQ(sortie::PlayerHooks::livePlay(), Play::Mission);
    rt->destroy(manager);
    frames(1);
    EXPECT_EQ(sortie::PlayerHooks::livePlay(), Play::None) << "a manager that is gone no longer counts";
}
