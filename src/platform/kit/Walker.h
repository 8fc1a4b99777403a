#pragma once
// Moves the player's capsule: walk, sprint, crouch, prone, jump, lean out of cover, swim,
// and falls. Drives the engine's CharacterMover; NPCs and the camera read its state.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/SphereCollider.h"

namespace kit {

class PlayerInput;
class PlayerCharacter;

class Walker : public engine::Component {
    ENGINE_TYPE(Walker)
    static void reflect(engine::TypeBuilder<Walker>& t);

    // Speeds in metres per second.
    float walkSpeed = 4.3f;
    float sprintSpeed = 6.8f;
    float crouchSpeed = 2.2f;
    float proneSpeed = 0.9f;
    float swimSpeed = 2.6f;
    float aimSpeedFactor = 0.6f;   // walking while aiming down the sights
    float backwardFactor = 0.8f;   // walking backwards is a little slower
    float groundAcceleration = 40;  // m/s^2 towards the wanted speed
    float airControl = 0.25f;       // share of ground acceleration in the air
    float jumpHeight = 1.0f;
    float gravity = 18;             // a touch stronger than real: jumps feel snappy
    float maxFallSpeed = 40;
    float fallDamageHeight = 5;     // falls longer than this hurt
    float fallDamagePerMetre = 12;

    // Stances: capsule heights and eye heights above the feet, and how long a change takes.
    float standHeight = 1.8f, crouchHeight = 1.2f, proneHeight = 0.7f;
    float standEye = 1.62f, crouchEye = 1.05f, proneEye = 0.42f;
    float crouchTime = 0.25f;   // seconds to go from one stance height to the next
    float leanDistance = 0.5f;  // sideways shift of the eyes at full lean
    float leanAngle = 12;       // degrees of roll at full lean (the camera reads leanAmt)
    float leanTime = 0.2f;      // seconds to full lean

    // Rig.
    engine::Ref<engine::CharacterMover> capsule;   // the body capsule
    engine::Ref<engine::GameObject> leanObj;       // marks the head while leaning
    engine::Ref<engine::SphereCollider> leanCol;   // NPCs can hit a leaning head
    engine::Ref<engine::GameObject> mainObj;       // the root the player was created under

    // State others read.
    bool sprintActive = false;
    bool crouched = false;
    bool prone = false;
    bool moving = false;
    bool swimming = false;
    bool jumping = false;
    bool grounded = true;
    float fallingDistance = 0;  // how far the player has fallen since the top of this fall
    float midPos = 1.62f;       // eye height above the player's origin, eased between stances
    float camDampSpeed = 0.1f;  // smoothing time the camera uses for the eye height
    float inputX = 0;           // horizontal input (strafe) this frame
    float inputY = 0;
    float leanAmt = 0;          // -1 full left .. 1 full right
    float leanPos = 0;          // sideways eye shift in metres (signed)
    float dropTime = -10;       // time the player last let go of a carried object
    float heightMod = 1.62f;    // eye height of the current stance: added to the reach of eye casts
    engine::Vec3 velocity{0};
    float lastLandTime = -10;
    float lastLandSpeed = 0;    // vertical speed at the last landing (m/s, positive)

    float capsuleHeight() const;
    engine::Vec3 eyePosition() const;  // world

    // Stance requests (the controls call these; a blocked stand-up keeps the stance).
    void Crouch();
    void Prone();
    void Stand();
    void Jump();
    // Inside water this deep or more the player swims (set by water zones; 0 when dry).
    void setWaterDepth(float surfaceY, bool inWater);

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    bool canStandTo(float height) const;
    void updateStance(float dt);
    void updateLean(float dt, bool wantLeft, bool wantRight);
    engine::Ref<PlayerInput> input_;
    engine::Ref<PlayerCharacter> player_;
    float targetHeight_ = 1.8f;
    float verticalSpeed_ = 0;
    float fallTopY_ = 0;
    bool wasGrounded_ = true;
    bool jumpQueued_ = false;
    bool inWater_ = false;
    float waterSurfaceY_ = 0;
};

}  // namespace kit
