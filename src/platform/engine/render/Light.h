#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace engine {

enum class LightType { Directional = 0, Point = 1 };
template <>
struct EnumNames<LightType> {
    static constexpr std::array<std::string_view, 2> names{"Directional", "Point"};
};

// The sun (a directional light shining along its object's forward axis), or a point
// light (street lamps, fires: falls off to nothing at its range).
class Light : public Component {
    ENGINE_TYPE(Light)
    static void reflect(TypeBuilder<Light>& t);

    LightType type = LightType::Directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    float range = 10;      // point lights
    bool shadows = false;  // the sun casts them when the renderer has them on

    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
