#pragma once
#include "platform/engine/Component.h"

namespace sortie {

// Shows the splash for a while, then opens the main menu.
class SplashScript : public engine::Component {
    ENGINE_TYPE(SplashScript)
    static void reflect(engine::TypeBuilder<SplashScript>& t);

    void onFirstFrame() override;

    static constexpr float kSplashSeconds = 5.0f;

private:
    engine::Routine showThenOpenMenu();
};

}  // namespace sortie
