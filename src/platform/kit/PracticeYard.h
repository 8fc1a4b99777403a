#pragma once
// The practice yard's referee: with no mission manager around, a fallen player gets back on
// their feet at the start after a short wait.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class PracticeYard : public engine::Component {
    ENGINE_TYPE(PracticeYard)
    static void reflect(engine::TypeBuilder<PracticeYard>& t);

    engine::Ref<engine::GameObject> startPoint;
    float reviveDelay = 3;
    int revives = 0;

    void onFrame() override;
    void Revive();

private:
    float downSince_ = -1;
};

}  // namespace kit
