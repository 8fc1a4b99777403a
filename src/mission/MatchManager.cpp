#include "mission/MatchManager.h"

#include <algorithm>
#include <string>

#include "camera/PlayerCamera.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "menu/MenuWidgets.h"
#include "mission/MissionBot.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

namespace sortie {

using widgets::show;

engine::Ref<MatchManager> MatchManager::Instence;

void MatchManager::reflect(engine::TypeBuilder<MatchManager>& t) {
    t.base<MissionShell>()
        .ENGINE_FIELD(MatchManager, Player)
        .ENGINE_FIELD(MatchManager, EnemyTeam)
        .ENGINE_FIELD(MatchManager, Playerteam)
        .ENGINE_FIELD(MatchManager, PlayerPostion)
        .ENGINE_FIELD(MatchManager, RespawnPostion)
        .ENGINE_FIELD(MatchManager, HeathSlider)
        .ENGINE_FIELD(MatchManager, PlayerTeamkills)
        .ENGINE_FIELD(MatchManager, EnemyTeamkills)
        .ENGINE_FIELD(MatchManager, TotalKills)
        .ENGINE_FIELD(MatchManager, LoadingScreen)
        .ENGINE_FIELD(MatchManager, playerSpawn)
        .ENGINE_FIELD(MatchManager, PlayerDeathCount)
        .ENGINE_FIELD(MatchManager, BotNum)
        .ENGINE_FIELD(MatchManager, MatchOutcome)
        .ENGINE_FIELD(MatchManager, FinalScore)
        .method("EnemyCount", &MatchManager::EnemyCount)
        .method("PlayerBotsCount", &MatchManager::PlayerBotsCount)
        .method("DestroyPlayer", &MatchManager::DestroyPlayer)
        .method("Restart", &MatchManager::Restart)
        .method("ActiveLevel", &MatchManager::ActiveLevel)
        .method("WinScoreData", &MatchManager::WinScoreData)
        .method("LossScoreData", &MatchManager::LossScoreData)
        .method("target", &MatchManager::target)
        .method("started", &MatchManager::started)
        // The player is spawned before anyone else's first frame looks for it.
        .executionOrder(-10);
}

namespace {
GamesManeger* game() { return GamesManeger::Instance.get(); }
}  // namespace

void MatchManager::onCreated() {
    Instence = this;
    MissionShell::onCreated();
}

void MatchManager::onDestroyed() {
    if (Instence.get() == this) Instence.reset();
    MissionShell::onDestroyed();
}

int MatchManager::target() const {
    const GamesManeger* g = GamesManeger::Instance.get();
    // A match nobody can win would never end: one kill is the least it takes.
    return g && g->TdmMatch.NoofEnemy > 0 ? g->TdmMatch.NoofEnemy : 1;
}

kit::PlayerCharacter* MatchManager::player() const { return kit::PlayerCharacter::Instance.get(); }

PlayerCamera* MatchManager::cameras() const {
    // Looked up from the spawned player on each call, so it is null when there was no template to
    // spawn and callers must test it.
    return playerSpawn ? playerSpawn->getComponentInChildren<PlayerCamera>(true) : nullptr;
}

void MatchManager::setNumber(const engine::Ref<engine::Label>& label, int value) {
    if (label) label->text = std::to_string(value);
}

void MatchManager::onFirstFrame() {
    runtime().time().timeScale = 1.0f;
    if (Player) {
        engine::GameObject* anchor = PlayerPostion ? &PlayerPostion->gameObject() : nullptr;
        // From here on playerSpawn is the live player, and Player stays the template. The anchor
        // given here is the one PlayerRespawn() moves later.
        playerSpawn = &runtime().instantiate(*Player, anchor);
        // With autoplay on, the bot takes the spawned player's controls (it stays through respawns).
        if (MissionBot::autoplayEnabled(runtime())) {
            playerSpawn->addComponent<MissionBot>();
            engine::Log::info("Autoplay: the bot takes the controls");
        }
    } else {
        engine::Log::error("BotMatch: the match manager has no player template to spawn");
    }
    // TotalKills shows the kills needed to win, not a running count, and is written only here.
    setNumber(TotalKills, target());
    setNumber(EnemyTeamkills, 0);
    setNumber(PlayerTeamkills, 0);
    show(LoadingScreen, true);
    show(MobCanvas, false);
    // Both teams stay off behind the loading screen until ActiveLevel() turns them on.
    show(Playerteam, false);
    show(EnemyTeam, false);
    invoke("ActiveLevel", kStartDelay);
    if (auto* g = game()) {
        g->ISGamePlay = true;
        // The match is the mode being played: the results and the hooks read it so.
        g->isAssault = false;
        g->isSniper = false;
    }
    // Clears the count of the match before; EnemyCount() then stores the new score with every
    // kill.
    GlobalValue::Totalkills(0);
}

void MatchManager::ActiveLevel() {
    if (started_) return;
    started_ = true;
    show(MobCanvas, true);
    show(LoadingScreen, false);
    // Whoever stands in the player's team fights for it: their deaths count for the player's side.
    if (Playerteam)
        for (auto* ai : Playerteam->getComponentsInChildren<kit::NPCRecord>(true)) ai->leadPlayer = true;
    show(Playerteam, true);
    show(EnemyTeam, true);
    kit::PlayerWeapons* weapons = spawnedWeapons();
    if (!weapons) {
        engine::Log::warning("BotMatch: the spawned player has no weapons");
        return;
    }
    // What each weapon carries in reserve at the start is what a respawn hands back.
    startReserve_.assign(size_t(weapons->weaponCount()), 0);
    for (int i = 0; i < weapons->weaponCount(); ++i)
        if (kit::WeaponBehaviour* w = weapons->weaponAt(i)) startReserve_[size_t(i)] = w->ammo;
    loadWeapons();
}

kit::PlayerWeapons* MatchManager::spawnedWeapons() const {
    return playerSpawn ? playerSpawn->getComponentInChildren<kit::PlayerWeapons>(true) : nullptr;
}

// The match start's loadout: the stored grenades, every magazine at 80 and the start's reserve.
void MatchManager::loadWeapons() {
    kit::PlayerWeapons* weapons = spawnedWeapons();
    if (!weapons) return;
    if (kit::WeaponBehaviour* grenade = weapons->weaponAt(kGrenadeSlot)) grenade->ammo = GlobalValue::TotalGernades();
    for (int i = 0; i < weapons->weaponCount(); ++i)
        if (kit::WeaponBehaviour* w = weapons->weaponAt(i)) {
            w->bulletsLeft = kLoadedRounds;
            w->reloading = false;
            if (i != kGrenadeSlot && size_t(i) < startReserve_.size()) w->ammo = std::max(w->ammo, startReserve_[size_t(i)]);
        }
}

void MatchManager::onFrame() {
    kit::PlayerCharacter* pc = player();
    // Once the match is lost the player is out; once it is decided, deaths no longer count.
    if (pc && pc->hitPoints < 1 && !lost()) {
        if (!outcomeDecided()) ++PlayerDeathCount;
        switchCameras(false);
        PlayerRespawn();
    }
    refreshLabels();
    backKey();
}

void MatchManager::switchCameras(bool on) {
    if (PlayerCamera* c = cameras()) {
        show(c->FpsCamer, on);
        show(c->MainCamer, on);
        show(c->WeaponCamer, on);
    }
}

void MatchManager::PlayerRespawn() {
    const int n = teamLosses();
    setNumber(PlayerTeamkills, n);
    kit::PlayerCharacter* pc = player();
    // A win already on its way stands: the player keeps playing until the results.
    if (n < target() || won()) {
        if (pc) {
            pc->hitPoints = pc->maximumHitPoints > 0 ? pc->maximumHitPoints : 100;
            pc->dead = false;
        }
        if (RespawnPostion && PlayerPostion) PlayerPostion->setPosition(RespawnPostion->position());
        switchCameras(true);
        loadWeapons();
        // The anchor is already at the respawn point from the second respawn on; the player
        // walked away from it, so the player itself goes back.
        if (RespawnPostion && pc)
            if (auto* mover = pc->getComponent<kit::PlayerMover>())
                mover->MovePlayer(RespawnPostion->position(), engine::math::eulerAngles(RespawnPostion->rotation()).y);
        return;
    }
    decide(Outcome::Loss, "LossScoreData", kLossDelay);
    if (pc) pc->hitPoints = 100;
    endPlayerInput();
}

void MatchManager::EnemyCount() {
    if (outcomeDecided()) return;  // the score is final once the match is decided
    ++Enemynum;
    setNumber(EnemyTeamkills, Enemynum);
    GlobalValue::Totalkills(Enemynum);
    // target() is at least 1, so the match cannot be won before a kill. With a target of 10, the
    // tenth kill schedules the results.
    if (Enemynum >= target()) decide(Outcome::Win, "WinScoreData", kWinDelay);
}

// Whichever side reaches the target first decides: an allied death can end the match too.
void MatchManager::PlayerBotsCount() {
    if (outcomeDecided()) return;
    ++BotNum;
    setNumber(PlayerTeamkills, teamLosses());
    if (teamLosses() >= target()) decide(Outcome::Loss, "LossScoreData", kLossDelay);
}

void MatchManager::countKill(kit::NPCDamage& dying) {
    if (auto* ai = dying.getComponent<kit::NPCRecord>()) reportDeath(*ai);
    else EnemyCount();
}

void MatchManager::reportDeath(const kit::NPCRecord& dying) {
    // leadPlayer was set by ActiveLevel() on the soldiers found under Playerteam; a death with the
    // mark is a loss for the player's side, any other is a kill.
    if (dying.leadPlayer) PlayerBotsCount();
    else EnemyCount();
}

void MatchManager::showResults(bool win) {
    if (!beginResults()) return;
    // The results panel reads the outcome the moment it goes on: the flags go first.
    if (auto* g = game()) {
        g->isWin = win;
        g->IsLoss = !win;
    }
    if (MatchOutcome) MatchOutcome->text = win ? "<b>VICTORY</b>" : "<b>DEFEAT</b>";
    if (FinalScore) FinalScore->text = "<b>" + std::to_string(Enemynum) + " - " + std::to_string(teamLosses()) + "</b>";
    show(MobCanvas, false);
    show(PauseScreen, false);
    show(GameFinishpanel, true);
    endPlayerInput();
}

void MatchManager::WinScoreData() { showResults(true); }

void MatchManager::LossScoreData() { showResults(false); }

void MatchManager::DestroyPlayer() {
    if (playerSpawn) runtime().destroy(*playerSpawn);
}

// Loads the scene afresh, so the new match gets a new manager.
void MatchManager::Restart() { runtime().loadScene("BotMatch"); }

}  // namespace sortie
