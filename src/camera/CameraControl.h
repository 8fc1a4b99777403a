#pragma once
// The player camera: follows the player's eyes in first person (bob, lean, roll, landing dip)
// and orbits behind the shoulder in third person (zoom, pulled in by walls).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/kit/CameraRig.h"

namespace engine {
class Animator;
class Camera;
}

namespace kit {
class PlayerCharacter;
class Walker;
class Look;
class IronSights;
class GunSway;
class CameraAnimation;
class PlayerInput;
class ThirdPersonCharacter;
class PlayerWeapons;
class WeaponBehaviour;
class WorldRecenter;
}  // namespace kit

namespace sortie {

// The kit asks the camera through kit::CameraRig, whose questions share the names of our
// fields; this layer answers them so the fields keep their names.
class CameraRigAnswers : public kit::CameraRig {
public:
    bool thirdPersonActive() const final { return inThirdPerson(); }
    bool rotating() const final { return orbitingFreely(); }

protected:
    virtual bool inThirdPerson() const = 0;
    virtual bool orbitingFreely() const = 0;
};

class CameraControl : public engine::Component, public CameraRigAnswers {
    ENGINE_TYPE(CameraControl)
    static void reflect(engine::TypeBuilder<CameraControl>& t);

    // Rig, wired on the first frame (playerObj is authored).
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::GameObject> weaponObj;
    engine::Ref<engine::Transform> myTransform;
    engine::Ref<kit::Walker> WalkerComponent;
    engine::Ref<kit::IronSights> SightsComponent;
    engine::Ref<kit::Look> LookComponent;
    engine::Ref<kit::WorldRecenter> RecenterComponent;  // optional
    engine::Ref<kit::PlayerCharacter> PlayerComponent;
    engine::Ref<kit::PlayerInput> InputComponent;
    engine::Ref<kit::GunSway> SwayComponent;
    engine::Ref<kit::CameraAnimation> CamAnimComponent;
    engine::Ref<engine::Animator> CameraAnimController;
    engine::Ref<kit::PlayerWeapons> WeaponsComponent;
    engine::Ref<kit::WeaponBehaviour> CurrentWeaponComponent;  // copied every frame
    // Set by the third-person character when it starts; may stay empty.
    engine::Ref<engine::GameObject> CharacterObj;
    engine::Ref<kit::ThirdPersonCharacter> CharacterComponent;
    bool constantLooking = false;

    engine::Vec3 CameraAnglesAnim{0, 0, 0};  // driven by the camera's animation clips
    engine::Quat tempCamAngles{0, 0, 0, 0};
    float deltaAmt = 0;
    float returnSpeedAmt = 4;

    // Landing dip.
    bool landState = false;
    float landStartTime = 0;
    float landTime = 0.35f;
    float landAmt = 1;
    float landValue = 0;
    float gunDown = 0;

    bool allowThirdPerson = true;
    bool allowFirstPerson = true;
    bool thirdPersonActive = false;

    // Follow point.
    engine::Vec3 dampVel{0, 0, 0};
    float camSmoothSpeed = 0.075f;
    float lerpSpeedAmt = 0;
    engine::Ref<engine::Transform> playerObjTransform;
    engine::Ref<engine::Transform> mainCameraTransform;
    float movingTime = 0;  // written by the player mover when it teleports the player
    engine::Vec3 targetPos{1, 1, 1};
    engine::Vec3 targetPos2{0, 0, 0};
    engine::Vec3 camPos{0, 0, 0};
    engine::Vec3 tempLerpPos{1, 1, 1};
    float rollAmt = 0;
    float lookRollAmt = 0;

    // Third person.
    engine::Vec2 offset{0.5f, 0.35f};  // x: toward the right shoulder, y: up
    engine::Vec2 offsetAmt{0, 0};
    float minZoom = 1.45f;
    float maxZoom = 10;
    float vertical = 0;
    float horizontal = 0;
    float verticalMin = -25;
    float verticalMax = 85;
    bool angleState = false;
    bool tpState = false;
    float tpPressTime = 0;
    bool tpPressState = true;
    bool rotating = false;
    bool idleRotating = false;
    bool rotated = false;
    float zoomDistance = 0;
    float previousZoomDist = 0;
    bool zoomState = false;
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;
    float smoothedDistance = 0;
    float targetDistance = 0;
    float currentDistance = 0;
    engine::Vec3 direction{0, 0, 0};
    engine::Quat camRotation{0, 0, 0, 0};
    bool tpSwitching = false;
    bool tpScopeState = false;
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;
    float distanceVelocity = 0;

    // Eye height and stance.
    float dampVelocity = 0;
    float dampOrg = 0;
    float stancePos = 0;
    float stancePosAmt = 0;

    // The player's fall when killed: the eyes drop toward the ground and the view rolls over.
    float deathDrop = 1.3f;      // metres the eyes fall (never below the feet)
    float deathRoll = 70;        // degrees
    float deathFallTime = 0.75f;
    bool fallen = false;         // showing the fall; read by tests

    bool viewUnderwater = false;  // written by water zones
    int clipMask = 0;             // layers that pull the third-person camera in

    // Angle reduced by its remainder of 360 (sign kept), then clamped.
    static float ClampAngle(float angle, float min, float max);
    // The pull-in of the orbit along `direction` from `target`: 0 when the way is clear.
    float AdjustLineOfSight(engine::Vec3 target, engine::Vec3 direction) const;

    // False when the rig lacked a piece on the first frame (logged once): the camera stays put.
    bool rigReady() const { return rigReady_; }

    void onFirstFrame() override;
    void onFrame() override;

    // What the kit tells the camera (kit::CameraRig).
    void characterStarted(kit::ThirdPersonCharacter& character, engine::GameObject& object,
                          bool constantLooking) override;
    void playerTeleported(float time, engine::Vec3 playerPosition) override;
    void setViewUnderwater(bool underwater) override;
    void resetCameraAnglesAnim() override;

protected:
    bool inThirdPerson() const override { return thirdPersonActive; }
    bool orbitingFreely() const override { return rotating; }

private:
    bool wire();
    bool rigIntact();
    void toggleInput(float now, float dt);
    void scopeForcedFirstPerson(float now);
    void followPoint(float now, float dt, float smoothDt, float timeScale);
    void firstPersonView(float now, float dt, float timeScale);
    void leaveThirdPerson(float now);
    void thirdPersonFrame(float now, float dt, float smoothDt, float timeScale);
    void orbitDistanceAndZoom(float now, float dt, float smoothDt);
    void switchBack(float now, float dt, float smoothDt);
    void placeOrbit(float now);
    void landingDip(float now, float dt);
    void fallenView(float now);
    void showView();
    bool aiming() const;

    engine::Ref<engine::Transform> pivot_;  // the main camera's parent
    // What the cameras draw: the body in third person, the weapon view in first person.
    engine::Ref<engine::Camera> viewCamera_, weaponCamera_;
    int firstPersonCulling_ = -1;
    bool showingThird_ = false;
    bool rigReady_ = false;
    bool rigLost_ = false;
    float fallStart_ = 0;
    engine::Vec3 fallFrom_{0};
    engine::Quat fallRotation_{1, 0, 0, 0};
    float fallFloor_ = 0;
};

}  // namespace sortie
