#pragma once
// On the pause screen: game time stands still while the screen is up.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace sortie {

class GamePause : public engine::Component {
    ENGINE_TYPE(GamePause)
    static void reflect(engine::TypeBuilder<GamePause>&) {}

    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace sortie
