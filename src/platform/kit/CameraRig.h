#pragma once
// What the kit needs of the game's camera controller on the main camera, without knowing it.
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class ThirdPersonCharacter;

class CameraRig {
public:
    virtual ~CameraRig() = default;
    virtual bool thirdPersonActive() const = 0;
    virtual bool rotating() const = 0;  // the toggle-camera button is held to orbit freely
    // The visible body registers itself (CharacterComponent, CharacterObj, constantLooking).
    virtual void characterStarted(ThirdPersonCharacter& character, engine::GameObject& object,
                                  bool constantLooking) = 0;
    // The player was moved at once: follow without lag from here.
    virtual void playerTeleported(float time, engine::Vec3 playerPosition) = 0;
    virtual void setViewUnderwater(bool underwater) = 0;
    virtual void resetCameraAnglesAnim() = 0;

    // The rig on the main camera, or null when the scene has none (the kit then follows the
    // player with its own look component).
    static CameraRig* find();
};

}  // namespace kit
