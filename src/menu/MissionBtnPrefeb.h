#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Label.h"

namespace sortie {

// The parts of a mission button, filled by the mission list.
class MissionBtnPrefeb : public engine::Component {
    ENGINE_TYPE(MissionBtnPrefeb)
    static void reflect(engine::TypeBuilder<MissionBtnPrefeb>& t);

    engine::Ref<engine::GameObject> Lockimage;
    engine::Ref<engine::Label> MisionName;
    engine::Ref<engine::GameObject> Selected;
};

}  // namespace sortie
