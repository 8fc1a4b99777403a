#pragma once
// The player's weapons: the weapon order (a position per catalogue weapon number, the
// grenade at its own slot), selection and switching, and the off-hand grenade throw.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioClip.h"

namespace engine {
class Collider;
}

namespace kit {

class WeaponBehaviour;
class Grenade;
class PlayerInput;
class PlayerCharacter;

class PlayerWeapons : public engine::Component {
    ENGINE_TYPE(PlayerWeapons)
    static void reflect(engine::TypeBuilder<PlayerWeapons>& t);

    std::vector<engine::Ref<engine::GameObject>> weaponOrder;
    int grenadeSlot = 16;    // 16 in missions, 32 in the match
    int currentWeapon = 0;   // position in the weapon order
    engine::Ref<WeaponBehaviour> CurrentWeaponBehaviour;
    engine::Ref<engine::GameObject> playerObj;
    float switchTime = -10;  // when the last switch began
    float switchDuration = 0.35f;  // lowering the old weapon
    bool switching = false;
    bool offhandThrowActive = false;
    float offhandThrowStart = -10;
    int pendingWeapon = -1;

    // Ammunition picked up (a fallen soldier's magazine, a supply crate): its sound, and what
    // the HUD shows by the ammunition count ("+30").
    engine::AudioClipRef pickupSound;
    int lastPickupRounds = 0;
    float lastPickupTime = -10;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onLateFrame() override;

    // Switches to the weapon at `position` (carried ones only); false when it cannot.
    bool SelectWeapon(int position);
    void NextWeapon();
    void PrevWeapon();
    // Starts an off-hand grenade throw when the grenade slot holds at least one grenade.
    bool ThrowGrenade();
    // A magazine's worth of rounds (`rounds`, or 0 for one magazine of the gun it goes to)
    // into the reserve of the gun in hand, else of the first carried gun with room; never past
    // a gun's most. Returns the rounds taken: 0 when every gun is full.
    int TakeAmmo(int rounds);
    // Every carried gun's reserve to its most; returns the rounds the gun in hand gained.
    int RefillAmmo();
    // Tells the HUD and the ear about rounds that came in.
    void ammoArrived(int rounds);

    WeaponBehaviour* weaponAt(int position) const;
    WeaponBehaviour* grenadeWeapon() const { return weaponAt(grenadeSlot); }
    int weaponCount() const { return int(weaponOrder.size()); }
    // Shows only the current weapon's object (used by selection and the set-up).
    void showOnly(int position);

    // Grenades are built ahead and kept switched off: a throw takes one (or builds one more
    // when all are out), and each comes back after its blast.
    static constexpr int kGrenadesAhead = 2;
    void putBack(Grenade& grenade);
    int grenadesInHand() const { return int(grenades_.size()); }

private:
    void cycle(int step);
    void finishThrow();
    engine::GameObject* buildGrenade(const WeaponBehaviour& from);
    engine::GameObject* takeGrenade(const WeaponBehaviour& from);
    engine::Ref<PlayerInput> input_;
    engine::Ref<PlayerCharacter> player_;
    bool grenadeReleased_ = false;
    engine::Ref<engine::GameObject> grenadeHolder_;
    std::vector<engine::Ref<Grenade>> grenades_;
    int grenadesBuilt_ = 0;
    std::vector<engine::Collider*> thrownColliders_;
};

}  // namespace kit
