#include "mission/LevelManager.h"

#include <algorithm>
#include <string>

#include "ads/AdsManager.h"
#include "core/GamesManeger.h"
#include "core/Ladder.h"
#include "core/GlobalValue.h"
#include "menu/MenuWidgets.h"
#include "mission/GameFinish.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/UrlOpener.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

namespace sortie {

using widgets::show;

engine::Ref<LevelManager> LevelManager::Instence;

void LevelManager::reflect(engine::TypeBuilder<LevelManager>& t) {
    t.base<MissionShell>()
        .ENGINE_FIELD(LevelManager, Levels)
        .ENGINE_FIELD(LevelManager, PlayerPostion)
        .ENGINE_FIELD(LevelManager, Player)
        .ENGINE_FIELD(LevelManager, RateUsScreen)
        .ENGINE_FIELD(LevelManager, SniperLevels)
        .ENGINE_FIELD(LevelManager, SniperPostion)
        .ENGINE_FIELD(LevelManager, SniperWeapons)
        .method("EnemyCount", &LevelManager::EnemyCount)
        .method("RateUS", &LevelManager::RateUS)
        .method("RateLater", &LevelManager::RateLater)
        .method("Restart", &LevelManager::Restart)
        .method("LossScoreData", &LevelManager::LossScoreData)
        .method("WinScoreData", &LevelManager::WinScoreData)
        .method("UnlockMIssion", &LevelManager::UnlockMIssion)
        .method("RateUsNow", &LevelManager::RateUsNow)
        .method("missionIndex", &LevelManager::missionIndex)
        .method("enemiesNeeded", &LevelManager::enemiesNeeded)
        // Before the player's weapons set themselves up: the sniper rifles must be in place.
        .executionOrder(-10);
}

namespace {

AdsManager* ads() { return AdsManager::Instence.get(); }
GamesManeger* game() { return GamesManeger::Instance.get(); }

void showBannersAtResults() {
    if (auto* a = ads()) {
        a->ShowBanner();
        a->ChangebannerPosition(AdsManager::BannerPosition::TopLeft);
        a->ShowBannerRactanguler();
        a->ChangeRactangularbannerPosition(AdsManager::RectanglePosition::BottomLeft);
    }
}

}  // namespace

void LevelManager::onCreated() {
    Instence = this;
    MissionShell::onCreated();
}

void LevelManager::onFirstFrame() {
    // GamePause works on this same time scale, so the mission sets its own value instead of
    // relying on what the last scene left.
    runtime().time().timeScale = 1.0f;
    if (auto* a = ads()) {
        a->RequestBannerForGameplay();
        a->HideBannerRactangular();
        a->HideBanner();
    }
    show(MobCanvas, true);
    if (inSniperMission()) armForSniper();
    ActivateLevel();
    if (auto* g = game()) g->ISGamePlay = true;
}

bool LevelManager::inSniperMission() const {
    const GamesManeger* g = GamesManeger::Instance.get();
    return g && !g->isAssault && g->isSniper;
}

int LevelManager::enemiesNeeded() const {
    const Ladder l = Ladder::played();
    if (l.empty()) return 0;
    return (*l.table)[size_t(widgets::storedIndex(mission_, l.table->size(), l.what))].NoofEnemy;
}

void LevelManager::ActivateLevel() {
    // Assault missions play `Levels`; the sniper ladder has levels of its own.
    const bool sniper = inSniperMission();
    // The lock marks as stored, as the picker reads them: a replay from here must not
    // unlock again what is open already.
    if (auto* g = game()) g->readUnlockMarks();
    mission_ = Ladder::played().storedMission();
    auto& levels = sniper ? SniperLevels : Levels;
    auto& starts = sniper ? SniperPostion : PlayerPostion;
    const char* levelWhat = sniper ? "sniper level" : "level";
    if (!levels.empty()) {
        level_ = levels[size_t(widgets::storedIndex(mission_, levels.size(), levelWhat))];
        show(level_, true);
    } else {
        engine::Log::warning("Gameplay: no level for mission " + std::to_string(mission_));
    }
    if (Player)
        if (auto* weapons = Player->getComponentInChildren<kit::PlayerWeapons>(true))
            if (kit::WeaponBehaviour* grenade = weapons->weaponAt(kGrenadeSlot)) grenade->ammo = GlobalValue::TotalGernades();
    if (!starts.empty() && Player) {
        const auto& start = starts[size_t(widgets::storedIndex(mission_, starts.size(), "start point"))];
        if (start) Player->transform().setPosition(start->position());
    }
}

void LevelManager::armForSniper() {
    kit::PlayerWeapons* weapons = Player ? Player->getComponentInChildren<kit::PlayerWeapons>(true) : nullptr;
    if (!weapons || SniperWeapons.empty()) {
        engine::Log::warning("Sniper mission: no sniper rifles for the player");
        return;
    }
    // The position in SniperWeapons is the slot in the player's weapon order. An empty entry
    // leaves the weapon of that slot alone, and slot 16 is skipped so that the grenade
    // ActivateLevel() fills stays where it is.
    for (size_t i = 0; i < SniperWeapons.size(); ++i) {
        engine::GameObject* rifle = SniperWeapons[i].get();
        if (!rifle || int(i) == kGrenadeSlot) continue;
        // Grows the order just far enough: with 3 slots and a rifle for slot 4 it becomes 5 long,
        // and slot 3 stays empty unless a rifle was given for it.
        if (i >= weapons->weaponOrder.size()) weapons->weaponOrder.resize(i + 1);
        // The old weapon goes off before the rifle goes on. In the other order, a rifle that
        // already held this slot would end up switched off.
        if (auto* held = weapons->weaponOrder[i].get()) held->setActive(false);
        rifle->setParent(&weapons->gameObject(), false);
        rifle->setActive(true);
        weapons->weaponOrder[i] = rifle;
    }
}

void LevelManager::onFrame() {
    checkDefeat();
    refreshLabels();
    backKey();
}

void LevelManager::checkDefeat() {
    if (outcomeDecided()) return;  // a mission already won is not lost any more
    const GamesManeger* g = GamesManeger::Instance.get();
    kit::PlayerCharacter* pc = kit::PlayerCharacter::Instance.get();
    // Both ladders: a fallen player loses a sniper mission as an assault one.
    if (!g || (!g->isAssault && !g->isSniper) || !pc || pc->hitPoints >= 1) return;
    decide(Outcome::Loss, "LossScoreData", kLossDelay);
    pc->hitPoints = 100;
    show(level_, false);
}

bool LevelManager::mayPause() const { return !RateUsScreen || !RateUsScreen->activeSelf(); }

void LevelManager::countKill(kit::NPCDamage&) { EnemyCount(); }

void LevelManager::EnemyCount() {
    // The first outcome stands: kills after a win or a loss is on its way change nothing.
    if (outcomeDecided()) return;
    GamesManeger* g = game();
    if (!g || (!g->isAssault && !g->isSniper)) return;
    ++Enemynum;
    if (Enemynum >= enemiesNeeded() && decide(Outcome::Win, "WinScoreData", kWinDelay)) {
        // From here the win is the player's, even if the scene or the game goes.
        winReward_ = GameFinish::missionReward(true);
        engine::Log::info("Mission won: the results follow in " + std::to_string(int(kWinDelay)) + " s");
    }
}

void LevelManager::LossScoreData() {
    if (!beginResults()) return;
    show(MobCanvas, false);
    if (auto* g = game()) {
        g->IsLoss = true;
        g->isWin = false;
    }
    show(GameFinishpanel, true);
    endPlayerInput();
    if (Player)
        if (auto* pc = Player->getComponentInChildren<kit::PlayerCharacter>(true)) pc->gameObject().setActive(false);
    if (auto* a = ads()) {
        showBannersAtResults();
        a->ShowfullScreenADMob();
    }
}

void LevelManager::WinScoreData() {
    if (!beginResults()) return;
    // The results panel reads the outcome on its first frame: the flags go first.
    if (auto* g = game()) {
        g->IsLoss = false;
        g->isWin = true;
    }
    show(MobCanvas, false);
    show(GameFinishpanel, true);
    endPlayerInput();
    engine::Log::info("Mission won: results shown; the next mission opens in " + std::to_string(int(kUnlockDelay)) + " s");
    if (!unlockDone_) invoke("UnlockMIssion", kUnlockDelay);
    if (auto* a = ads()) {
        showBannersAtResults();
        a->ShowfullScreenADMob();
    }
    if (!inSniperMission() && (mission_ == 10 || mission_ == 20)) invoke("RateUsNow", kRateDelay);
}

void LevelManager::UnlockMIssion() {
    // Once per won mission, whoever asks first: the timer, a quit or a trip to the background.
    if (!won() || unlockDone_) return;
    unlockDone_ = true;
    const Ladder l = Ladder::played();
    if (l.empty()) return;
    auto& table = *l.table;
    const int c = l.storedMission();
    if (table[size_t(c)].missionnum >= int(table.size()) - 1) return;
    auto& next = table[size_t(c) + 1];
    const bool unlock = next.isLock;
    auto advance = [&] {
        l.setCurrent(c + 1);
        if (!unlock) return;
        // Never past the mission just opened, however the flags were set.
        l.setFurthest(std::max(l.furthest(), c + 1));
        engine::Prefs::active().setInt(GlobalValue::compositeKey(*l.unlockPrefix, next.missionnum), 1);
    };
    {
        // The next mission, the furthest reached and its unlock mark land together: a game
        // killed in between must not point at a mission it has not unlocked.
        engine::Prefs::Transaction tx(engine::Prefs::active());
        advance();
        if (!tx.commit()) {
            // Not lost: kept in memory, and the store saves it with its next write.
            engine::Log::warning("The next mission could not be saved yet; it is kept and saved later");
            advance();
        }
    }
    next.isLock = false;
}

void LevelManager::RateUsNow() {
    // The banners make room for the prompt; RateLater() brings them back.
    if (auto* a = ads()) {
        a->HideBanner();
        a->HideBannerRactangular();
    }
    show(RateUsScreen, true);
}

void LevelManager::RateUS() {
    engine::UrlOpener::open(engine::Settings::getString("store.pageUrl", "https://example.com/sortie"));
    GlobalValue::RateUS(1);
}

void LevelManager::RateLater() {
    showBannersAtResults();
    show(RateUsScreen, false);
}

void LevelManager::Pause() {
    MissionShell::Pause();
    if (auto* a = ads()) {
        a->ShowBanner();
        a->ChangebannerPosition(AdsManager::BannerPosition::TopRight);
        a->ShowBannerRactanguler();
        a->ChangeRactangularbannerPosition(AdsManager::RectanglePosition::BottomRight);
        a->ShowfullScreenADMob();
    }
}

void LevelManager::Resume() {
    MissionShell::Resume();
    if (auto* a = ads()) {
        a->HideBanner();
        a->HideBannerRactangular();
    }
}

void LevelManager::Restart() {
    if (auto* g = game()) g->LoadLevel();
}

void LevelManager::QuitToMenu() {
    if (auto* a = ads()) {
        a->HideBanner();
        a->HideBannerRactangular();
    }
    MissionShell::QuitToMenu();
}

bool LevelManager::claimWinReward() {
    if (winRewardPaid_) return false;
    winRewardPaid_ = true;
    return true;
}

// A decided win is paid and unlocked whatever ends the mission first: its timers, the
// scene going, or the game quitting or going to the background (where a phone may kill it).
// Each once: what a timer runs later finds it done.
void LevelManager::settleWin() {
    if (!GamesManeger::Instance || !won()) return;
    if (claimWinReward()) GameFinish::payReward(winReward_);
    UnlockMIssion();
}

void LevelManager::onLeaving() { settleWin(); }

void LevelManager::onDestroyed() {
    settleWin();
    if (Instence.get() == this) Instence.reset();
    MissionShell::onDestroyed();
}

}  // namespace sortie
