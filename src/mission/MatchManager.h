#pragma once
// Runs the bot match: spawns the player, holds the teams back behind the loading screen,
// counts the kills of both sides, respawns the player, and shows the results.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"

namespace kit {
class PlayerCharacter;
class PlayerWeapons;
class NPCRecord;
}  // namespace kit

namespace sortie {

class PlayerCamera;

class MatchManager : public engine::Component {
    ENGINE_TYPE(MatchManager)
    static void reflect(engine::TypeBuilder<MatchManager>& t);

    engine::Ref<engine::GameObject> GameFinishpanel;
    int Enemynum = 0;
    engine::Ref<engine::GameObject> PauseScreen;
    engine::Ref<engine::GameObject> SettingScreen;
    engine::Ref<engine::Label> TotalGrenade;
    engine::Ref<engine::Label> TotalHealth;
    engine::TemplateRef Player;
    engine::Ref<engine::GameObject> EnemyTeam;
    engine::Ref<engine::GameObject> Playerteam;
    engine::Ref<engine::Transform> PlayerPostion;
    engine::Ref<engine::Transform> RespawnPostion;
    engine::Ref<engine::Slider> HeathSlider;
    engine::Ref<engine::Label> PlayerTeamkills;
    engine::Ref<engine::Label> EnemyTeamkills;
    engine::Ref<engine::Label> TotalKills;
    static engine::Ref<MatchManager> Instence;
    engine::Ref<engine::GameObject> LoadingScreen;
    engine::Ref<engine::GameObject> MobCanvas;
    engine::Ref<engine::GameObject> playerSpawn;
    int PlayerDeathCount = 0;
    int BotNum = 0;
    // The results card's own headline and final score (the results panel leaves a match's
    // outcome text blank).
    engine::Ref<engine::Label> MatchOutcome;
    engine::Ref<engine::Label> FinalScore;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;

    // The kill report: an enemy fell to the player's side, or one of the player's bots fell.
    void EnemyCount();
    void PlayerBotsCount();
    // Which of the two a soldier's death is: allies are the bots that lead with the player.
    void reportDeath(const kit::NPCRecord& dying);

    // Buttons of the match interface.
    void Pause();
    void Resume();
    void SettingPanel();
    void HealthIncrease();
    void DestroyPlayer();
    // The pause and results screens' ways out: the match again, or the main menu.
    void Restart();
    void QuitToMenu();
    void CloseSetting();

    // Invoked by name after their delays.
    void ActiveLevel();
    void WinScoreData();
    void LossScoreData();

    void PlayerRespawn();

    static constexpr float kStartDelay = 3.0f;
    static constexpr float kWinDelay = 3.0f;
    static constexpr float kLossDelay = 3.0f;
    static constexpr int kGrenadeSlot = 32;
    static constexpr int kLoadedRounds = 80;

    // The kills either side needs (the game manager's match settings).
    int target() const;
    // The player's side's losses: the player's deaths and its bots'.
    int teamLosses() const { return PlayerDeathCount + BotNum; }
    bool started() const { return started_; }
    bool outcomeDecided() const { return outcome_ != Outcome::None; }
    bool won() const { return outcome_ == Outcome::Win; }
    bool lost() const { return outcome_ == Outcome::Loss; }
    bool resultsShown() const { return resultsShown_; }
    double outcomeTime() const { return outcomeTime_; }
    kit::PlayerCharacter* player() const;

private:
    enum class Outcome { None, Win, Loss };
    PlayerCamera* cameras() const;
    kit::PlayerWeapons* spawnedWeapons() const;
    void loadWeapons();
    void switchCameras(bool on);
    void decide(Outcome o, const char* method, float delay);
    void showResults(bool win);
    void endPlayerInput();
    void refreshLabels();
    void backKey();
    static void setNumber(const engine::Ref<engine::Label>& label, int value);

    Outcome outcome_ = Outcome::None;
    bool started_ = false;
    bool resultsShown_ = false;
    double outcomeTime_ = 0;
    int shownHealth_ = -1, shownGrenades_ = -1;
    std::vector<int> startReserve_;
};

}  // namespace sortie
