#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// The look of a scene's air: ambient light, linear fog and the sky gradient.
// One per scene; the last enabled one wins.
class RenderSettings : public Component {
    ENGINE_TYPE(RenderSettings)
    static void reflect(TypeBuilder<RenderSettings>& t);

    Color ambient{0.35f, 0.38f, 0.45f, 1};
    bool fog = false;
    Color fogColor{0.6f, 0.65f, 0.7f, 1};
    float fogStart = 30;
    float fogEnd = 200;
    Color skyTop{0.22f, 0.42f, 0.75f, 1};
    Color skyHorizon{0.75f, 0.82f, 0.9f, 1};
    Color skyBottom{0.3f, 0.3f, 0.32f, 1};

    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
