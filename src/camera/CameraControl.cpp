#include "camera/CameraControl.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"

namespace sortie {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
namespace m = engine::math;

void CameraControl::reflect(engine::TypeBuilder<CameraControl>& t) {
    t.field("playerObj", &CameraControl::playerObj)
        .field("weaponObj", &CameraControl::weaponObj)
        .field("myTransform", &CameraControl::myTransform)
        .field("CameraAnimController", &CameraControl::CameraAnimController)
        .field("CharacterObj", &CameraControl::CharacterObj)
        .field("constantLooking", &CameraControl::constantLooking)
        .field("CameraAnglesAnim", &CameraControl::CameraAnglesAnim)
        .field("tempCamAngles", &CameraControl::tempCamAngles)
        .field("deltaAmt", &CameraControl::deltaAmt)
        .field("returnSpeedAmt", &CameraControl::returnSpeedAmt)
        .field("landState", &CameraControl::landState)
        .field("landStartTime", &CameraControl::landStartTime)
        .field("landTime", &CameraControl::landTime)
        .field("landAmt", &CameraControl::landAmt)
        .field("landValue", &CameraControl::landValue)
        .field("gunDown", &CameraControl::gunDown)
        .field("allowThirdPerson", &CameraControl::allowThirdPerson)
        .field("allowFirstPerson", &CameraControl::allowFirstPerson)
        .field("thirdPersonActive", &CameraControl::thirdPersonActive)
        .field("dampVel", &CameraControl::dampVel)
        .field("camSmoothSpeed", &CameraControl::camSmoothSpeed)
        .field("lerpSpeedAmt", &CameraControl::lerpSpeedAmt)
        .field("playerObjTransform", &CameraControl::playerObjTransform)
        .field("mainCameraTransform", &CameraControl::mainCameraTransform)
        .field("movingTime", &CameraControl::movingTime)
        .field("targetPos", &CameraControl::targetPos)
        .field("targetPos2", &CameraControl::targetPos2)
        .field("camPos", &CameraControl::camPos)
        .field("tempLerpPos", &CameraControl::tempLerpPos)
        .field("rollAmt", &CameraControl::rollAmt)
        .field("lookRollAmt", &CameraControl::lookRollAmt)
        .field("offset", &CameraControl::offset)
        .field("offsetAmt", &CameraControl::offsetAmt)
        .field("minZoom", &CameraControl::minZoom)
        .field("maxZoom", &CameraControl::maxZoom)
        .field("vertical", &CameraControl::vertical)
        .field("horizontal", &CameraControl::horizontal)
        .field("verticalMin", &CameraControl::verticalMin)
        .field("verticalMax", &CameraControl::verticalMax)
        .field("angleState", &CameraControl::angleState)
        .field("tpState", &CameraControl::tpState)
        .field("tpPressTime", &CameraControl::tpPressTime)
        .field("tpPressState", &CameraControl::tpPressState)
        .field("rotating", &CameraControl::rotating)
        .field("idleRotating", &CameraControl::idleRotating)
        .field("rotated", &CameraControl::rotated)
        .field("zoomDistance", &CameraControl::zoomDistance)
        .field("previousZoomDist", &CameraControl::previousZoomDist)
        .field("zoomState", &CameraControl::zoomState)
        .field("sphereSizeTpCol", &CameraControl::sphereSizeTpCol)
        .field("rayTestPadding", &CameraControl::rayTestPadding)
        .field("smoothedDistance", &CameraControl::smoothedDistance)
        .field("targetDistance", &CameraControl::targetDistance)
        .field("currentDistance", &CameraControl::currentDistance)
        .field("direction", &CameraControl::direction)
        .field("camRotation", &CameraControl::camRotation)
        .field("tpSwitching", &CameraControl::tpSwitching)
        .field("tpScopeState", &CameraControl::tpScopeState)
        .field("fpZoomHeadHeight", &CameraControl::fpZoomHeadHeight)
        .field("tpModeSwitchZoomDist", &CameraControl::tpModeSwitchZoomDist)
        .field("distanceVelocity", &CameraControl::distanceVelocity)
        .field("dampVelocity", &CameraControl::dampVelocity)
        .field("dampOrg", &CameraControl::dampOrg)
        .field("stancePos", &CameraControl::stancePos)
        .field("stancePosAmt", &CameraControl::stancePosAmt)
        .field("viewUnderwater", &CameraControl::viewUnderwater)
        .field("clipMask", &CameraControl::clipMask)
        .method("AdjustLineOfSight", &CameraControl::AdjustLineOfSight);
}

float CameraControl::ClampAngle(float angle, float min, float max) {
    float a = std::fmod(angle, 360.0f);
    return a < min ? min : (a > max ? max : a);
}

float CameraControl::AdjustLineOfSight(Vec3 target, Vec3 dir) const {
    // No way to look along: nothing to pull in (a cast along a zero vector has no direction).
    if (!(glm::dot(dir, dir) > 1e-12f) || !(zoomDistance > 0.0f)) return 0.0f;
    // Trigger volumes (water, move triggers) are not scenery.
    engine::QueryFilter filter(uint32_t(clipMask), true);
    engine::RaycastHit hit;
    if (!runtime().system<engine::PhysicsWorld>().sphereCast(target, sphereSizeTpCol, dir, zoomDistance, hit, filter))
        return 0.0f;
    if (engine::Collider* c = hit.collider.get()) {
        const engine::GameObject& o = c->gameObject();
        if (o.compareTag("Usable") || o.compareTag("NoHitMark")) return 0.0f;
    }
    return hit.distance - zoomDistance + rayTestPadding;
}

void CameraControl::onFirstFrame() {}
void CameraControl::onFrame() {}

}  // namespace sortie
