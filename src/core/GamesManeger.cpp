/*
 * Registers the mission and match records with reflection, keeps a single manager, and applies
 * stored unlock marks to its two mission tables. The marks sit in the preference store, not in the
 * tables, so readUnlockMarks has to run after the tables are filled and before isLock is relied
 * on.
 */
#include "core/GamesManeger.h"

#include "ads/AdsManager.h"
#include "core/GlobalValue.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"

namespace sortie {

engine::Ref<GamesManeger> GamesManeger::Instance;

void GamesManeger::GamesMission::reflect(engine::TypeBuilder<GamesMission>& t) {
    t.ENGINE_FIELD(GamesMission, MissionName)
        .ENGINE_FIELD(GamesMission, missionnum)
        .ENGINE_FIELD(GamesMission, modes)
        .ENGINE_FIELD(GamesMission, Xp)
        .ENGINE_FIELD(GamesMission, Coins)
        .ENGINE_FIELD(GamesMission, isLock)
        .ENGINE_FIELD(GamesMission, Objective)
        .ENGINE_FIELD(GamesMission, NoofEnemy);
}

void GamesManeger::MatchTarget::reflect(engine::TypeBuilder<MatchTarget>& t) {
    t.ENGINE_FIELD(MatchTarget, MatchName)
        .ENGINE_FIELD(MatchTarget, modes)
        .ENGINE_FIELD(MatchTarget, perkillXp)
        .ENGINE_FIELD(MatchTarget, WinXp)
        .ENGINE_FIELD(MatchTarget, Coins)
        .ENGINE_FIELD(MatchTarget, Objective)
        .ENGINE_FIELD(MatchTarget, NoofEnemy);
}

void GamesManeger::reflect(engine::TypeBuilder<GamesManeger>& t) {
    t.ENGINE_FIELD(GamesManeger, gamesMission)
        .ENGINE_FIELD(GamesManeger, SniperMission)
        .ENGINE_FIELD(GamesManeger, TdmMatch)
        .ENGINE_FIELD(GamesManeger, isWin)
        .ENGINE_FIELD(GamesManeger, IsLoss)
        .ENGINE_FIELD(GamesManeger, isSniper)
        .ENGINE_FIELD(GamesManeger, isAssault)
        .ENGINE_FIELD(GamesManeger, ISGamePlay)
        .method("LoadLevel", &GamesManeger::LoadLevel);
}

// A copy placed in a reloaded scene removes itself: the first keeps its state.
void GamesManeger::onCreated() { keepSingleInstance(Instance); }

// Only ever clears isLock: a mission whose key does not read 1 keeps the value it had, and a
// repeated call changes nothing more.
void GamesManeger::readUnlockMarks() {
    const engine::Prefs& prefs = engine::Prefs::active();
    for (auto* ladder : {&gamesMission, &SniperMission}) {
        // Both ladders have the same type, so the address tells them apart. The key uses
        // missionnum, not the place in the table: number 3 in gamesMission reads
        // "Assults_missionunlock3".
        const std::string& prefix = ladder == &gamesMission ? GlobalValue::AssultsMissionsunlock : GlobalValue::SniperMissionsunlock;
        for (auto& m : *ladder)
            if (prefs.getInt(GlobalValue::compositeKey(prefix, m.missionnum)) == 1) m.isLock = false;
    }
}

void GamesManeger::LoadLevel() {
    // The ads manager is optional; without one the scene still loads.
    if (AdsManager::Instence) AdsManager::Instence->HideBannerRactangular();
    runtime().loadScene(kGameplayScene);
}

}  // namespace sortie
