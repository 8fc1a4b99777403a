#pragma once
// The results panel: the outcome, the payout of a won mission, the level-up, the
// profile, and the next/restart and back buttons.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"

namespace sortie {

class GameFinish : public engine::Component {
    ENGINE_TYPE(GameFinish)
    static void reflect(engine::TypeBuilder<GameFinish>& t);

    engine::Ref<engine::Label> MissionDetail;
    engine::Ref<engine::Label> PlayerName;
    engine::Ref<engine::Label> PLayerLevel;
    engine::Ref<engine::Label> PlayerXp;
    engine::Ref<engine::Label> TotalXP;
    engine::Ref<engine::Label> Xp;
    engine::Ref<engine::Label> Coins;
    engine::Ref<engine::Slider> ScoreSlider;
    engine::Ref<engine::Label> TotalDaimonds;
    engine::Ref<engine::GameObject> NextBTn;
    engine::Ref<engine::GameObject> Back;

    void onFirstFrame() override;
    void ChangeScene();

    // What the mission just played earns: its XP, and for a win its pay (diamonds in an
    // assault mission, coins in a sniper mission), read from the stored mission index.
    struct Reward {
        int xp = 0;
        int coins = 0;
        bool assault = false;
        bool paid = false;  // a won mission of a ladder: there is pay to add
    };
    static Reward missionReward(bool won);
    // Adds the reward to the progress store with the level-up it brings, in one write.
    static void payReward(const Reward& reward);

    static constexpr int kLevelStep = 280;
    static constexpr const char* kWon = "Mission Complete";
    static constexpr const char* kLost = "Mission Failed";
};

}  // namespace sortie
