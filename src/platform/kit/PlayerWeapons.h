#pragma once
// The player's weapons: the weapon order (a position per catalogue weapon number, the
// grenade at its own slot), selection and switching, and the off-hand grenade throw.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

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
