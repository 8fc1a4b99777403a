/*
 * Marks the weapons the player owns as available on the player object in the current scene.
 * UpdateData chooses the assault or sniper ownership keys from the kind of play, finds the player
 * through the live match or level manager, and walks the weapon order by position. It only ever
 * sets haveWeapon to true, so weapons without an ownership record keep the state they had.
 */
#include "store/unlockWeapon.h"

#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "mission/LevelManager.h"
#include "mission/MatchManager.h"
#include "mission/PlayerHooks.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

namespace sortie {

engine::Ref<unlockWeapon> unlockWeapon::Instance;

void unlockWeapon::reflect(engine::TypeBuilder<unlockWeapon>& t) { t.method("UpdateData", &unlockWeapon::UpdateData); }

void unlockWeapon::onCreated() { Instance = this; }

// Clears the shared reference only if it still points here, so a newer instance is not lost when
// an older one goes.
void unlockWeapon::onDestroyed() {
    if (Instance.get() == this) Instance.reset();
}

// Only a stored value of exactly 1 counts as owned.
bool unlockWeapon::owned(const std::string& prefix, int number) {
    return engine::Prefs::active().getInt(GlobalValue::compositeKey(prefix, number)) == 1;
}

void unlockWeapon::UpdateData() {
    // The bot match plays with the assault weapons the player owns.
    const bool match = PlayerHooks::livePlay() == PlayerHooks::Play::Match;
    // A match takes precedence, so it uses the assault keys even when sniperMission would say yes.
    const bool sniper = !match && PlayerHooks::sniperMission();
    const std::string& prefix = sniper ? GlobalValue::unlockSniperweapon : GlobalValue::unlockAssaultweapon;
    engine::GameObject* player = nullptr;
    if (auto* m = MissionShell::liveAs<MatchManager>()) player = m->playerSpawn.get();
    else if (auto* lm = MissionShell::liveAs<LevelManager>()) player = lm->Player.get();
    if (!player) {
        engine::Log::warning("Owned weapons: no player in this scene");
        return;
    }
    kit::PlayerWeapons* weapons = player->getComponentInChildren<kit::PlayerWeapons>(true);
    if (!weapons) {
        engine::Log::warning("Owned weapons: the player has no weapons");
        return;
    }
    // Only the positions the weapon order has; keys for larger numbers are passed over.
    for (int i = 0; i < weapons->weaponCount(); ++i) {
        if (!owned(prefix, i)) continue;
        engine::GameObject* slot = weapons->weaponOrder[size_t(i)].get();
        // An empty slot is passed over without shifting the numbers, since i is also the number in
        // the ownership key.
        if (!slot) continue;
        // Sniper rifles keep their behaviour on a child of the slot (the scope rig).
        kit::WeaponBehaviour* w = sniper ? slot->getComponentInChildren<kit::WeaponBehaviour>(true)
                                         : slot->getComponent<kit::WeaponBehaviour>();
        if (w) w->haveWeapon = true;
    }
}

}  // namespace sortie
