/*
 * Registers itself for kill reports from creation to destruction and carries a round from play to
 * its results. decide() fixes the outcome and schedules a method by name; beginResults() then lets
 * just the first caller go on. refreshLabels(), endPlayerInput() and backKey() are protected
 * helpers that act only when a derived manager calls them.
 */
#include "mission/MissionShell.h"

#include <string>

#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "menu/MenuWidgets.h"
#include "platform/adnet/AdNetworks.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"

namespace sortie {

using widgets::show;

void MissionShell::reflect(engine::TypeBuilder<MissionShell>& t) {
    t.ENGINE_FIELD(MissionShell, GameFinishpanel)
        .ENGINE_FIELD(MissionShell, Enemynum)
        .ENGINE_FIELD(MissionShell, PauseScreen)
        .ENGINE_FIELD(MissionShell, SettingScreen)
        .ENGINE_FIELD(MissionShell, TotalGrenade)
        .ENGINE_FIELD(MissionShell, TotalHealth)
        .ENGINE_FIELD(MissionShell, MobCanvas)
        .method("Pause", &MissionShell::Pause)
        .method("Resume", &MissionShell::Resume)
        .method("SettingPanel", &MissionShell::SettingPanel)
        .method("HealthIncrease", &MissionShell::HealthIncrease)
        .method("QuitToMenu", &MissionShell::QuitToMenu)
        .method("CloseSetting", &MissionShell::CloseSetting)
        .method("outcomeDecided", &MissionShell::outcomeDecided)
        .method("resultsShown", &MissionShell::resultsShown);
}

void MissionShell::onCreated() { KillReport::listen(*this, *this); }

void MissionShell::onDestroyed() { KillReport::stopListening(*this); }

// Null when nothing is registered or the receiver is not a MissionShell, so callers must check.
MissionShell* MissionShell::live() { return dynamic_cast<MissionShell*>(KillReport::receiver()); }

bool MissionShell::decide(Outcome o, const char* method, float delay) {
    // If a loss comes during the delay after a win, it stops here: outcome and time stay the
    // win's, and no second call is scheduled.
    if (outcomeDecided()) return false;
    outcome_ = o;
    outcomeTime_ = time().time;
    invoke(method, delay);
    return true;
}

bool MissionShell::beginResults() {
    if (resultsShown_) return false;
    resultsShown_ = true;
    return true;
}

void MissionShell::refreshLabels() {
    const int health = GlobalValue::TotalHealth();
    // The value is remembered only once a label exists to show it, so a label that is set later
    // still gets its text.
    if (health != shownHealth_ && TotalHealth) {
        shownHealth_ = health;
        TotalHealth->text = std::to_string(health);
    }
    const int grenades = GlobalValue::TotalGernades();
    if (grenades != shownGrenades_ && TotalGrenade) {
        shownGrenades_ = grenades;
        TotalGrenade->text = std::to_string(grenades);
    }
}

void MissionShell::endPlayerInput() {
    if (auto* pc = kit::PlayerCharacter::Instance.get())
        if (auto* input = pc->input.get()) {
            input->inputEnabled = false;
            input->clear();
        }
}

void MissionShell::backKey() {
    auto* input = runtime().findSystem<engine::Input>();
    if (!input || !(input->backPressed() || input->pausePressed()) || !takesBackKey()) return;
    // The ad owns this key press; without the check the same press would also switch the screens
    // behind it.
    if (adnet::AdNetworks::of(runtime()).showingAd()) return;
    // Settings can be open over the pause screen, so they are tested first: with both open, one
    // press closes the settings and the next resumes.
    if (SettingScreen && SettingScreen->activeSelf()) CloseSetting();
    else if (PauseScreen && PauseScreen->activeSelf()) Resume();
    else if (mayPause()) Pause();
}

// Only swaps the pause screen and the thumb controls; the game clock is not touched here.
void MissionShell::Pause() {
    show(PauseScreen, true);
    show(MobCanvas, false);
}

void MissionShell::Resume() {
    show(PauseScreen, false);
    show(MobCanvas, true);
}

void MissionShell::SettingPanel() { show(SettingScreen, true); }

void MissionShell::CloseSetting() { show(SettingScreen, false); }

void MissionShell::HealthIncrease() {
    if (auto* pc = kit::PlayerCharacter::Instance.get()) pc->UseHealthPack();
}

void MissionShell::QuitToMenu() {
    if (auto* g = GamesManeger::Instance.get()) g->ISGamePlay = false;
    runtime().loadScene("Mainmenu");
}

}  // namespace sortie
