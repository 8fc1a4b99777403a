/*
 * Turns the weapon rig after the main camera with a slight delay and works out a small sideways
 * and vertical offset from how far the view turned. The offsets are left in localSide and
 * localRaise; only the rotation is applied here. Each frame compares the camera with the rotation
 * kept from the frame before.
 */
#include "platform/kit/GunSway.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

using engine::Vec3;

void GunSway::reflect(engine::TypeBuilder<GunSway>& t) {
    t.ENGINE_FIELD(GunSway, swayAmount)
        .ENGINE_FIELD(GunSway, maxSway)
        .ENGINE_FIELD(GunSway, swaySmooth)
        .ENGINE_FIELD(GunSway, rotationLag)
        .ENGINE_FIELD(GunSway, aimFactor)
        .ENGINE_FIELD(GunSway, localSide)
        .ENGINE_FIELD(GunSway, localRaise)
        .executionOrder(50);
}

// Forgetting the old rotation makes the next frame snap to the camera, so turns made while
// disabled cause no swing.
void GunSway::onEnabled() { hasLast_ = false; }

void GunSway::onFrame() {
    float dt = runtime().time().deltaTime;
    engine::Camera* cam = engine::Camera::main();
    if (dt <= 0 || !cam) return;
    engine::Quat camRot = cam->transform().rotation();
    auto& t = transform();
    if (!hasLast_) {
        lastCamera_ = camRot;
        t.setRotation(camRot);
        hasLast_ = true;
    }
    // How far the view turned this frame, in the view's own axes.
    engine::Quat delta = glm::inverse(lastCamera_) * camRot;
    Vec3 e = engine::math::eulerAngles(delta);
    // Small backward turns can come out as nearly a full circle: 358 degrees becomes -2.
    auto signedAngle = [](float a) { return a > 180 ? a - 360 : a; };
    float yawTurn = signedAngle(e.y), pitchTurn = signedAngle(e.x);
    lastCamera_ = camRot;

    bool zoomed = PlayerCharacter::Instance && PlayerCharacter::Instance->zoomed;
    float k = swayAmount * (zoomed ? aimFactor : 1.0f);
    float wantSide = std::clamp(-yawTurn * k, -maxSway, maxSway);
    float wantRaise = std::clamp(pitchTurn * k, -maxSway, maxSway);
    // The cap stops a long frame from overshooting: 8 * 0.2 s would otherwise be 1.6.
    float f = std::min(1.0f, swaySmooth * dt);
    localSide += (wantSide - localSide) * f;
    localRaise += (wantRaise - localRaise) * f;
    // The rig trails the view a touch, so fast turns show the weapon's weight.
    t.setRotation(engine::math::slerp(t.rotation(), camRot, std::min(1.0f, rotationLag * dt * (zoomed ? 3.0f : 1.0f))));
}

}  // namespace kit
