/*
 * Tells the Walker that enters its trigger where the water surface is, and watches the camera
 * while the player is inside. Swimming itself is decided by the Walker; this class reports the
 * surface and the view.
 */
#include "platform/kit/WaterZone.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/Walker.h"

namespace kit {

void WaterZone::reflect(engine::TypeBuilder<WaterZone>& t) {
    t.ENGINE_FIELD(WaterZone, surfaceOffset)
        .ENGINE_FIELD(WaterZone, viewUnderwater)
        .ENGINE_FIELD(WaterZone, playerInside);
}

float WaterZone::surfaceY() const {
    engine::Vec3 mn, mx;
    // Without usable box bounds, the object's own height stands in for the top of the water.
    if (auto* box = getComponent<engine::BoxCollider>(); box && box->bounds(mn, mx)) return mx.y + surfaceOffset;
    return transform().position().y + surfaceOffset;
}

void WaterZone::onTriggerEnter(engine::Collider& other) {
    if (auto* w = other.gameObject().getComponent<Walker>()) {
        walker_ = w;
        playerInside = true;
        w->setWaterDepth(surfaceY(), true);
    }
}

void WaterZone::onTriggerExit(engine::Collider& other) {
    // Only the walker that was registered on entry can end the stay.
    if (auto* w = other.gameObject().getComponent<Walker>(); w && w == walker_.get()) {
        w->setWaterDepth(surfaceY(), false);
        playerInside = false;
    }
}

void WaterZone::onFrame() {
    bool under = false;
    if (playerInside)
        if (engine::Camera* cam = engine::Camera::main()) under = cam->transform().position().y < surfaceY();
    // The camera rig hears of changes only, including the switch back when the player leaves while
    // still under.
    if (under != viewUnderwater) {
        viewUnderwater = under;
        if (CameraRig* rig = CameraRig::find()) rig->setViewUnderwater(under);
    }
}

}  // namespace kit
