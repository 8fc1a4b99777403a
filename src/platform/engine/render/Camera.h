#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace engine {

enum class CameraClear { Sky = 0, Color = 1, DepthOnly = 2, Nothing = 3 };
template <>
struct EnumNames<CameraClear> {
    static constexpr std::array<std::string_view, 4> names{"Sky", "Color", "DepthOnly", "Nothing"};
};

// A view into the world. Cameras draw in order of depth; a weapon camera with a higher
// depth and DepthOnly clearing draws over the world camera with its own depth range.
class Camera : public Component {
    ENGINE_TYPE(Camera)
    static void reflect(TypeBuilder<Camera>& t);

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float depth = 0;
    CameraClear clear = CameraClear::Sky;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int cullingMask = -1;            // layers drawn (bit per layer)
    Vec4 viewport{0, 0, 1, 1};       // x, y, width, height in 0..1 of the screen, from the top left

    // The camera tagged "MainCamera", else the first enabled one; nullptr when none.
    static Camera* main();
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Screen point (0..1, from the top left) to a world ray.
    void screenRay(Vec2 point, float aspect, Vec3& origin, Vec3& direction) const;

    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
