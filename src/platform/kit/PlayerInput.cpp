/*
 * Samples the engine's input once a frame into plain fields that other components read. onCreated
 * adds the bindings this kit needs, onFirstFrame finds the player on the same object, and onFrame
 * then either refills the fields or clears them. While input is disabled, time is stopped or the
 * player is dead, the fields hold neutral values, so readers see no presses. Touch drags take a
 * side path: addTouchLook sums them in a private pair, and onFrame hands over the sum and starts
 * it again from zero.
 */
#include "platform/kit/PlayerInput.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

void PlayerInput::reflect(engine::TypeBuilder<PlayerInput>& t) {
    t.ENGINE_FIELD(PlayerInput, inputEnabled)
        .ENGINE_FIELD(PlayerInput, moveX)
        .ENGINE_FIELD(PlayerInput, moveY)
        .ENGINE_FIELD(PlayerInput, sprintHold)
        .ENGINE_FIELD(PlayerInput, jumpPress)
        .ENGINE_FIELD(PlayerInput, crouchPress)
        .ENGINE_FIELD(PlayerInput, pronePress)
        .ENGINE_FIELD(PlayerInput, leanLeftHold)
        .ENGINE_FIELD(PlayerInput, leanRightHold)
        .ENGINE_FIELD(PlayerInput, fireHold)
        .ENGINE_FIELD(PlayerInput, firePress)
        .ENGINE_FIELD(PlayerInput, aimHold)
        .ENGINE_FIELD(PlayerInput, reloadPress)
        .ENGINE_FIELD(PlayerInput, grenadeHold)
        .ENGINE_FIELD(PlayerInput, grenadePress)
        .ENGINE_FIELD(PlayerInput, meleePress)
        .ENGINE_FIELD(PlayerInput, usePress)
        .ENGINE_FIELD(PlayerInput, healthPackPress)
        .ENGINE_FIELD(PlayerInput, toggleCameraPress)
        .ENGINE_FIELD(PlayerInput, toggleCameraHold)
        .ENGINE_FIELD(PlayerInput, nextWeaponPress)
        .ENGINE_FIELD(PlayerInput, prevWeaponPress)
        .ENGINE_FIELD(PlayerInput, selectWeaponPress)
        .ENGINE_FIELD(PlayerInput, scroll)
        .ENGINE_FIELD(PlayerInput, lookX)
        .ENGINE_FIELD(PlayerInput, lookY)
        .ENGINE_FIELD(PlayerInput, padLookX)
        .ENGINE_FIELD(PlayerInput, padLookY)
        .ENGINE_FIELD(PlayerInput, touchLookX)
        .ENGINE_FIELD(PlayerInput, touchLookY)
        .method("clear", &PlayerInput::clear)
        .executionOrder(-200);
}

void PlayerInput::onCreated() {
    auto& in = runtime().system<engine::Input>();
    // The pad's right stick on its own, so look can treat it as a rate and the mouse as a delta.
    if (!in.knowsAxis("padLookX")) {
        // The input system belongs to the runtime and may already hold these bindings, so padLookX
        // stands for the whole batch: if that axis is known, none of the lines below run. A
        // binding added here is skipped in the same case.
        in.bindPadAxis("padLookX", engine::PadAxis::RightX);
        in.bindPadAxis("padLookY", engine::PadAxis::RightY, -1);
        in.bindKey("leanLeft", engine::Key::Q);
        in.bindKey("leanRight", engine::Key::X);
        in.bindPad("leanLeft", engine::PadButton::DpadLeft);
        in.bindPad("leanRight", engine::PadButton::DpadRight);
        in.bindKey("prone", engine::Key::Z);
        in.bindPad("prone", engine::PadButton::DpadDown);
        in.bindKey("melee", engine::Key::B);
        in.bindPad("reload", engine::PadButton::X);
        in.bindPad("nextWeapon", engine::PadButton::Y);
        in.bindKey("nextWeapon", engine::Key::Tab);
        in.bindKey("healthPack", engine::Key::H);
    }
}

// The reference may stay empty; onFrame then leaves out the death check and reads the controls as
// usual.
void PlayerInput::onFirstFrame() { player_ = getComponent<PlayerCharacter>(); }

// Puts each control back to neutral but leaves inputEnabled alone. The weapon choice goes to -1
// because 0 would mean the first weapon. The touch sums are dropped too, so a drag made during a
// pause does not swing the view on resuming.
void PlayerInput::clear() {
    moveX = moveY = 0;
    sprintHold = jumpPress = crouchPress = pronePress = false;
    leanLeftHold = leanRightHold = false;
    fireHold = firePress = aimHold = reloadPress = false;
    grenadeHold = grenadePress = meleePress = usePress = healthPackPress = false;
    toggleCameraPress = toggleCameraHold = false;
    nextWeaponPress = prevWeaponPress = false;
    selectWeaponPress = -1;
    scroll = lookX = lookY = padLookX = padLookY = touchLookX = touchLookY = 0;
    touchLookX_ = touchLookY_ = 0;
}

void PlayerInput::onDisabled() {
    clear();
    // onFrame sets the capture wish each frame, but it cannot withdraw it once this component is
    // disabled, so that happens here. The system is looked up in the form that can be null, and
    // skipped if it is.
    if (auto* in = runtime().findSystem<engine::Input>()) in->setPointerCaptureWanted(false);
}

void PlayerInput::onFrame() {
    auto& in = runtime().system<engine::Input>();
    // Mouse look wants the pointer while playing; paused menus give it back.
    bool playing = inputEnabled && runtime().time().timeScale > 0;
    in.setPointerCaptureWanted(playing);
    // A fallen player's controls do nothing (the pointer stays the game's: a match respawns).
    const PlayerCharacter* pc = player_.get();
    if (!playing || (pc && pc->dead)) {
        clear();
        return;
    }
    // Needed before the clamp because NaN passes through std::clamp unchanged. An infinite value
    // becomes 0 as well, not the nearest limit.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    moveX = std::clamp(finite(in.axis("moveX")), -1.0f, 1.0f);
    moveY = std::clamp(finite(in.axis("moveY")), -1.0f, 1.0f);
    // action reports a control for as long as it is held, actionDown only on the frame it goes
    // down. Fire, grenade and the camera toggle are read both ways, since their readers can need
    // either.
    sprintHold = in.action("sprint");
    jumpPress = in.actionDown("jump");
    crouchPress = in.actionDown("crouch");
    pronePress = in.actionDown("prone");
    leanLeftHold = in.action("leanLeft");
    leanRightHold = in.action("leanRight");
    fireHold = in.action("fire");
    firePress = in.actionDown("fire");
    aimHold = in.action("aim");
    reloadPress = in.actionDown("reload");
    grenadeHold = in.action("grenade");
    grenadePress = in.actionDown("grenade");
    meleePress = in.actionDown("melee");
    usePress = in.actionDown("use");
    healthPackPress = in.actionDown("healthPack");
    toggleCameraPress = in.actionDown("toggleCamera");
    toggleCameraHold = in.action("toggleCamera");
    nextWeaponPress = in.actionDown("nextWeapon");
    prevWeaponPress = in.actionDown("prevWeapon");
    selectWeaponPress = -1;
    static constexpr engine::Key numbers[] = {engine::Key::Num1, engine::Key::Num2, engine::Key::Num3,
                                              engine::Key::Num4, engine::Key::Num5, engine::Key::Num6,
                                              engine::Key::Num7, engine::Key::Num8, engine::Key::Num9};
    // Key 1 gives 0 and key 9 gives 8. The loop does not stop at a match, so if 3 and 5 go down in
    // the same frame the result is 4, the higher key.
    for (int i = 0; i < 9; ++i)
        if (in.keyDown(numbers[i])) selectWeaponPress = i;
    scroll = finite(in.axis("scroll"));
    // The pad axes have to be read before lookX and lookY, which subtract them: a combined lookX
    // of 5 with 1 from the pad leaves 4.
    padLookX = finite(in.axis("padLookX"));
    padLookY = finite(in.axis("padLookY"));
    // lookX carries the mouse delta, the driver's value and the pad together; the pad part is
    // taken out so it can be applied per second.
    lookX = finite(in.axis("lookX")) - padLookX;
    lookY = finite(in.axis("lookY")) - padLookY;
    // Takes all drags since the last frame at once: 3 and then 4 units arrive as 7. The sums must
    // be zeroed afterwards, or the same drag would turn the view again each frame.
    touchLookX = touchLookX_;
    touchLookY = -touchLookY_;  // screen y grows downwards
    touchLookX_ = touchLookY_ = 0;
}

}  // namespace kit
