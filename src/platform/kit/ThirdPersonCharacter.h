#pragma once
// The player's visible body (the soldier model): shown in third person, turned to where the
// player moves or aims, animated from the walker's speed. Registers itself with the camera.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/kit/AnimState.h"

namespace kit {

class Walker;
class PlayerCharacter;

class ThirdPersonCharacter : public engine::Component {
    ENGINE_TYPE(ThirdPersonCharacter)
    static void reflect(engine::TypeBuilder<ThirdPersonCharacter>& t);

    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> model;      // the soldier (default: this object)
    engine::Ref<engine::Animator> animator;
    bool constantLooking = false;  // the camera stays in follow mode (always faces the aim)
    float switchTime = -10;        // when the camera last came back to first person
    float turnSpeed = 10;
    bool visible = false;
    // Footsteps, fired by the walk and run clips' events (heard in both views).
    std::vector<engine::AudioClipRef> footsteps;
    float footstepVolume = 0.5f;
    int stepsPlayed = 0;

    void onFirstFrame() override;
    void onFrame() override;
    void OnFootstep();
    void OnShot() {}

private:
    engine::Ref<Walker> walker_;
    engine::Ref<PlayerCharacter> player_;
    engine::Ref<engine::AudioSource> audio_;
    float yaw_ = 0;
    // Nothing sent yet, so the first frame always sets the animator.
    bool stateSent_ = false;
    AnimState lastState_ = AnimState::Still;
};

}  // namespace kit
