#pragma once
// Turns the camera pivot with the player's look input (touch drag, mouse, pad), scaled by
// the sensitivity the player chose in the settings, plus the weapon's recoil.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class PlayerInput;
class Walker;

class Look : public engine::Component {
    ENGINE_TYPE(Look)
    static void reflect(engine::TypeBuilder<Look>& t);

    engine::Ref<engine::GameObject> playerObj;  // carries PlayerInput and Walker

    float yaw = 0;    // degrees, free
    float pitch = 0;  // degrees, signed, + looks up; kept within -180..180
    float minPitch = -80, maxPitch = 80;
    float recoilX = 0;  // pitch recoil still applied (degrees)
    float recoilY = 0;  // yaw recoil still applied
    float recoilRecovery = 9;  // how fast recoil settles (1/s)
    float shake = 0;           // shake still applied (degrees)
    float horizontalDelta = 0;  // yaw change this frame (degrees)
    engine::Quat xQuat{1, 0, 0, 0}, yQuat{1, 0, 0, 0}, originalRotation{1, 0, 0, 0};
    float playerMovedTime = -10;
    bool thirdPerson = false;
    bool idleRotate = false;

    // Degrees per axis unit at sensitivity 1: mouse and touch (per-frame deltas) and pad (per second).
    float mouseDegrees = 1.2f;
    float touchDegrees = 0.22f;  // per canvas unit dragged
    float padDegreesPerSecond = 170;
    float aimFactor = 0.55f;     // slower look while aiming down the sights
    bool invertY = false;
    // The stored sensitivity in force (1 when the player never chose one).
    float sensitivity = 1;
    float defaultSensitivity = 1;

    void onFirstFrame() override;
    void onEnabled() override;
    void onFrame() override;

    void AddRecoil(float pitchKick, float yawKick);
    // Shakes the view (a blast nearby): degrees at the start, dying away in about a second.
    void Shake(float degrees);
    // Turns the view to face a world direction at once (spawn points, teleports).
    void SetYaw(float degrees);
    float readSensitivity() const;

    // Scale the input gets this frame (sensitivity, aiming).
    float lookScale() const;

private:
    engine::Ref<PlayerInput> input_;
    engine::Ref<Walker> walker_;
    bool aimed_ = false;
};

}  // namespace kit
