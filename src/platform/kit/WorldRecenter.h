#pragma once
// Shifts the whole scene back towards the origin when the player wanders far from it, so
// positions keep their precision on large maps.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class WorldRecenter : public engine::Component {
    ENGINE_TYPE(WorldRecenter)
    static void reflect(engine::TypeBuilder<WorldRecenter>& t);

    float threshold = 1500;   // metres from the origin before a recentre
    float recenterTime = -10; // game time of the last recentre
    engine::Vec3 totalShift{0};

    void onFrame() override;
    // Moves every root object of the scene by -offset.
    void Recenter(engine::Vec3 offset);
};

}  // namespace kit
