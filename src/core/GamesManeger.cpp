#include "core/GamesManeger.h"

#include "ads/AdsManager.h"
#include "core/GlobalValue.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"

namespace sortie {

engine::Ref<GamesManeger> GamesManeger::Instance;

void GamesManeger::GamesMission::reflect(engine::TypeBuilder<GamesMission>& t) {
    t.field("MissionName", &GamesMission::MissionName)
        .field("missionnum", &GamesMission::missionnum)
        .field("modes", &GamesMission::modes)
        .field("Xp", &GamesMission::Xp)
        .field("Coins", &GamesMission::Coins)
        .field("isLock", &GamesMission::isLock)
        .field("Objective", &GamesMission::Objective)
        .field("NoofEnemy", &GamesMission::NoofEnemy);
}

void GamesManeger::MatchTarget::reflect(engine::TypeBuilder<MatchTarget>& t) {
    t.field("MatchName", &MatchTarget::MatchName)
        .field("modes", &MatchTarget::modes)
        .field("perkillXp", &MatchTarget::perkillXp)
        .field("WinXp", &MatchTarget::WinXp)
        .field("Coins", &MatchTarget::Coins)
        .field("Objective", &MatchTarget::Objective)
        .field("NoofEnemy", &MatchTarget::NoofEnemy);
}

void GamesManeger::reflect(engine::TypeBuilder<GamesManeger>& t) {
    t.field("gamesMission", &GamesManeger::gamesMission)
        .field("SniperMission", &GamesManeger::SniperMission)
        .field("TdmMatch", &GamesManeger::TdmMatch)
        .field("isWin", &GamesManeger::isWin)
        .field("IsLoss", &GamesManeger::IsLoss)
        .field("isSniper", &GamesManeger::isSniper)
        .field("isAssault", &GamesManeger::isAssault)
        .field("ISGamePlay", &GamesManeger::ISGamePlay)
        .method("LoadLevel", &GamesManeger::LoadLevel);
}

// A copy placed in a reloaded scene removes itself: the first keeps its state.
void GamesManeger::onCreated() { keepSingleInstance(Instance); }

void GamesManeger::readUnlockMarks() {
    const engine::Prefs& prefs = engine::Prefs::active();
    for (auto* ladder : {&gamesMission, &SniperMission}) {
        const std::string& prefix = ladder == &gamesMission ? GlobalValue::AssultsMissionsunlock : GlobalValue::SniperMissionsunlock;
        for (auto& m : *ladder)
            if (prefs.getInt(GlobalValue::compositeKey(prefix, m.missionnum)) == 1) m.isLock = false;
    }
}

void GamesManeger::LoadLevel() {
    if (AdsManager::Instence) AdsManager::Instence->HideBannerRactangular();
    runtime().loadScene(kGameplayScene);
}

}  // namespace sortie
