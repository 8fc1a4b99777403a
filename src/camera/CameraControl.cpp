/*
 * Places the player's camera every frame, in first person, in a third-person orbit, or falling to
 * the ground at death. The first frame collects the rig's components, and later frames do nothing
 * unless that succeeded and the required pieces still exist. Each running frame settles which view
 * applies, works out a smoothed follow point, camPos, and hands it to the chosen view, which moves
 * the pivot, the camera or both. thirdPersonActive is the wanted view, while tpState records that
 * the orbit's setup has run and still has to be undone. The landing dip runs last, even when time
 * stands still.
 */
#include "camera/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraAnimation.h"
#include "platform/kit/GunSway.h"
#include "platform/kit/IronSights.h"
#include "platform/kit/Layers.h"
#include "platform/kit/Look.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/ThirdPersonCharacter.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"
#include "platform/kit/WorldRecenter.h"

namespace sortie {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
namespace m = engine::math;

// Members with a trailing underscore, such as pivot_ and fallStart_, are not registered here: they
// are working state that wire, showView and fallenView fill in while the game runs.
void CameraControl::reflect(engine::TypeBuilder<CameraControl>& t) {
    t.ENGINE_FIELD(CameraControl, playerObj)
        .ENGINE_FIELD(CameraControl, weaponObj)
        .ENGINE_FIELD(CameraControl, myTransform)
        .ENGINE_FIELD(CameraControl, WalkerComponent)
        .ENGINE_FIELD(CameraControl, SightsComponent)
        .ENGINE_FIELD(CameraControl, LookComponent)
        .ENGINE_FIELD(CameraControl, RecenterComponent)
        .ENGINE_FIELD(CameraControl, PlayerComponent)
        .ENGINE_FIELD(CameraControl, InputComponent)
        .ENGINE_FIELD(CameraControl, SwayComponent)
        .ENGINE_FIELD(CameraControl, CamAnimComponent)
        .ENGINE_FIELD(CameraControl, CameraAnimController)
        .ENGINE_FIELD(CameraControl, WeaponsComponent)
        .ENGINE_FIELD(CameraControl, CurrentWeaponComponent)
        .ENGINE_FIELD(CameraControl, CharacterObj)
        .ENGINE_FIELD(CameraControl, CharacterComponent)
        .ENGINE_FIELD(CameraControl, constantLooking)
        .ENGINE_FIELD(CameraControl, CameraAnglesAnim)
        .ENGINE_FIELD(CameraControl, tempCamAngles)
        .ENGINE_FIELD(CameraControl, deltaAmt)
        .ENGINE_FIELD(CameraControl, returnSpeedAmt)
        .ENGINE_FIELD(CameraControl, landState)
        .ENGINE_FIELD(CameraControl, landStartTime)
        .ENGINE_FIELD(CameraControl, landTime)
        .ENGINE_FIELD(CameraControl, landAmt)
        .ENGINE_FIELD(CameraControl, landValue)
        .ENGINE_FIELD(CameraControl, gunDown)
        .ENGINE_FIELD(CameraControl, allowThirdPerson)
        .ENGINE_FIELD(CameraControl, allowFirstPerson)
        .ENGINE_FIELD(CameraControl, thirdPersonActive)
        .ENGINE_FIELD(CameraControl, dampVel)
        .ENGINE_FIELD(CameraControl, camSmoothSpeed)
        .ENGINE_FIELD(CameraControl, lerpSpeedAmt)
        .ENGINE_FIELD(CameraControl, playerObjTransform)
        .ENGINE_FIELD(CameraControl, mainCameraTransform)
        .ENGINE_FIELD(CameraControl, movingTime)
        .ENGINE_FIELD(CameraControl, targetPos)
        .ENGINE_FIELD(CameraControl, targetPos2)
        .ENGINE_FIELD(CameraControl, camPos)
        .ENGINE_FIELD(CameraControl, tempLerpPos)
        .ENGINE_FIELD(CameraControl, deathDrop)
        .ENGINE_FIELD(CameraControl, deathRoll)
        .ENGINE_FIELD(CameraControl, deathFallTime)
        .ENGINE_FIELD(CameraControl, fallen)
        .ENGINE_FIELD(CameraControl, rollAmt)
        .ENGINE_FIELD(CameraControl, lookRollAmt)
        .ENGINE_FIELD(CameraControl, offset)
        .ENGINE_FIELD(CameraControl, offsetAmt)
        .ENGINE_FIELD(CameraControl, minZoom)
        .ENGINE_FIELD(CameraControl, maxZoom)
        .ENGINE_FIELD(CameraControl, vertical)
        .ENGINE_FIELD(CameraControl, horizontal)
        .ENGINE_FIELD(CameraControl, verticalMin)
        .ENGINE_FIELD(CameraControl, verticalMax)
        .ENGINE_FIELD(CameraControl, angleState)
        .ENGINE_FIELD(CameraControl, tpState)
        .ENGINE_FIELD(CameraControl, tpPressTime)
        .ENGINE_FIELD(CameraControl, tpPressState)
        .ENGINE_FIELD(CameraControl, rotating)
        .ENGINE_FIELD(CameraControl, idleRotating)
        .ENGINE_FIELD(CameraControl, rotated)
        .ENGINE_FIELD(CameraControl, zoomDistance)
        .ENGINE_FIELD(CameraControl, previousZoomDist)
        .ENGINE_FIELD(CameraControl, zoomState)
        .ENGINE_FIELD(CameraControl, sphereSizeTpCol)
        .ENGINE_FIELD(CameraControl, rayTestPadding)
        .ENGINE_FIELD(CameraControl, smoothedDistance)
        .ENGINE_FIELD(CameraControl, targetDistance)
        .ENGINE_FIELD(CameraControl, currentDistance)
        .ENGINE_FIELD(CameraControl, direction)
        .ENGINE_FIELD(CameraControl, camRotation)
        .ENGINE_FIELD(CameraControl, tpSwitching)
        .ENGINE_FIELD(CameraControl, tpScopeState)
        .ENGINE_FIELD(CameraControl, fpZoomHeadHeight)
        .ENGINE_FIELD(CameraControl, tpModeSwitchZoomDist)
        .ENGINE_FIELD(CameraControl, distanceVelocity)
        .ENGINE_FIELD(CameraControl, dampVelocity)
        .ENGINE_FIELD(CameraControl, dampOrg)
        .ENGINE_FIELD(CameraControl, stancePos)
        .ENGINE_FIELD(CameraControl, stancePosAmt)
        .ENGINE_FIELD(CameraControl, viewUnderwater)
        .ENGINE_FIELD(CameraControl, clipMask)
        .method("AdjustLineOfSight", &CameraControl::AdjustLineOfSight)
        // After the walker has moved and the look has turned; before the sway and the weapons
        // follow the camera.
        .executionOrder(0);
}

// Wraps by whole turns before limiting, and fmod keeps the sign: 370 becomes 10 and -370 becomes
// -10. With limits of -360 and 360 only the wrap has an effect.
float CameraControl::ClampAngle(float angle, float min, float max) {
    float a = std::fmod(angle, 360.0f);
    return a < min ? min : (a > max ? max : a);
}

// Returns a correction to add to the orbit distance, not a distance: 0 means the view is clear.
// With zoomDistance 3 and a hit at 2 the result is -1 plus rayTestPadding, so the camera comes in
// by about one unit.
float CameraControl::AdjustLineOfSight(Vec3 target, Vec3 dir) const {
    // No way to look along: nothing to pull in (a cast along a zero vector has no direction).
    if (!(glm::dot(dir, dir) > 1e-12f) || !(zoomDistance > 0.0f)) return 0.0f;
    // Trigger volumes (water, move triggers) are not scenery.
    engine::QueryFilter filter(uint32_t(clipMask), true);
    engine::RaycastHit hit;
    if (!runtime().system<engine::PhysicsWorld>().sphereCast(target, sphereSizeTpCol, dir, zoomDistance, hit, filter))
        return 0.0f;
    // A first hit on an object with either tag counts as a clear view, so such objects do not pull
    // the camera in.
    if (engine::Collider* c = hit.collider.get()) {
        const engine::GameObject& o = c->gameObject();
        if (o.compareTag("Usable") || o.compareTag("NoHitMark")) return 0.0f;
    }
    return hit.distance - zoomDistance + rayTestPadding;
}

// ---------------------------------------------------------------------------
// First frame: find the rig once; every later frame works from these references.

bool CameraControl::wire() {
    // Collects the names of all absent pieces, so that one log line reports the whole problem
    // instead of just the first gap.
    std::string missing;
    auto need = [&missing](bool present, const char* what) {
        if (present) return;
        if (!missing.empty()) missing += ", ";
        missing += what;
    };
    // Each later check passes when the object it would search is itself absent. A missing player
    // is therefore reported once, not again for every component that should sit on it.
    engine::GameObject* player = playerObj.get();
    myTransform = &transform();
    mainCameraTransform = &transform();
    playerObjTransform = player ? &player->transform() : nullptr;
    need(player != nullptr, "playerObj (the player object)");

    if (player) PlayerComponent = player->getComponent<kit::PlayerCharacter>();
    need(bool(PlayerComponent), "the player component (PlayerCharacter) on playerObj");
    // The weapon object comes from the player component, so this has to run before the sway and
    // weapons lookups below.
    if (PlayerComponent) weaponObj = PlayerComponent->weaponObj;
    need(!PlayerComponent || weaponObj, "the player component's weaponObj");

    engine::GameObject* pivot = gameObject().parent();
    pivot_ = pivot ? &pivot->transform() : nullptr;
    need(pivot != nullptr, "the camera pivot (the main camera's parent)");
    if (pivot) LookComponent = pivot->getComponent<kit::Look>();
    need(!pivot || LookComponent, "the look component (Look) on the camera pivot");

    if (weaponObj) SwayComponent = weaponObj->getComponent<kit::GunSway>();
    need(!weaponObj || SwayComponent, "the gun sway (GunSway) on the weapon object");

    if (player) {
        WalkerComponent = player->getComponent<kit::Walker>();
        SightsComponent = player->getComponent<kit::IronSights>();
    }
    need(!player || WalkerComponent, "the walker (Walker) on playerObj");
    need(!player || SightsComponent, "the iron sights (IronSights) on playerObj");

    if (pivot) CamAnimComponent = pivot->getComponent<kit::CameraAnimation>();
    need(!pivot || CamAnimComponent, "the camera animation (CameraAnimation) on the camera pivot");

    if (weaponObj) WeaponsComponent = weaponObj->getComponent<kit::PlayerWeapons>();
    need(!weaponObj || WeaponsComponent, "the player weapons (PlayerWeapons) on the weapon object");
    if (player) InputComponent = player->getComponent<kit::PlayerInput>();
    need(!player || InputComponent, "the input component (PlayerInput) on playerObj");

    if (player) RecenterComponent = player->getComponent<kit::WorldRecenter>();  // optional

    CameraAnimController = getComponent<engine::Animator>();
    need(bool(CameraAnimController), "the animation controller (Animator) on the main camera");

    // The cameras are optional: a rig without them still places itself.
    viewCamera_ = getComponent<engine::Camera>();
    // The mask set on the camera at startup is kept as the first-person one; showView derives the
    // third-person mask from it and can restore it exactly.
    if (viewCamera_) firstPersonCulling_ = viewCamera_->cullingMask;
    for (auto& child : gameObject().children())
        if (auto* c = child->getComponentInChildren<engine::Camera>(true)) {
            weaponCamera_ = c;
            break;
        }

    // offsetAmt is the working copy that switchBack shrinks and orbitDistanceAndZoom eases back;
    // offset itself stays as the target.
    offsetAmt = offset;
    currentDistance = 0;
    zoomDistance = 0;

    if (!missing.empty()) {
        engine::Log::error("CameraControl on '" + engine::ObjectPath::of(gameObject()) + "': the camera rig lacks " +
                           missing + "; the camera stays where it is");
        // The result lands in rigReady_, and wire runs only on the first frame, so a rig that is
        // incomplete then leaves onFrame idle from that point on.
        return false;
    }
    return true;
}

// Asked every frame, because a required piece can be destroyed during play. The recenter,
// character, current weapon and both cameras are left out: they may be absent and are tested where
// they are used.
bool CameraControl::rigIntact() {
    bool intact = playerObj && weaponObj && myTransform && pivot_ && playerObjTransform && WalkerComponent &&
                  SightsComponent && LookComponent && PlayerComponent && InputComponent && SwayComponent &&
                  CamAnimComponent && CameraAnimController && WeaponsComponent;
    // rigLost_ limits the error to one log line rather than one per frame.
    if (!intact && !rigLost_) {
        rigLost_ = true;
        engine::Log::error("CameraControl on '" + engine::ObjectPath::of(gameObject()) +
                           "': a piece of the camera rig was destroyed; the camera stops following");
    }
    return intact;
}

void CameraControl::onFirstFrame() { rigReady_ = wire(); }

// The third-person character hands itself over here. A true looking value makes placeOrbit keep
// the pivot following the view even when the player stands still, unless the orbit is being turned
// by hand.
void CameraControl::characterStarted(kit::ThirdPersonCharacter& character, engine::GameObject& object,
                                     bool looking) {
    CharacterComponent = &character;
    CharacterObj = &object;
    constantLooking = looking;
}

void CameraControl::playerTeleported(float when, Vec3 playerPosition) {
    movingTime = when;
    camPos = targetPos = tempLerpPos = playerPosition;
}

void CameraControl::setViewUnderwater(bool underwater) { viewUnderwater = underwater; }

void CameraControl::resetCameraAnglesAnim() { CameraAnglesAnim = Vec3(0); }

// Reads PlayerComponent without a check, so callers must come after rigIntact has passed, as
// everything under onFrame does.
bool CameraControl::aiming() const { return PlayerComponent->zoomed; }

// ---------------------------------------------------------------------------
// Every frame.

void CameraControl::onFrame() {
    if (!rigReady_ || !rigIntact()) return;
    engine::ProfileScope scope(engine::ProfileSection::Camera);
    const engine::Time& tm = time();
    const float now = float(tm.time), dt = tm.deltaTime, smoothDt = tm.smoothDeltaTime, timeScale = tm.timeScale;

    // Paused, or no time passed: only the landing dip below keeps its clock.
    if (timeScale > 0 && dt > 0 && smoothDt > 0 && now > 0) {
        // Read again each running frame because the player can change weapons; the steps below use
        // this one reference.
        CurrentWeaponComponent = WeaponsComponent->CurrentWeaponBehaviour;
        if (allowThirdPerson) toggleInput(now, dt);
        scopeForcedFirstPerson(now);
        // firstPersonView adds these angles to the view each frame, so they are cleared once the
        // animation is about over; otherwise the camera would keep turning.
        if (CameraAnimController->normalizedTime() > 0.99f) CameraAnglesAnim = Vec3(0);
        if (PlayerComponent->dead) {
            fallenView(now);
        } else {
            // The player is alive again after a fall. The flag has to drop before showView, which
            // keeps the weapon camera off while fallen is set.
            if (fallen) {
                fallen = false;
                showView();
            }
            // Must run before either view, since both build their position on the camPos it
            // computes.
            followPoint(now, dt, smoothDt, timeScale);
            if (thirdPersonActive) thirdPersonFrame(now, dt, smoothDt, timeScale);
            else firstPersonView(now, dt, timeScale);
        }
        // Input, scope and switchBack can each change the view, so the camera masks are brought up
        // to date here once, after all of them.
        if (thirdPersonActive != showingThird_) showView();
    }
    landingDip(now, dt);
}

void CameraControl::showView() {
    showingThird_ = thirdPersonActive;
    namespace layers = kit::layers;
    if (engine::Camera* view = viewCamera_.get()) {
        uint32_t fp = uint32_t(firstPersonCulling_);
        // The third-person mask adds the player's body and removes the weapon view layer; all
        // other layers stay as in first person.
        uint32_t tp = (fp | layers::bit(layers::kPlayerBody)) & ~layers::bit(layers::kWeaponView);
        view->cullingMask = int(showingThird_ ? tp : fp);
    }
    // The first-person weapon would float in front of a third-person view (or a fallen one).
    if (engine::Camera* weapon = weaponCamera_.get()) weapon->setEnabled(!showingThird_ && !fallen);
}

// Killed: whatever the view was, the eyes go down where the player stood and roll over.
void CameraControl::fallenView(float now) {
    // Start position, rotation and time are captured once. Every later frame computes the pose
    // from them, so nothing accumulates and the fall does not depend on frame rate.
    if (!fallen) {
        fallen = true;
        fallStart_ = now;
        const Vec3 feet = playerObjTransform->position();
        // A third-person fall starts at eye height above the feet instead of at the distant orbit
        // camera. tpState is left set, so a revived player still goes through leaveThirdPerson.
        if (thirdPersonActive) {
            thirdPersonActive = false;
            fallFrom_ = feet + Vec3(0, WalkerComponent->heightMod, 0);
            fallRotation_ = pivot_->rotation();
        } else {
            fallFrom_ = myTransform->position();
            fallRotation_ = myTransform->rotation();
        }
        // The eyes stop 0.3 above the feet, or stay level if they were already lower than that.
        fallFloor_ = std::min(fallFrom_.y, feet.y + 0.3f);
        showView();
    }
    // The lower bound of 0.01 keeps a zero deathFallTime from dividing by zero; the fall is then
    // almost instant.
    const float t = std::clamp((now - fallStart_) / std::max(deathFallTime, 0.01f), 0.0f, 1.0f);
    // Eases in and out: a quarter of the way through the time k is about 0.16, at half it is 0.5,
    // and at the end 1.
    const float k = t * t * (3 - 2 * t);
    Vec3 at = fallFrom_;
    at.y = std::max(fallFloor_, fallFrom_.y - deathDrop * k);
    // The pivot is the camera's parent and carries it along, so the camera's own position is set
    // second.
    pivot_->setPosition(at);
    myTransform->setPosition(at);
    // Toppling sideways, the eyes end up looking a little skyward.
    myTransform->setRotation(fallRotation_ * m::euler({-10 * k, 0, deathRoll * k}));
}

// One button does two jobs: a short press changes the view and a long one orbits. tpPressState
// marks a press as already handled, so its release does not switch the view a second time.
void CameraControl::toggleInput(float now, float dt) {
    const kit::PlayerInput& in = *InputComponent;
    if (in.toggleCameraPress) {
        tpPressTime = now;
        tpPressState = false;
        if (!thirdPersonActive) {  // a press in first person switches at once and is spent
            thirdPersonActive = true;
            tpPressState = true;
        }
    }
    if (!in.toggleCameraHold) {
        // The tap window is 30 frames long, not a fixed time: 0.5 seconds at 60 frames a second,
        // 0.25 at 120. Going back to first person only raises tpSwitching here; switchBack then
        // closes the distance over several frames.
        if (now < tpPressTime + 30 * dt && !tpPressState) {  // a tap
            if (!thirdPersonActive) thirdPersonActive = true;
            else if (allowFirstPerson && !tpSwitching) tpSwitching = true;
        }
        rotating = false;
        if (idleRotating) rotated = false;
        tpPressState = true;
    } else if (now > tpPressTime + 0.2f && !aiming()) {
        rotating = true;  // held: orbit freely
    }
}

// For weapons that ask for it, aiming in third person borrows the first-person view. tpScopeState
// remembers the loan, so a player who was in first person to begin with is not moved to third when
// aiming ends.
void CameraControl::scopeForcedFirstPerson(float now) {
    const kit::WeaponBehaviour* weapon = CurrentWeaponComponent.get();
    // Changing to a weapon without this setting drops the memory, and the view stays as it is at
    // that moment.
    if (!weapon || !weapon->fpZoomForTp) {
        tpScopeState = false;
        return;
    }
    // Waits until the weapon is up: with a switch at 10.0 and a readyTime of 0.6, the view changes
    // after 10.6.
    if (aiming() && thirdPersonActive && now > WeaponsComponent->switchTime + weapon->readyTime) {
        tpScopeState = true;
        thirdPersonActive = false;
    }
    if (tpScopeState && !aiming()) {
        thirdPersonActive = true;
        tpScopeState = false;
    }
}

void CameraControl::followPoint(float now, float dt, float smoothDt, float timeScale) {
    const kit::Walker& walker = *WalkerComponent;
    const engine::Transform& player = *playerObjTransform;
    const Vec3 playerPos = player.position();

    targetPos = playerPos;
    // Leaning shifts only the first-person eye; the orbit stays centred on the player.
    if (!thirdPersonActive) targetPos += player.right() * walker.leanPos;

    float smoothTime;
    const kit::WorldRecenter* recenter = RecenterComponent.get();
    if (recenter && now < recenter->recenterTime + timeScale * 0.1f) {
        tempLerpPos = playerPos;  // the world just shifted under us: no smoothing across it
        smoothTime = lerpSpeedAmt;
    } else if (now < movingTime + 0.75f) {
        // Starting from zero also lets the lag return gradually, because the branch below raises
        // lerpSpeedAmt by no more than dt per frame.
        lerpSpeedAmt = 0;  // just teleported: follow without lag
        smoothTime = 0;
    } else {
        // The usual parent is none when removeRoot is set, otherwise the walker's mainObj. Under
        // any other parent the smoothing time heads for 0.01, so the camera hardly trails whatever
        // carries the player.
        const engine::GameObject* parent = playerObj->parent();
        bool normalParent = PlayerComponent->removeRoot ? parent == nullptr : parent == walker.mainObj.get();
        lerpSpeedAmt = m::moveTowards(lerpSpeedAmt, normalParent ? camSmoothSpeed : 0.01f, dt);
        smoothTime = lerpSpeedAmt;
    }
    tempLerpPos = m::smoothDamp(tempLerpPos, targetPos, dampVel, smoothTime, smoothDt);
    // Eye height is damped apart from the position, with its own speed. Only the first-person
    // branch below adds it.
    dampOrg = m::smoothDamp(dampOrg, walker.midPos, dampVelocity, walker.camDampSpeed, smoothDt);

    // Used in third person only. With offsetAmt.y at 1, walking crouched raises the follow point
    // by 0.5, lying prone lowers it by 0.7, and aiming while swimming lowers it by 0.3.
    if (walker.crouched && walker.moving) stancePos = offsetAmt.y * 0.5f;
    else if (walker.prone) stancePos = offsetAmt.y * -0.7f;
    else if (walker.swimming && aiming()) stancePos = offsetAmt.y * -0.3f;
    else stancePos = 0;
    stancePosAmt = m::lerp(stancePosAmt, stancePos, dt * 4);

    if (thirdPersonActive) {
        camPos = tempLerpPos + player.up() * stancePosAmt;
    } else {
        const kit::IronSights& sights = *SightsComponent;
        const Vec2 anim = CamAnimComponent->camPosAnim;
        camPos = tempLerpPos + player.right() * (anim.x * sights.bobPosX) +
                 Vec3(0, dampOrg + anim.y * sights.bobPosY, 0);
    }
}

void CameraControl::firstPersonView(float now, float dt, float timeScale) {
    // Must come first: it rewrites the pivot and camera rotations that the rest of this method
    // builds on.
    if (tpState) leaveThirdPerson(now);
    const kit::Walker& walker = *WalkerComponent;
    const kit::IronSights& sights = *SightsComponent;
    engine::Transform& cam = *myTransform;

    pivot_->setPosition(camPos);
    cam.setPosition(camPos);
    LookComponent->thirdPerson = false;

    if (time().timeSinceLevelLoad() < 1.0) returnSpeedAmt = 32;  // settle the view at once after a load
    else returnSpeedAmt = viewUnderwater ? sights.rollReturnSpeedSwim : sights.rollReturnSpeed;

    // The slow-motion term vanishes at normal speed. At a time scale of 0.5 it is -500 times
    // slowMoLookRoll when sprinting and -250 times otherwise.
    if (walker.sprintActive) {
        rollAmt = sights.sprintStrafeRoll;
        lookRollAmt = (1 - timeScale) * -1000 * sights.slowMoLookRoll;
    } else {
        rollAmt = sights.walkStrafeRoll;
        if (viewUnderwater) lookRollAmt = sights.swimLookRoll * -100;
        else if (timeScale < 1) lookRollAmt = (1 - timeScale) * -500 * sights.slowMoLookRoll;
        else lookRollAmt = sights.lookRoll * -100;
    }

    // The pivot holds where the player looks; the camera's local rotation holds just bob, kick and
    // roll. Drawing it back towards zero each frame makes those fade instead of piling up.
    cam.setLocalRotation(m::slerp(cam.localRotation(), Quat(1, 0, 0, 0), dt * returnSpeedAmt));
    // Scales per-frame angles to the frame time: 1 at 75 frames a second, 1.25 at 60. A frame
    // longer than a second counts as one second.
    deltaAmt = std::clamp(dt, 0.0f, 1.0f) * 75;

    const Vec3 e = cam.localEulerAngles();
    const Vec3 A = CamAnimComponent->camAngleAnim;
    const Vec3 B(sights.bobAngX, sights.bobAngY, sights.bobAngZ);
    const Vec3 C = CameraAnglesAnim;
    const float d = deltaAmt, tr = dt * returnSpeedAmt;
    float pitch = e.x - A.y * B.y * d + d * C.x;
    float yaw = e.y - A.x * B.x * d + d * C.y;
    // Lean, strafe and look roll are multiplied by the same factor as the pull back to zero, so
    // the two balance at a fixed angle. A leanAmt of 1 settles near -3 degrees whatever the return
    // speed.
    float roll = e.z - A.z * B.z * d + d * C.z + walker.leanAmt * -3 * tr - walker.inputX * rollAmt * tr -
                 sights.side * lookRollAmt * tr;
    tempCamAngles = m::euler({pitch, yaw, roll});
    cam.setLocalRotation(tempCamAngles);
}

// Undoes the third-person setup once, handing the orbit's heading to the look so that the view
// keeps facing the same way.
void CameraControl::leaveThirdPerson(float now) {
    kit::Look& look = *LookComponent;
    look.playerMovedTime = now;
    look.setEnabled(false);
    // A positive vertical looks up while a positive Euler pitch looks down, hence the minus sign,
    // here and in thirdPersonFrame.
    pivot_->setRotation(m::euler({-vertical, horizontal, 0}));
    myTransform->setRotation(pivot_->rotation());
    look.setEnabled(true);
    look.yaw = horizontal;
    // vertical already includes the recoil that thirdPersonFrame added, so recoilX is cleared
    // below to avoid counting it twice.
    look.pitch = vertical;
    look.horizontalDelta = 0;
    look.recoilX = 0;
    look.recoilY = 0;
    look.xQuat = look.yQuat = look.originalRotation = Quat(1, 0, 0, 0);
    kit::GunSway& sway = *SwayComponent;
    sway.setEnabled(true);
    sway.localRaise = 0;
    sway.localSide = 0;
    tpState = false;
}

// ---------------------------------------------------------------------------
// Third person.

void CameraControl::thirdPersonFrame(float now, float dt, float smoothDt, float timeScale) {
    kit::Look& look = *LookComponent;
    // Runs once on entering third person. The orbit starts from the pivot's rotation and close to
    // the head, then eases out towards 65 percent of maxZoom, for example 2.6 when maxZoom is 4.
    if (!tpState) {
        look.playerMovedTime = now;
        look.yaw = pivot_->eulerAngles().y;
        camRotation = pivot_->rotation();
        currentDistance = 0;
        smoothedDistance = tpModeSwitchZoomDist - (WalkerComponent->sprintActive ? 0.35f : 0.2f);
        zoomDistance = maxZoom * 0.65f;
        SwayComponent->setEnabled(false);
        tpState = true;
    }
    // The sway is switched off in this view, so the weapon object is turned with the camera here,
    // before placeOrbit moves the camera for this frame.
    weaponObj->transform().setRotation(myTransform->rotation());
    look.thirdPerson = true;

    horizontal = look.yaw;
    vertical = look.pitch + look.recoilX;
    vertical = ClampAngle(vertical, verticalMin, verticalMax);
    horizontal = ClampAngle(horizontal, -360, 360);

    smoothedDistance = m::lerp(smoothedDistance, zoomDistance, smoothDt * 9);
    const Vec3 up = playerObjTransform->up();
    // Start of the line-of-sight cast, a quarter of the offset height above the point the camera
    // orbits.
    targetPos2 = camPos + up * offsetAmt.y * 1.25f;
    // Divided by the time scale: in slow motion the orbit keeps its pace in real time.
    camRotation = m::slerp(camRotation, m::euler({-vertical, horizontal, 0}), smoothDt * 0.35f * 60 / timeScale);
    // switchBack leaves this distance at zero, which must not be divided by. Dividing the side
    // offset by the distance cancels the multiplication in placeOrbit: an offset of 0.5 at
    // distance 2 gives 0.25 here and 0.5 sideways in the end.
    if (smoothedDistance != 0) {
        Vec3 d = camRotation * Vec3(-offsetAmt.x / smoothedDistance, 0, -1);
        float len2 = glm::dot(d, d);
        // A degenerate rotation gives no way to look along: keep last frame's direction.
        if (std::isfinite(len2) && len2 > 1e-12f) direction = d;
    }

    // Even if switchBack ends third person in this call, placeOrbit still places this frame;
    // firstPersonView takes over on the next.
    if (tpSwitching) switchBack(now, dt, smoothDt);
    else orbitDistanceAndZoom(now, dt, smoothDt);
    placeOrbit(now);
}

// Draws the orbit in to head height over several frames, with no obstacle check on the way, then
// drops to first person.
void CameraControl::switchBack(float now, float dt, float smoothDt) {
    offsetAmt.x = m::lerp(offsetAmt.x, 0, smoothDt * 6);
    offsetAmt.y = m::lerp(offsetAmt.y, fpZoomHeadHeight, smoothDt * 6);
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance = m::smoothDamp(currentDistance, 0, distanceVelocity, 0.075f, dt);
    // The eased distance only approaches its target, so a margin of 0.2 ends the move: with a
    // target of 0.4 it finishes below 0.6.
    if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {  // shrunk to the head
        currentDistance = smoothedDistance = targetDistance = zoomDistance = 0;
        if (kit::ThirdPersonCharacter* character = CharacterComponent.get()) character->switchTime = now;
        targetPos2 = camPos + (playerObjTransform->up() * offsetAmt.y) * (WalkerComponent->capsuleHeight() * 0.5f);
        thirdPersonActive = false;
        tpSwitching = false;
    }
}

void CameraControl::orbitDistanceAndZoom(float now, float dt, float smoothDt) {
    // The 0.5 below caps how far the camera may lag behind an obstacle: if the target drops from 0
    // to -1.5, currentDistance goes to -1 or less at once and eases over the rest.
    targetDistance = AdjustLineOfSight(targetPos2, direction);
    // In at once when something comes between, out smoothly when it clears.
    currentDistance = std::min(targetDistance + 0.5f,
                               m::smoothDamp(currentDistance, targetDistance, distanceVelocity, 0.15f, dt));
    offsetAmt.x = m::lerp(offsetAmt.x, offset.x, smoothDt * 6);
    offsetAmt.y = m::lerp(offsetAmt.y, offset.y, smoothDt * 6);

    if (aiming()) {
        // The distance is saved only on the first aiming frame; saving it later would store
        // minZoom and lose the player's own setting.
        if (!zoomState) {
            zoomState = true;
            previousZoomDist = zoomDistance;
        }
        // Closes in only once the weapon is ready, and not for one with a melee swing delay.
        const kit::WeaponBehaviour* weapon = CurrentWeaponComponent.get();
        if (weapon && now > WeaponsComponent->switchTime + weapon->readyTime && weapon->meleeSwingDelay == 0)
            zoomDistance = minZoom;
    } else {
        if (zoomState) {
            zoomState = false;
            zoomDistance = previousZoomDist;
        }
        if (rotating) {
            const engine::Input* input = runtime().findSystem<engine::Input>();
            float wheel = input ? input->axis("Mouse Scroll Wheel") : 0.0f;
            // Scrolling up brings the camera closer: a wheel value of 0.1 takes off 0.5. The inner
            // max keeps the upper bound from falling below the lower one, which std::clamp does
            // not allow.
            zoomDistance = std::clamp(zoomDistance + wheel * -5, minZoom, std::max(minZoom, maxZoom));
        }
    }
}

// When following, the pivot is moved and the camera rides on it. Otherwise the camera alone
// circles and the pivot keeps its heading, so a player can look around without turning it.
void CameraControl::placeOrbit(float now) {
    const kit::PlayerInput& in = *InputComponent;
    const kit::WeaponBehaviour* weapon = CurrentWeaponComponent.get();
    kit::Look& look = *LookComponent;
    engine::Transform& cam = *myTransform;
    const bool moving = in.moveX != 0 || in.moveY != 0;
    const bool follow = !rotating && (moving || in.fireHold || in.grenadeHold || in.meleePress ||
                                      (weapon && now < weapon->releaseTimer + 0.1f) ||
                                      WeaponsComponent->offhandThrowActive || constantLooking || aiming());
    engine::Transform* placed;
    if (follow) {
        // On the first following frame the camera is put exactly on the pivot, so that moving the
        // pivot places it without a leftover offset. If the player walked while orbiting, the look
        // first takes its yaw back from the pivot, dropping the orbit's heading.
        if (!angleState) {
            if (rotated) {
                look.yaw = pivot_->eulerAngles().y;
                rotated = false;
            }
            cam.setPosition(pivot_->position());
            cam.setRotation(pivot_->rotation());
            angleState = true;
        }
        idleRotating = false;
        look.idleRotate = false;
        pivot_->setRotation(camRotation);
        placed = pivot_.get();
    } else {
        // Leaving follow mode, the pivot takes the camera's heading once, before the camera starts
        // to turn on its own.
        if (angleState) {
            pivot_->setRotation(cam.rotation());
            angleState = false;
        }
        if (rotating && moving) {
            rotated = true;
            idleRotating = false;
        } else {
            idleRotating = true;
        }
        look.idleRotate = true;
        cam.setRotation(camRotation);
        placed = &cam;
    }
    // currentDistance is the obstacle correction and is usually zero or negative: 2.6 with -0.8
    // puts the camera 1.8 along direction.
    placed->setPosition(camPos + direction * (currentDistance + smoothedDistance) +
                        playerObjTransform->up() * offsetAmt.y);
    if (!WalkerComponent->moving) {
        SightsComponent->side = 0;
        SightsComponent->raise = 0;
    }
}

// ---------------------------------------------------------------------------
// Landing dip: every frame, paused or not.

void CameraControl::landingDip(float now, float dt) {
    const kit::Walker& walker = *WalkerComponent;
    // A dip starts on the first frame near the ground and not jumping. landState then blocks
    // another until the player has been airborne again and landTime has passed.
    if (walker.fallingDistance < 1.25f && !walker.jumping) {
        if (!landState) {
            landStartTime = now;
            landState = true;
        }
    } else if (landState && now > landStartTime + landTime) {
        landState = false;
    }
    if (now < landStartTime + landTime) {
        // The value sinks for the first half of landTime and rises for the second: with landAmt 1
        // and landTime 0.4 it bottoms out near -0.2. Capping the step at 0.1 seconds keeps one
        // slow frame from causing a deep jolt.
        float step = landAmt * std::min(0.1f, dt);
        if (now > landStartTime + landTime * 0.5f) landValue += step;
        else landValue -= step;
    } else {
        // Uneven frames do not cancel out exactly, so the remainder is cleared once the dip is
        // over.
        landValue = 0;
    }
    // Aiming takes a third of the usual dip, so a value of -0.2 lowers the gun by 0.02 instead of
    // 0.06.
    gunDown = landValue * (aiming() ? 0.1f : 0.3f);
    SightsComponent->jumpAmt = now > movingTime + 0.75f ? gunDown : 0.0f;
}

}  // namespace sortie
