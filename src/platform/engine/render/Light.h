#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// The sun: a directional light shining along its object's forward axis.
class Light : public Component {
    ENGINE_TYPE(Light)
    static void reflect(TypeBuilder<Light>& t);

    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;

    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
