/*
 * Converts between Euler degrees, axes and quaternions, and steps floats, angles and vectors
 * toward a target. The angle helpers build on repeat(), which folds a value into one turn. Nothing
 * is stored here: smoothDamp() carries its motion in the caller's velocity, so each smoothed value
 * needs its own.
 */
#include "platform/engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

Quat angleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis)); }

Quat euler(Vec3 d) {
    // Roll about Z, then pitch about X, then yaw about Y.
    return angleAxis(d.y, {0, 1, 0}) * angleAxis(d.x, {1, 0, 0}) * angleAxis(d.z, {0, 0, 1});
}

Vec3 eulerAngles(Quat q) {
    // Inverse of euler(): R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; R[1][2] (row 1, col 2) = -sin(pitch)
    float sp = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sp = std::clamp(sp, -1.0f, 1.0f);
    float pitch = std::asin(sp);
    float yaw, roll;
    // Near 90 degrees of pitch, yaw and roll turn about the same axis and can't be told apart, so
    // yaw takes the whole turn: euler({90, 30, 10}) reads back as about (90, 20, 0).
    if (std::abs(sp) < 0.9999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0;
    }
    auto wrap = [](float deg) { return repeat(deg, 360.0f); };
    return {wrap(pitch * kRad2Deg), wrap(yaw * kRad2Deg), wrap(roll * kRad2Deg)};
}

Quat lookRotation(Vec3 fwd, Vec3 upv) {
    if (glm::dot(fwd, fwd) < 1e-12f) return Quat(1, 0, 0, 0);
    Vec3 f = glm::normalize(fwd);
    Vec3 r = glm::cross(upv, f);
    if (glm::dot(r, r) < 1e-12f) {
        // forward parallel to up: pick any right axis
        r = glm::cross(std::abs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
        // The second cross leaves the helper axis flattened onto the plane across f: looking
        // straight up gives right = +X.
        r = glm::cross(f, r);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, clamp01(t)); }

float angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the abs.
    float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    // Rounding makes acos noisy near 1, so differences below about 0.16 degrees count as none.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

float moveTowards(float c, float t, float maxDelta) {
    if (std::abs(t - c) <= maxDelta) return t;
    return c + (t > c ? maxDelta : -maxDelta);
}

Vec3 moveTowards(Vec3 c, Vec3 t, float maxDelta) {
    Vec3 d = t - c;
    float len = glm::length(d);
    // The zero test matters when maxDelta is negative; without it d / len would divide by zero.
    if (len <= maxDelta || len == 0.0f) return t;
    return c + d / len * maxDelta;
}

float repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // A tiny negative t rounds up to length itself, which must read as 0.
    return std::clamp(r, 0.0f, length) == length ? 0.0f : r;
}

// Signed shorter way round: 350 to 10 gives 20, 10 to 350 gives -20, and exactly opposite gives
// +180.
float deltaAngle(float c, float t) {
    float d = repeat(t - c, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float moveTowardsAngle(float c, float t, float maxDelta) {
    float d = deltaAngle(c, t);
    if (-maxDelta < d && d < maxDelta) return t;
    // Aims at c + d, not t, to cross the wrap the short way; 350 toward 10 by 15 gives 365,
    // unwrapped.
    return moveTowards(c, c + d, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    if (!(dt > 0.0f)) return current;
    if (!(smoothTime > kSnapSmoothTime)) {  // "arrive now": the spring would divide by ~0
        velocity = 0.0f;
        return target;
    }
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float ex = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Shortening the gap is what limits speed: maxSpeed 10 with smoothTime 0.5 caps it at 5.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * ex;
    float out = target + (change + temp) * ex;
    if ((original - current > 0.0f) == (out > original)) {  // no overshoot
        out = original;
        velocity = 0.0f;
    }
    return out;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt, float maxSpeed) {
    if (!(dt > 0.0f)) return current;
    if (!(smoothTime > kSnapSmoothTime)) {
        velocity = Vec3(0);
        return target;
    }
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float ex = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original = target;
    float maxChange = maxSpeed * smoothTime;
    float len = glm::length(change);
    // Limits the length, not each component, so the direction holds.
    if (len > maxChange) change = change / len * maxChange;
    target = current - change;
    Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * ex;
    Vec3 out = target + (change + temp) * ex;
    // Positive once the step has gone beyond the target along the line of travel.
    if (glm::dot(original - current, out - original) > 0.0f) {
        out = original;
        velocity = Vec3(0);
    }
    return out;
}

}  // namespace engine::math
