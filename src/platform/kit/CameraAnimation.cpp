/*
 * Turns the player's walking into a repeating sway and dip, which it leaves in camPosAnim and
 * camAngleAnim for others to read. The first frame looks up the Walker on playerObj; from then on
 * each frame picks a step rate and target strength from its state, eases weight and advances
 * phase. Without a Walker, or while time stands still, the last values stay.
 */
#include "platform/kit/CameraAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/kit/Walker.h"

namespace kit {

void CameraAnimation::reflect(engine::TypeBuilder<CameraAnimation>& t) {
    t.ENGINE_FIELD(CameraAnimation, playerObj)
        .ENGINE_FIELD(CameraAnimation, camPosAnim)
        .ENGINE_FIELD(CameraAnimation, camAngleAnim)
        .ENGINE_FIELD(CameraAnimation, walkStepRate)
        .ENGINE_FIELD(CameraAnimation, sprintStepRate)
        .ENGINE_FIELD(CameraAnimation, crouchStepRate)
        .ENGINE_FIELD(CameraAnimation, phase)
        .ENGINE_FIELD(CameraAnimation, weight)
        .executionOrder(-70);
}

void CameraAnimation::onFirstFrame() {
    if (auto* p = playerObj.get()) walker_ = p->getComponent<Walker>();
}

void CameraAnimation::onFrame() {
    float dt = runtime().time().deltaTime;
    Walker* w = walker_.get();
    if (dt <= 0 || !w) return;
    float speed = glm::length(engine::Vec3(w->velocity.x, 0, w->velocity.z));
    bool stepping = w->moving && w->grounded && !w->swimming;
    float rate = w->sprintActive ? sprintStepRate : (w->crouched || w->prone) ? crouchStepRate : walkStepRate;
    float strength = w->sprintActive ? 1.5f : (w->crouched || w->prone) ? 0.6f : 1.0f;
    // Sprinting at walkSpeed or faster aims for 1.5; crouching at half walkSpeed aims for 0.5 *
    // 0.6 = 0.3. The floor of 0.1 keeps a zero walkSpeed from dividing.
    float wantWeight = stepping ? std::min(speed / std::max(w->walkSpeed, 0.1f), 1.0f) * strength : 0.0f;
    weight = engine::math::moveTowards(weight, wantWeight, dt * 4);
    // Two steps per stride: the head dips on each footfall and sways once per stride.
    phase += dt * rate * 0.5f;
    // Drops whole strides, so phase stays below 1 and keeps its precision.
    phase -= std::floor(phase);
    const float tau = 6.2831853f;
    float sway = std::sin(phase * tau);
    float dip = -0.5f * (1 - std::cos(phase * 2 * tau));
    camPosAnim = engine::Vec2(sway * weight, dip * weight);
    camAngleAnim = engine::Vec3(sway * 0.5f * weight, dip * weight, sway * weight);
}

}  // namespace kit
