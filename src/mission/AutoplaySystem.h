#pragma once
// Puts the autoplay bot on the player of every gameplay scene as it loads.
#include "platform/engine/Runtime.h"

namespace sortie {

class AutoplaySystem : public engine::RuntimeSystem {
public:
    void sceneLoaded(engine::Runtime& runtime, engine::Scene& scene) override;
};

}  // namespace sortie
