#include "store/unlockWeapon.h"

#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "mission/LevelManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace sortie {

engine::Ref<unlockWeapon> unlockWeapon::Instance;

void unlockWeapon::reflect(engine::TypeBuilder<unlockWeapon>& t) { t.method("UpdateData", &unlockWeapon::UpdateData); }

void unlockWeapon::onCreated() { Instance = this; }

void unlockWeapon::onDestroyed() {
    if (Instance.get() == this) Instance.reset();
}

bool unlockWeapon::owned(const std::string& prefix, int number) {
    return engine::Prefs::active().getInt(GlobalValue::compositeKey(prefix, number)) == 1;
}

void unlockWeapon::UpdateData() {
    GamesManeger* g = GamesManeger::Instance.get();
    const bool sniper = g && !g->isAssault && g->isSniper;
    const std::string& prefix = sniper ? GlobalValue::unlockSniperweapon : GlobalValue::unlockAssaultweapon;
    engine::GameObject* player = LevelManager::Instence ? LevelManager::Instence->Player.get() : nullptr;
    if (!player) {
        engine::Log::warning("Owned weapons: no player in this scene");
        return;
    }
    (void)prefix;
}

}  // namespace sortie
