#pragma once
// What a mission and the bot match share around the fight: the health and grenade
// labels, the back key with its pause and settings screens, the med-kit button, the way
// back to the menu, the kill report, and an outcome that is decided once.
#include "mission/KillReport.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Label.h"

namespace sortie {

class MissionShell : public engine::Component, public KillReceiver {
    ENGINE_TYPE(MissionShell)
    static void reflect(engine::TypeBuilder<MissionShell>& t);

    engine::Ref<engine::GameObject> GameFinishpanel;
    int Enemynum = 0;  // the kills toward the win
    engine::Ref<engine::GameObject> PauseScreen;
    engine::Ref<engine::GameObject> SettingScreen;
    engine::Ref<engine::Label> TotalGrenade;
    engine::Ref<engine::Label> TotalHealth;
    engine::Ref<engine::GameObject> MobCanvas;  // the thumb controls

    // The live manager is the one the kill report tells.
    void onCreated() override;
    void onDestroyed() override;

    // Buttons of the gameplay interface.
    virtual void Pause();
    virtual void Resume();
    void SettingPanel();
    void CloseSetting();
    void HealthIncrease();
    virtual void QuitToMenu();

    // Once a win or a loss is on its way, it is the outcome.
    bool outcomeDecided() const { return outcome_ != Outcome::None; }
    bool won() const { return outcome_ == Outcome::Win; }
    bool lost() const { return outcome_ == Outcome::Loss; }
    bool resultsShown() const { return resultsShown_; }
    double outcomeTime() const { return outcomeTime_; }  // game time the outcome was decided
    // The fight is on: from the start until the outcome is decided.
    virtual bool inPlay() const { return !outcomeDecided(); }

protected:
    enum class Outcome { None, Win, Loss };
    // The first outcome stands: a later one is refused (false). The results follow by
    // invoking `method` after `delay` seconds.
    bool decide(Outcome o, const char* method, float delay);
    // The results go on once: false when they are on already.
    bool beginResults();
    void refreshLabels();
    // At the results the controls are done: the pointer goes back to the panel's buttons.
    void endPlayerInput();
    // Escape, P, a pad's Start or a phone's Back: pause, and back out of the pause screen
    // (an ad on screen has it).
    void backKey();
    // Whether the back key is taken now, and whether it may open the pause screen.
    virtual bool takesBackKey() const { return !resultsShown_; }
    virtual bool mayPause() const { return true; }

private:
    Outcome outcome_ = Outcome::None;
    bool resultsShown_ = false;
    double outcomeTime_ = 0;
    int shownHealth_ = -1, shownGrenades_ = -1;
};

}  // namespace sortie
