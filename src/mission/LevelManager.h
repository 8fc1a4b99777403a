#pragma once
// Runs a mission in the gameplay scene: its level and start point, the kill count,
// defeat, the results with ads around them, pause and rating prompt, and the unlock
// of the next mission after a win.
#include <vector>

#include "mission/GameFinish.h"
#include "mission/MissionShell.h"
#include "platform/engine/Transform.h"

namespace sortie {

class LevelManager : public MissionShell {
    ENGINE_TYPE(LevelManager)
    static void reflect(engine::TypeBuilder<LevelManager>& t);

    std::vector<engine::Ref<engine::GameObject>> Levels;
    std::vector<engine::Ref<engine::Transform>> PlayerPostion;
    engine::Ref<engine::GameObject> Player;
    engine::Ref<engine::GameObject> RateUsScreen;
    static engine::Ref<LevelManager> Instence;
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

    // One NPC died: in a mission every death counts, whichever side the soldier was on.
    void countKill(kit::NPCDamage& dying) override;
    void EnemyCount();

    // Buttons of the gameplay interface: the pause screen shows the ads' banners.
    void Pause() override;
    void Resume() override;
    void RateUS();
    void RateLater();
    // The pause screen's way out: the same mission again, or the main menu.
    void Restart();
    void QuitToMenu() override;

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
    // A win's reward is paid once: true the first time it is asked for.
    bool claimWinReward();
    bool winRewardPaid() const { return winRewardPaid_; }
    // What the won mission pays, taken when the win was decided (before any unlock moves
    // the stored mission on).
    const GameFinish::Reward& winReward() const { return winReward_; }

private:
    void ActivateLevel();
    void armForSniper();
    void checkDefeat();
    void settleWin();
    // The rate-us card has the screen: the back key leaves it be.
    bool mayPause() const override;

    int mission_ = 0;
    bool unlockDone_ = false;  // the won mission's unlock step has run
    bool winRewardPaid_ = false;
    GameFinish::Reward winReward_;
    engine::Ref<engine::GameObject> level_;
};

}  // namespace sortie
