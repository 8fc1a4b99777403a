#pragma once
// Places the first-person weapon between the hip and the sights, bobs it with the steps,
// dips it on landing, and sets the view's zoom. Holds the bob and roll amounts the camera uses.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class PlayerCharacter;
class PlayerInput;
class PlayerWeapons;
class Walker;
class Look;

class IronSights : public engine::Component {
    ENGINE_TYPE(IronSights)
    static void reflect(engine::TypeBuilder<IronSights>& t);

    // Camera bob amounts: position (x sideways, y up) and angles (x yaw, y pitch, z roll).
    float bobPosX = 0.035f, bobPosY = 0.045f;
    float bobAngX = 0.04f, bobAngY = 0.05f, bobAngZ = 0.03f;
    // Roll amounts the camera applies.
    float sprintStrafeRoll = 1.6f;
    float walkStrafeRoll = 1.0f;
    float lookRoll = 0.02f;
    float slowMoLookRoll = 0.02f;
    float swimLookRoll = 0.03f;
    float rollReturnSpeed = 4;
    float rollReturnSpeedSwim = 2;
    // Offsets written by the camera and sway (metres in the weapon's frame).
    float side = 0;   // how hard the view is turning sideways, -1..1 (the camera rolls with it)
    float raise = 0;  // and up or down
    float jumpAmt = 0;  // landing dip for the weapon

    float aimTime = 0.18f;      // seconds from hip to sights
    float weaponBobAmount = 0.012f;
    float sprintLower = 0.08f;  // the weapon drops and tilts while sprinting
    float sprintTilt = 28;
    float defaultFov = 62;
    float fovSpeed = 10;
    float turnScale = 0.25f;  // side per degree turned in a frame

    float aimBlend = 0;     // 0 hip .. 1 in the sights
    float sprintBlend = 0;  // 0 .. 1 while sprinting
    engine::Vec3 bobOffset{0};  // the weapon's step bob this frame (metres)
    engine::Vec3 bobTilt{0};    // and its tilt (degrees)
    float fov = 62;             // field of view in force

    void onFirstFrame() override;
    void onFrame() override;

private:
    engine::Ref<PlayerCharacter> player_;
    engine::Ref<PlayerInput> input_;
    engine::Ref<Walker> walker_;
    engine::Ref<PlayerWeapons> weapons_;
    engine::Ref<Look> look_;
    float bobPhase_ = 0;
};

}  // namespace kit
