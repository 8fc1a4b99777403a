/*
 * Restocks the player's weapons, either on use or when the player comes within reach. Both ways
 * end in onUsed, which checks the cooldown and the remaining uses, then goes through the weapon
 * order. onFrame adds stricter conditions of its own before it calls onUsed, so that merely
 * standing near does not use up the crate.
 */
#include "platform/kit/SupplyCrate.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

namespace kit {

void SupplyCrate::reflect(engine::TypeBuilder<SupplyCrate>& t) {
    t.ENGINE_FIELD(SupplyCrate, grenades)
        .ENGINE_FIELD(SupplyCrate, maxGrenades)
        .ENGINE_FIELD(SupplyCrate, refillAmmo)
        .ENGINE_FIELD(SupplyCrate, grantWeapons)
        .ENGINE_FIELD(SupplyCrate, uses)
        .ENGINE_FIELD(SupplyCrate, cooldown)
        .ENGINE_FIELD(SupplyCrate, lastUseTime)
        .ENGINE_FIELD(SupplyCrate, reach)
        .method("Use", &SupplyCrate::Use);
}

void SupplyCrate::Use() {
    if (PlayerCharacter* pc = PlayerCharacter::Instance.get()) onUsed(pc->gameObject());
}

void SupplyCrate::onUsed(engine::GameObject& user) {
    float now = float(runtime().time().time);
    if (uses == 0 || now < lastUseTime + cooldown) return;
    // The user may sit below or above the object that holds PlayerCharacter, so both directions
    // are searched.
    PlayerCharacter* pc = user.getComponentInParent<PlayerCharacter>();
    if (!pc) pc = user.getComponentInChildren<PlayerCharacter>();
    if (!pc || !pc->weaponObj) return;
    PlayerWeapons* pw = pc->weaponObj->getComponent<PlayerWeapons>();
    if (!pw) return;
    // The use is spent only once the weapons are found. A negative count is never lowered, so it
    // lasts for good.
    lastUseTime = now;
    if (uses > 0) --uses;
    for (int i = 0; i < pw->weaponCount(); ++i) {
        WeaponBehaviour* w = pw->weaponAt(i);
        if (!w) continue;
        if (w->kind == WeaponKind::Grenade) {
            // Tops up without ever taking grenades away: with 3 added and a limit of 9, 8 becomes
            // 9, while 12 stays 12. A negative count is treated as 0.
            if (grenades > 0) w->ammo = std::min(std::max(w->ammo, 0) + grenades, std::max(maxGrenades, w->ammo));
            continue;
        }
        if (grantWeapons) w->haveWeapon = true;
    }
    // Comes after the loop so that guns granted there already count as carried when the reserves
    // are filled.
    if (refillAmmo) pw->RefillAmmo();
}

void SupplyCrate::onFrame() {
    if (reach <= 0 || uses == 0) return;
    PlayerCharacter* pc = PlayerCharacter::Instance.get();
    if (!pc || pc->dead || float(runtime().time().time) < lastUseTime + cooldown) return;
    const engine::Vec3 d = pc->transform().position() - transform().position();
    // Reach is measured on the ground plane, with height limited separately to 2.5, so a player
    // well above or below does not trigger the crate.
    if (d.x * d.x + d.z * d.z > reach * reach || std::abs(d.y) > 2.5f) return;
    // Walking up to a crate with nothing to take spends none of it.
    PlayerWeapons* pw = pc->weaponObj ? pc->weaponObj->getComponent<PlayerWeapons>() : nullptr;
    // Only a carried gun below its maximum counts as short; missing grenades alone do not set off
    // the walk-up restock.
    bool short_ = false;
    for (int i = 0; pw && i < pw->weaponCount() && !short_; ++i)
        if (WeaponBehaviour* w = pw->weaponAt(i)) short_ = w->kind == WeaponKind::Gun && w->haveWeapon && w->ammo < w->maxAmmo;
    if (short_) onUsed(pc->gameObject());
}

}  // namespace kit
