#pragma once
// The player's controls for this frame, read from the engine's actions and axes: keyboard and
// mouse, game pad, the touch controls and the driver all arrive through the same names.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class PlayerCharacter;

class PlayerInput : public engine::Component {
    ENGINE_TYPE(PlayerInput)
    static void reflect(engine::TypeBuilder<PlayerInput>& t);

    bool inputEnabled = true;

    float moveX = 0, moveY = 0;  // -1..1
    bool sprintHold = false;
    bool jumpPress = false;
    bool crouchPress = false, pronePress = false;
    bool leanLeftHold = false, leanRightHold = false;
    // Written by the game too (automatic fire holds the trigger for one frame).
    bool fireHold = false;
    bool firePress = false;
    bool aimHold = false;
    bool reloadPress = false;
    bool grenadeHold = false, grenadePress = false;
    bool meleePress = false;
    bool usePress = false;
    bool healthPackPress = false;
    bool toggleCameraPress = false, toggleCameraHold = false;
    bool nextWeaponPress = false, prevWeaponPress = false;
    int selectWeaponPress = -1;  // a number key: position in the weapon order, -1 for none
    float scroll = 0;

    // Look this frame: mouse and driver as a per-frame delta (axis units), pad as a rate.
    float lookX = 0, lookY = 0;
    float padLookX = 0, padLookY = 0;
    float touchLookX = 0, touchLookY = 0;  // canvas units dragged this frame, y up

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDisabled() override;

    // Touch look drags add here between frames (canvas units); taken into lookX/lookY next frame.
    void addTouchLook(float dx, float dy) { touchLookX_ += dx, touchLookY_ += dy; }
    void clear();

private:
    float touchLookX_ = 0, touchLookY_ = 0;
    engine::Ref<PlayerCharacter> player_;
};

}  // namespace kit
