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

    static constexpr int kLevelStep = 280;
    static constexpr const char* kWon = "Mission Complete";
    static constexpr const char* kLost = "Mission Failed";
};

}  // namespace sortie
