#pragma once
// Runs the bot match: spawns the player, holds the teams back behind the loading screen,
// counts the kills of both sides, respawns the player, and shows the results.
#include <vector>

#include "mission/MissionShell.h"
#include "platform/engine/Transform.h"
#include "platform/engine/ui/Slider.h"

namespace kit {
class PlayerCharacter;
class PlayerWeapons;
class NPCRecord;
}  // namespace kit

namespace sortie {

class PlayerCamera;

class MatchManager : public MissionShell {
    ENGINE_TYPE(MatchManager)
    static void reflect(engine::TypeBuilder<MatchManager>& t);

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
    void countKill(kit::NPCDamage& dying) override;
    void EnemyCount();
    void PlayerBotsCount();
    // Which of the two a soldier's death is: allies are the bots that lead with the player.
    void reportDeath(const kit::NPCRecord& dying);

    // Buttons of the match interface.
    void DestroyPlayer();
    // The pause and results screens' ways out: the match again (the main menu is the shell's).
    void Restart();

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
    bool inPlay() const override { return started_ && !outcomeDecided(); }
    kit::PlayerCharacter* player() const;

private:
    PlayerCamera* cameras() const;
    kit::PlayerWeapons* spawnedWeapons() const;
    void loadWeapons();
    void switchCameras(bool on);
    void showResults(bool win);
    // Behind the loading screen the back key does nothing.
    bool takesBackKey() const override { return MissionShell::takesBackKey() && started_; }
    static void setNumber(const engine::Ref<engine::Label>& label, int value);

    bool started_ = false;
    std::vector<int> startReserve_;
};

}  // namespace sortie
