/*
 * Turns look input into a yaw and a pitch in degrees, lays recoil and shake over them, and writes
 * the sum to the pivot as a rotation. Recoil and shake are kept apart from yaw and pitch, so as
 * they die away the view returns to where the player aimed it. Other code adds kicks between
 * frames; onFrame applies and decays them. The pivot's position is written only in first person
 * with no CameraRig found.
 */
#include "platform/kit/Look.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CameraAnimation.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/HookPoints.h"
#include "platform/kit/IronSights.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/Walker.h"

namespace kit {

using engine::Vec3;
namespace math = engine::math;

void Look::reflect(engine::TypeBuilder<Look>& t) {
    t.ENGINE_FIELD(Look, playerObj)
        .ENGINE_FIELD(Look, yaw)
        .ENGINE_FIELD(Look, pitch)
        .ENGINE_FIELD(Look, minPitch)
        .ENGINE_FIELD(Look, maxPitch)
        .ENGINE_FIELD(Look, recoilX)
        .ENGINE_FIELD(Look, recoilY)
        .ENGINE_FIELD(Look, recoilRecovery)
        .ENGINE_FIELD(Look, shake)
        .ENGINE_FIELD(Look, horizontalDelta)
        .ENGINE_FIELD(Look, xQuat)
        .ENGINE_FIELD(Look, yQuat)
        .ENGINE_FIELD(Look, originalRotation)
        .ENGINE_FIELD(Look, playerMovedTime)
        .ENGINE_FIELD(Look, thirdPerson)
        .ENGINE_FIELD(Look, idleRotate)
        .ENGINE_FIELD(Look, mouseDegrees)
        .ENGINE_FIELD(Look, touchDegrees)
        .ENGINE_FIELD(Look, padDegreesPerSecond)
        .ENGINE_FIELD(Look, aimFactor)
        .ENGINE_FIELD(Look, invertY)
        .ENGINE_FIELD(Look, sensitivity)
        .ENGINE_FIELD(Look, defaultSensitivity)
        .method("AddRecoil", &Look::AddRecoil)
        .method("Shake", &Look::Shake)
        .method("SetYaw", &Look::SetYaw)
        .method("readSensitivity", &Look::readSensitivity)
        .executionOrder(-80);
}

void Look::onFirstFrame() {
    if (auto* p = playerObj.get()) {
        input_ = p->getComponent<PlayerInput>();
        walker_ = p->getComponent<Walker>();
    }
    // Start facing the way the pivot was authored.
    Vec3 f = transform().forward();
    // Yaw 0 faces +Z and 90 faces +X, hence x before z. Pitch is not read from the pivot.
    yaw = std::atan2(f.x, f.z) * math::kRad2Deg;
    sensitivity = readSensitivity();
}

void Look::onEnabled() { sensitivity = readSensitivity(); }

float Look::readSensitivity() const {
    // Without a hook the -1 falls through to the default below.
    float s = HookPoints::lookSensitivity ? HookPoints::lookSensitivity() : -1.0f;
    // Nothing stored (or a value no slider can give): the default feel.
    if (!std::isfinite(s) || s <= 0) return defaultSensitivity;
    return std::clamp(s, 0.05f, 5.0f);
}

float Look::lookScale() const {
    float s = sensitivity;
    // Relies on onFrame having refreshed aimed_ earlier in the same frame.
    if (aimed_) s *= aimFactor;
    return s;
}

void Look::AddRecoil(float pitchKick, float yawKick) {
    // A NaN let in here would stay for good, since the decay only multiplies.
    if (!std::isfinite(pitchKick) || !std::isfinite(yawKick)) return;
    recoilX += pitchKick;
    recoilY += yawKick;
}

void Look::Shake(float degrees) {
    if (!std::isfinite(degrees)) return;
    // The stronger shake wins instead of adding up: with 3 degrees left, a new 2 changes nothing.
    shake = std::clamp(std::max(shake, degrees), 0.0f, 10.0f);
}

void Look::SetYaw(float degrees) {
    if (!std::isfinite(degrees)) return;
    yaw = degrees;
    // Leftover sideways recoil would turn the view off the requested heading.
    recoilY = 0;
    playerMovedTime = float(runtime().time().time);
}

void Look::onFrame() {
    const auto& time = runtime().time();
    float dt = time.deltaTime;
    if (dt <= 0) return;
    // The settings panel can change it during play.
    sensitivity = readSensitivity();
    PlayerInput* in = input_.get();
    aimed_ = false;
    if (auto* p = playerObj.get())
        if (auto* pc = p->getComponent<PlayerCharacter>()) aimed_ = pc->zoomed;

    float dYaw = 0, dPitch = 0;
    if (in) {
        float s = lookScale();
        // Only the pad is a rate and needs dt: full tilt for 0.02 s gives 170 * 0.02 = 3.4
        // degrees, before scaling.
        dYaw = (in->lookX * mouseDegrees + in->touchLookX * touchDegrees + in->padLookX * padDegreesPerSecond * dt) * s;
        dPitch = (in->lookY * mouseDegrees + in->touchLookY * touchDegrees + in->padLookY * padDegreesPerSecond * dt) * s;
        if (invertY) dPitch = -dPitch;
    }
    horizontalDelta = dYaw;
    // Wraps into -180..180: 170 plus a turn of 20 becomes -170, while horizontalDelta still says
    // 20.
    yaw = math::repeat(yaw + dYaw + 180.0f, 360.0f) - 180.0f;
    pitch = std::clamp(pitch + dPitch, minPitch, maxPitch);
    // Recoil settles back on its own.
    float settle = std::exp(-recoilRecovery * dt);
    // The exponential makes settling independent of frame rate: at a recovery of 9, about 41% is
    // left after 0.1 s.
    recoilX *= settle;
    recoilY *= settle;
    if (std::abs(recoilX) < 1e-4f) recoilX = 0;
    if (std::abs(recoilY) < 1e-4f) recoilY = 0;

    // A shake: a quick wobble on both axes that dies away.
    float shakeYaw = 0, shakePitch = 0;
    if (shake > 0) {
        float t = float(time.time);
        shakeYaw = shake * std::sin(t * 43.0f);
        shakePitch = shake * std::sin(t * 37.0f + 1.3f) * 0.8f;
        // About 2% is left after one second; the cutoff below then ends the tail.
        shake *= std::exp(-4.0f * dt);
        if (shake < 0.01f) shake = 0;
    }
    xQuat = math::angleAxis(yaw + recoilY + shakeYaw, Vec3(0, 1, 0));
    // Negated because a positive turn about X tips the view down. Recoil and shake come after the
    // clamp, so they may carry the view past maxPitch.
    yQuat = math::angleAxis(-(pitch + recoilX + shakePitch), Vec3(1, 0, 0));
    if (thirdPerson) return;  // the camera controller places the pivot in third person
    // Pitch is applied inside yaw, which keeps the horizon level.
    transform().setRotation(xQuat * yQuat);

    // No camera controller on the main camera: follow the player's eyes ourselves.
    if (CameraRig::find()) return;
    Walker* w = walker_.get();
    if (!w) return;
    Vec3 eye = w->eyePosition();
    if (auto* anim = getComponent<CameraAnimation>())
        if (auto* sights = w->getComponent<IronSights>()) {
            const auto& pt = w->transform();
            eye += pt.right() * (anim->camPosAnim.x * sights->bobPosX) + Vec3(0, anim->camPosAnim.y * sights->bobPosY, 0);
        }
    transform().setPosition(eye);
    // Replaces the rotation set above with one that also rolls about the view axis by the lean.
    transform().setRotation(xQuat * yQuat * math::euler(Vec3(0, 0, -w->leanAmt * w->leanAngle)));
}

}  // namespace kit
