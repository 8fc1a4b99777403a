// Ammunition coming in during a fight, in the practice yard: a fallen soldier's magazine
// picked up by walking over it, and a supply crate restocking by walking up to it.
#include "YardFixture.h"
#include "platform/kit/AmmoDrops.h"
#include "platform/kit/AmmoPickup.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/SupplyCrate.h"

namespace {

class Ammo : public YardView {
protected:
    kit::WeaponBehaviour& gun() { return *weapons->CurrentWeaponBehaviour; }
    void walkTo(engine::Vec3 to) {
        fps->getComponent<kit::PlayerMover>()->MovePlayer(to, 0);
        frames(3);
    }
    void kill(engine::GameObject& soldier, engine::Vec3 blowDirection) {
        kit::DamageInfo shot;
        shot.amount = 1000;
        shot.direction = blowDirection;
        shot.attacker = kit::Attacker::Player;
        soldier.getComponent<kit::NPCDamage>()->takeDamage(shot);
        frames(1);
    }
};

TEST_F(Ammo, AFallenSoldiersMagazineIsPickedUpByWalkingOverIt) {
    auto* drops = kit::AmmoDrops::Instance.get();
    ASSERT_NE(drops, nullptr);
    engine::GameObject& soldier = at("Level/Rifleman1");
    soldier.setActive(true);
    soldier.transform().setPosition({6, 0, 10});
    frames(2);
    ASSERT_EQ(drops->onTheGround(), 0);
    kill(soldier, {0, 0, 1});  // shot from the player's side, falling away from it
    ASSERT_EQ(drops->onTheGround(), 1);
    kit::AmmoPickup* mag = nullptr;
    for (auto* p : at("AmmoDrops").getComponentsInChildren<kit::AmmoPickup>(true))
        if (p->gameObject().activeSelf()) mag = p;
    ASSERT_NE(mag, nullptr);
    const engine::Vec3 lies = mag->transform().position();
    EXPECT_NEAR(lies.x, 6, 0.1f);
    EXPECT_LT(lies.z, 10.0f) << "on the near side of the body";
    EXPECT_GT(lies.z, 8.5f);

    // Walking past, out of reach: nothing. Over it: one magazine into the reserve, "+30".
    const int clip = gun().bulletsPerClip, before = 20;
    gun().ammo = before;
    walkTo(lies + engine::Vec3(2.5f, 0, 0));
    EXPECT_EQ(gun().ammo, before);
    walkTo(lies + engine::Vec3(0.4f, 0, 0.3f));
    EXPECT_EQ(gun().ammo, before + clip);
    EXPECT_EQ(weapons->lastPickupRounds, clip);
    EXPECT_EQ(at("MobCanvas/Hud/AmmoPickup").getComponent<engine::Label>()->text, "+" + std::to_string(clip));
    EXPECT_GT(at("MobCanvas/Hud/AmmoPickup").getComponent<engine::Label>()->color.a, 0.5f);
    EXPECT_EQ(drops->onTheGround(), 0) << "taken, it goes back to the pool";
    seconds(2);
    EXPECT_EQ(at("MobCanvas/Hud/AmmoPickup").getComponent<engine::Label>()->color.a, 0.0f);

    // With every gun full, a magazine stays on the ground for later; a reserve never passes its most.
    ASSERT_TRUE(drops->Drop(lies));
    gun().ammo = gun().maxAmmo;
    walkTo(lies);
    EXPECT_EQ(drops->onTheGround(), 1);
    EXPECT_EQ(gun().ammo, gun().maxAmmo);
    gun().ammo = gun().maxAmmo - 5;
    frames(2);
    EXPECT_EQ(gun().ammo, gun().maxAmmo);
    EXPECT_EQ(weapons->lastPickupRounds, 5);
    EXPECT_EQ(drops->onTheGround(), 0);
}

TEST_F(Ammo, MoreDeathsThanThePoolHoldsLayTheOldestAgain) {
    auto* drops = kit::AmmoDrops::Instance.get();
    ASSERT_NE(drops, nullptr);
    for (int i = 0; i < drops->poolSize + 3; ++i) ASSERT_TRUE(drops->Drop({float(i), 0, 20}));
    EXPECT_EQ(drops->onTheGround(), drops->poolSize);
}

TEST_F(Ammo, ASupplyCrateRestocksEveryGunWhenWalkedUpToAndRunsOut) {
    engine::GameObject& crateObject = at("Level/SupplyCrate");
    auto* crate = crateObject.getComponent<kit::SupplyCrate>();
    // As the mission levels build theirs: reach, a few uses, a pause between, no grenades.
    crate->reach = 1.9f;
    crate->uses = 2;
    crate->cooldown = 5;
    crate->grenades = 0;
    crate->grantWeapons = false;
    const int grenades = weapons->grenadeWeapon()->ammo;
    kit::WeaponBehaviour* other = weapons->weaponAt(1);
    other->haveWeapon = true;
    gun().ammo = 0;
    other->ammo = 3;
    const engine::Vec3 c = crateObject.transform().position();
    walkTo(c + engine::Vec3(3, 0, 0));
    EXPECT_EQ(gun().ammo, 0) << "out of reach";
    walkTo(c + engine::Vec3(1.5f, 0, 0));
    EXPECT_EQ(gun().ammo, gun().maxAmmo);
    EXPECT_EQ(other->ammo, other->maxAmmo);
    EXPECT_EQ(weapons->lastPickupRounds, gun().maxAmmo);
    EXPECT_EQ(weapons->grenadeWeapon()->ammo, grenades);
    EXPECT_EQ(crate->uses, 1);
    // Standing by it full spends nothing; short again, it waits out its pause.
    seconds(6);
    EXPECT_EQ(crate->uses, 1);
    gun().ammo = 10;
    seconds(0.5);
    EXPECT_EQ(gun().ammo, gun().maxAmmo);
    EXPECT_EQ(crate->uses, 0);
    gun().ammo = 10;
    seconds(6);
    EXPECT_EQ(gun().ammo, 10) << "an empty crate";
}

}  // namespace
