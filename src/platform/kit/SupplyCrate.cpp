/*
 * Restocks the player's weapons when the crate is used, limited by a cooldown and an optional
 * count of uses. Use and the Usable callback both end in onUsed, which goes from the user to the
 * character to its PlayerWeapons and changes ammo in place.
 */
#include "platform/kit/SupplyCrate.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

namespace kit {

void SupplyCrate::reflect(engine::TypeBuilder<SupplyCrate>& t) {
    t.field("grenades", &SupplyCrate::grenades)
        .field("maxGrenades", &SupplyCrate::maxGrenades)
        .field("refillAmmo", &SupplyCrate::refillAmmo)
        .field("grantWeapons", &SupplyCrate::grantWeapons)
        .field("uses", &SupplyCrate::uses)
        .field("cooldown", &SupplyCrate::cooldown)
        .field("lastUseTime", &SupplyCrate::lastUseTime)
        .method("Use", &SupplyCrate::Use);
}

void SupplyCrate::Use() {
    if (PlayerCharacter* pc = PlayerCharacter::Instance.get()) onUsed(pc->gameObject());
}

void SupplyCrate::onUsed(engine::GameObject& user) {
    float now = float(runtime().time().time);
    if (uses == 0 || now < lastUseTime + cooldown) return;
    PlayerCharacter* pc = user.getComponentInParent<PlayerCharacter>();
    if (!pc) pc = user.getComponentInChildren<PlayerCharacter>();
    if (!pc || !pc->weaponObj) return;
    PlayerWeapons* pw = pc->weaponObj->getComponent<PlayerWeapons>();
    if (!pw) return;
    // Paid only once the weapons are found, so a failed attempt costs no use or cooldown. A
    // negative uses is not counted down.
    lastUseTime = now;
    if (uses > 0) --uses;
    for (int i = 0; i < pw->weaponCount(); ++i) {
        WeaponBehaviour* w = pw->weaponAt(i);
        if (!w) continue;
        if (w->kind == WeaponKind::Grenade) {
            // With grenades 3 and maxGrenades 9, a stock of 8 becomes 9, while 12 stays 12 because
            // the cap rises to what is already held.
            w->ammo = std::min(std::max(w->ammo, 0) + grenades, std::max(maxGrenades, w->ammo));
            continue;
        }
        // Granting comes first so that a weapon just handed out is filled too.
        if (grantWeapons) w->haveWeapon = true;
        if (refillAmmo && w->haveWeapon) w->ammo = std::max(w->ammo, w->maxAmmo);
    }
}

}  // namespace kit
