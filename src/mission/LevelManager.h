#pragma once
// Runs a mission in the gameplay scene: its level and start point, the kill count,
// defeat, the results with ads around them, pause and rating prompt, and the unlock
// of the next mission after a win.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Label.h"
#include "mission/GameFinish.h"

namespace sortie {

class LevelManager : public engine::Component {
    ENGINE_TYPE(LevelManager)
    static void reflect(engine::TypeBuilder<LevelManager>& t);

    engine::Ref<engine::GameObject> GameFinishpanel;
    int Enemynum = 0;
    std::vector<engine::Ref<engine::GameObject>> Levels;
    std::vector<engine::Ref<engine::Transform>> PlayerPostion;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> PauseScreen;
    engine::Ref<engine::GameObject> SettingScreen;
    engine::Ref<engine::GameObject> RateUsScreen;
    engine::Ref<engine::Label> TotalGrenade;
    engine::Ref<engine::Label> TotalHealth;
    static engine::Ref<LevelManager> Instence;
    engine::Ref<engine::GameObject> MobCanvas;
    // The sniper ladder's own levels and start points, chosen by `Snipermission`.
    std::vector<engine::Ref<engine::GameObject>> SniperLevels;
    std::vector<engine::Ref<engine::Transform>> SniperPostion;
    // The sniper rifles by weapon number: in a sniper mission they take the first places of
    // the player's weapon order, so the player starts with the chosen rifle.
    std::vector<engine::Ref<engine::GameObject>> SniperWeapons;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;
    void onLeaving() override;

    // One NPC died (the kill report calls this for every death in a mission).
    void EnemyCount();

    // Buttons of the gameplay interface.
    void Pause();
    void Resume();
    void SettingPanel();
    void HealthIncrease();
    void RateUS();
    void RateLater();
    // The pause screen's way out: the same mission again, or the main menu.
    void Restart();
    void QuitToMenu();
    void CloseSetting();

    // Invoked by name after their delays.
    void LossScoreData();
    void WinScoreData();
    void UnlockMIssion();
    void RateUsNow();

    static constexpr float kLossDelay = 2.0f;
    static constexpr float kWinDelay = 3.0f;
    static constexpr float kUnlockDelay = 1.0f;
    static constexpr float kRateDelay = 1.0f;
    static constexpr int kGrenadeSlot = 16;

    // The mission being played, its kills needed, and the level on show (read by the HUD and autoplay).
    bool inSniperMission() const;
    int missionIndex() const { return mission_; }
    int enemiesNeeded() const;
    engine::GameObject* activeLevel() const { return level_.get(); }
    // Once a win or a loss is on its way, it is the mission's outcome.
    bool outcomeDecided() const { return outcome_ != Outcome::None; }
    bool won() const { return outcome_ == Outcome::Win; }
    bool lost() const { return outcome_ == Outcome::Loss; }
    bool resultsShown() const { return resultsShown_; }
    double outcomeTime() const { return outcomeTime_; }  // game time the outcome was decided
    // A win's reward is paid once: true the first time it is asked for.
    bool claimWinReward();
    bool winRewardPaid() const { return winRewardPaid_; }
    // What the won mission pays, taken when the win was decided (before any unlock moves
    // the stored mission on).
    const GameFinish::Reward& winReward() const { return winReward_; }

private:
    enum class Outcome { None, Win, Loss };
    void ActivateLevel();
    void armForSniper();
    void backKey();
    void endPlayerInput();
    void checkDefeat();
    void refreshLabels();
    void settleWin();

    int mission_ = 0;
    Outcome outcome_ = Outcome::None;
    bool resultsShown_ = false;
    bool unlockDone_ = false;  // the won mission's unlock step has run
    bool winRewardPaid_ = false;
    GameFinish::Reward winReward_;
    double outcomeTime_ = 0;
    engine::Ref<engine::GameObject> level_;
    int shownHealth_ = -1, shownGrenades_ = -1;
};

}  // namespace sortie
