#pragma once
// Left-handed, +Y up, +Z forward, +X right; angles in degrees.
// Euler (x, y, z) = (pitch, yaw, roll), applied roll first, then pitch, then yaw.
#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

inline Vec3 forward() { return {0, 0, 1}; }
inline Vec3 up() { return {0, 1, 0}; }
inline Vec3 right() { return {1, 0, 0}; }

Quat euler(Vec3 degrees);
Vec3 eulerAngles(Quat q);  // each in [0, 360)
Quat angleAxis(float degrees, Vec3 axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
Quat slerp(Quat a, Quat b, float t);  // t clamped to 0..1
float angle(Quat a, Quat b);          // degrees between two rotations

float lerp(float a, float b, float t);  // t clamped to 0..1
Vec3 lerp(Vec3 a, Vec3 b, float t);
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
float repeat(float t, float length);  // floating remainder in [0, length)
float deltaAngle(float current, float target);
float clamp01(float v);

// The published critically damped spring toward target: arrives in about smoothTime, the
// velocity kept by the caller between calls. No time passing moves nothing; a smooth time at
// or below kSnapSmoothTime (a zero smoothing wanted) lands on the target and stops.
constexpr float kSnapSmoothTime = 1e-4f;
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);

}  // namespace math
}  // namespace engine
