/*
 * Works out each frame how far the weapon is between hip and sights, how far into a sprint, how it
 * bobs and what field of view applies. It reads the player's zoom flag, the walker's speed and the
 * look turn, through references found once on the first frame. The blends and offsets stay in
 * public fields for other code to use; only the field of view is written to the camera here.
 */
#include "platform/kit/IronSights.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/Look.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"

namespace kit {

using engine::Vec3;

void IronSights::reflect(engine::TypeBuilder<IronSights>& t) {
    t.ENGINE_FIELD(IronSights, bobPosX)
        .ENGINE_FIELD(IronSights, bobPosY)
        .ENGINE_FIELD(IronSights, bobAngX)
        .ENGINE_FIELD(IronSights, bobAngY)
        .ENGINE_FIELD(IronSights, bobAngZ)
        .ENGINE_FIELD(IronSights, sprintStrafeRoll)
        .ENGINE_FIELD(IronSights, walkStrafeRoll)
        .ENGINE_FIELD(IronSights, lookRoll)
        .ENGINE_FIELD(IronSights, slowMoLookRoll)
        .ENGINE_FIELD(IronSights, swimLookRoll)
        .ENGINE_FIELD(IronSights, rollReturnSpeed)
        .ENGINE_FIELD(IronSights, rollReturnSpeedSwim)
        .ENGINE_FIELD(IronSights, side)
        .ENGINE_FIELD(IronSights, raise)
        .ENGINE_FIELD(IronSights, jumpAmt)
        .ENGINE_FIELD(IronSights, aimTime)
        .ENGINE_FIELD(IronSights, weaponBobAmount)
        .ENGINE_FIELD(IronSights, sprintLower)
        .ENGINE_FIELD(IronSights, sprintTilt)
        .ENGINE_FIELD(IronSights, defaultFov)
        .ENGINE_FIELD(IronSights, fovSpeed)
        .ENGINE_FIELD(IronSights, turnScale)
        .ENGINE_FIELD(IronSights, aimBlend)
        .ENGINE_FIELD(IronSights, sprintBlend)
        .ENGINE_FIELD(IronSights, bobOffset)
        .ENGINE_FIELD(IronSights, bobTilt)
        .ENGINE_FIELD(IronSights, fov)
        .executionOrder(-60);
}

void IronSights::onFirstFrame() {
    player_ = getComponent<PlayerCharacter>();
    input_ = getComponent<PlayerInput>();
    walker_ = getComponent<Walker>();
    if (auto* pc = player_.get())
        if (auto* wo = pc->weaponObj.get()) weapons_ = wo->getComponent<PlayerWeapons>();
    fov = defaultFov;
    if (engine::Camera* cam = engine::Camera::main())
        if (engine::GameObject* pivot = cam->gameObject().parent()) look_ = pivot->getComponent<Look>();
}

void IronSights::onFrame() {
    float dt = runtime().time().deltaTime;
    if (dt <= 0) return;
    PlayerCharacter* pc = player_.get();
    Walker* w = walker_.get();
    bool zoomed = pc && pc->zoomed;
    // The blend moves at a steady rate: with aimTime 0.18, a 0.06 s frame covers a third of the
    // way.
    aimBlend = engine::math::moveTowards(aimBlend, zoomed ? 1.0f : 0.0f, dt / std::max(aimTime, 0.01f));
    bool sprint = w && w->sprintActive && w->moving;
    sprintBlend = engine::math::moveTowards(sprintBlend, sprint ? 1.0f : 0.0f, dt * 6);

    // How hard the view turns: the camera leans the horizon a touch into fast turns.
    if (Look* l = look_.get()) {
        // With turnScale 0.25, a 2 degree turn asks for 0.5, and 4 degrees or more reaches the
        // limit of 1.
        float wantSide = std::clamp(l->horizontalDelta * turnScale, -1.0f, 1.0f);
        side += (wantSide - side) * std::min(1.0f, dt * 10);
        raise *= std::max(0.0f, 1 - dt * 10);
    }

    // Weapon bob: a figure of eight with the steps, small in the sights.
    float speed = w ? glm::length(Vec3(w->velocity.x, 0, w->velocity.z)) : 0;
    // Walking speed gives 1 and faster movement up to 1.6. In the air it is 0, which stops the
    // step bob.
    float moveK = w && w->grounded ? std::clamp(speed / std::max(w->walkSpeed, 0.1f), 0.0f, 1.6f) : 0;
    // The phase advances 1.6 turns a second at rest and 2.7 at walking speed.
    bobPhase_ += dt * (1.6f + 1.1f * moveK) * 2 * 3.14159265f;
    // Exactly 100 turns are taken off, so the bob does not jump. The breathing runs at 0.3 of the
    // phase and loses 30 whole turns, so it stays continuous too; a new factor there must keep
    // that product whole.
    if (bobPhase_ > 1000) bobPhase_ -= 2 * 3.14159265f * 100;
    float amount = weaponBobAmount * moveK * (1 - 0.8f * aimBlend);
    float idle = 0.0015f * (1 - aimBlend);  // breathing when still
    // The vertical part dips twice for each sideways swing, lowest in the middle and highest at
    // either side.
    bobOffset = Vec3(std::sin(bobPhase_) * amount, -std::abs(std::cos(bobPhase_)) * amount * 0.8f + std::sin(bobPhase_ * 0.3f) * idle, 0);
    bobTilt = Vec3(0, 0, std::sin(bobPhase_) * 2.5f * moveK * (1 - aimBlend));

    // The view zooms in the sights.
    float wantFov = defaultFov;
    if (auto* pw = weapons_.get())
        if (auto* cur = pw->CurrentWeaponBehaviour.get())
            if (zoomed) wantFov = cur->zoomFov;
    fov = engine::math::lerp(fov, wantFov, dt * fovSpeed);
    // Easing closes only part of the gap each frame, so the last 0.05 degrees are snapped.
    if (std::abs(fov - wantFov) < 0.05f) fov = wantFov;
    if (engine::Camera* cam = engine::Camera::main()) cam->fieldOfView = fov;
}

}  // namespace kit
