/*
 * Makes the soldier model follow the player's Walker and drives its animation and footstep sounds.
 * onFirstFrame looks up the components and registers with the camera rig. After that onFrame
 * copies the position, eases the yaw and feeds the animator from the walker's speed, while
 * OnFootstep plays a clip when it is called.
 */
#include "platform/kit/ThirdPersonCharacter.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/Layers.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Walker.h"

namespace kit {

using engine::Vec3;

void ThirdPersonCharacter::reflect(engine::TypeBuilder<ThirdPersonCharacter>& t) {
    t.ENGINE_FIELD(ThirdPersonCharacter, playerObj)
        .ENGINE_FIELD(ThirdPersonCharacter, model)
        .ENGINE_FIELD(ThirdPersonCharacter, animator)
        .ENGINE_FIELD(ThirdPersonCharacter, constantLooking)
        .ENGINE_FIELD(ThirdPersonCharacter, switchTime)
        .ENGINE_FIELD(ThirdPersonCharacter, turnSpeed)
        .ENGINE_FIELD(ThirdPersonCharacter, visible)
        .ENGINE_FIELD(ThirdPersonCharacter, footsteps)
        .ENGINE_FIELD(ThirdPersonCharacter, footstepVolume)
        .ENGINE_FIELD(ThirdPersonCharacter, stepsPlayed)
        .method("OnFootstep", &ThirdPersonCharacter::OnFootstep)
        .method("OnShot", &ThirdPersonCharacter::OnShot)
        .executionOrder(80);
}

void ThirdPersonCharacter::onFirstFrame() {
    if (auto* p = playerObj.get()) {
        walker_ = p->getComponent<Walker>();
        player_ = p->getComponent<PlayerCharacter>();
    }
    // The model must be settled first, because the animator is looked up on it when none was set.
    if (!model) model = &gameObject();
    if (!animator) animator = model->getComponent<engine::Animator>();
    audio_ = getComponent<engine::AudioSource>();
    if (CameraRig* rig = CameraRig::find()) rig->characterStarted(*this, gameObject(), constantLooking);
}

void ThirdPersonCharacter::onFrame() {
    float dt = runtime().time().deltaTime;
    Walker* w = walker_.get();
    if (dt <= 0 || !w) return;
    CameraRig* rig = CameraRig::find();
    visible = rig && rig->thirdPersonActive();
    // The body stays on its own layer, which first-person cameras do not draw.
    auto& pt = w->transform();
    // Vertical speed is left out, so falling or jumping on the spot does not count as walking.
    Vec3 v(w->velocity.x, 0, w->velocity.z);
    float speed = glm::length(v);
    // Face where the player aims; when moving freely in third person, face the way it runs.
    float targetYaw = engine::math::eulerAngles(pt.rotation()).y;
    bool aiming = (player_ && player_->zoomed) || constantLooking;
    // Below 0.5 the direction of travel is too unsteady to face. With x given first, yaw 0 looks
    // along +z, and a run along +x gives 90 degrees.
    if (speed > 0.5f && !aiming && w->sprintActive) targetYaw = std::atan2(v.x, v.z) * engine::math::kRad2Deg;
    // The default turnSpeed of 10 gives 600 degrees per second, so a half turn takes 0.3 s
    // whatever the frame rate.
    yaw_ = engine::math::moveTowardsAngle(yaw_, targetYaw, turnSpeed * 60 * dt);
    if (auto* m = model.get()) {
        // Prone is tested before crouched, so it wins if both are set. The drop is added to a
        // fresh copy of the walker's position and cannot pile up.
        float crouchDrop = w->prone ? -0.6f : w->crouched ? -0.35f : 0.0f;
        m->transform().setPosition(pt.position() + Vec3(0, crouchDrop, 0));
        m->transform().setRotation(engine::math::euler(Vec3(w->prone ? 70.0f : 0.0f, yaw_, 0)));
    }
    if (auto* a = animator.get()) {
        AnimState state = speed < 0.3f ? AnimState::Still : w->sprintActive ? AnimState::Run : AnimState::Walk;
        // The state is sent only when it changes; stateSent_ forces the first send, as Still is
        // also the initial value of lastState_.
        if (!stateSent_ || state != lastState_) {
            a->setInteger("AnimState", static_cast<int>(state));
            lastState_ = state;
            stateSent_ = true;
        }
        // Scales to the speed of the current gait, with a floor of 0.5: moving at 1 with a
        // walkSpeed of 4 gives 0.25, raised to 0.5.
        a->setFloat("MoveSpeed", state == AnimState::Still ? 1.0f
                                 : std::max(0.5f, speed / (state == AnimState::Run ? w->sprintSpeed : w->walkSpeed)));
    }
}

void ThirdPersonCharacter::OnFootstep() {
    Walker* w = walker_.get();
    if (!w || !w->grounded || !w->moving || footsteps.empty()) return;
    // Crouching steps are quiet; sprinting ones loud.
    float v = footstepVolume * (w->crouched || w->prone ? 0.4f : w->sprintActive ? 1.3f : 1.0f);
    // Clips play in turn: with three of them, steps 0 to 3 pick 0, 1, 2, 0. The check for an empty
    // list above also keeps this from dividing by zero.
    const auto& clip = footsteps[size_t(stepsPlayed++) % footsteps.size()];
    if (auto* a = audio_.get(); a && clip) a->playOneShot(clip, v);
}

}  // namespace kit
