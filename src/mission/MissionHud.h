#pragma once
// The mission's own lines over the touch controls: kills toward the objective and the
// objective itself for the first seconds of a mission.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Label.h"

namespace sortie {

class MissionHud : public engine::Component {
    ENGINE_TYPE(MissionHud)
    static void reflect(engine::TypeBuilder<MissionHud>& t);

    engine::Ref<engine::Label> Kills;       // "3/5"
    engine::Ref<engine::GameObject> Objective;  // a banner with a label, shown at the start
    engine::Ref<engine::Label> ObjectiveText;
    float objectiveSeconds = 5;

    void onFirstFrame() override;
    void onFrame() override;

private:
    int shownKills_ = -1, shownNeeded_ = -1;
    double objectiveUntil_ = 0;
};

}  // namespace sortie
