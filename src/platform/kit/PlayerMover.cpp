/*
 * Teleports the player by writing the transform directly, then brings physics, the Walker, the
 * Look and the CameraRig into line with the new place, so nothing carries on from the old one.
 */
#include "platform/kit/PlayerMover.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/Look.h"
#include "platform/kit/Walker.h"

namespace kit {

void PlayerMover::reflect(engine::TypeBuilder<PlayerMover>& t) {
    t.ENGINE_FIELD(PlayerMover, movingTime)
        .method("MovePlayer", &PlayerMover::MovePlayer)
        .method("MoveToObject", &PlayerMover::MoveToObject);
}

void PlayerMover::MovePlayer(engine::Vec3 position, float yaw) {
    // A bad position cancels the whole move before anything is touched, while a bad yaw only
    // leaves the facing as it was.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
    auto& t = transform();
    t.setPosition(position);
    if (std::isfinite(yaw)) t.setRotation(engine::math::euler(engine::Vec3(0, yaw, 0)));
    runtime().system<engine::PhysicsWorld>().syncTransforms();
    float now = float(runtime().time().time);
    movingTime = now;
    if (auto* w = getComponent<Walker>()) {
        // Speed and fall distance belong to the old place; kept, they would carry into the new
        // one.
        w->velocity = engine::Vec3(0);
        w->fallingDistance = 0;
    }
    // The view turns with the player and the camera follows without lag.
    if (engine::Camera* cam = engine::Camera::main()) {
        // Look is sought only on the camera's direct parent.
        if (engine::GameObject* pivot = cam->gameObject().parent())
            if (auto* look = pivot->getComponent<Look>()) {
                if (std::isfinite(yaw)) look->SetYaw(yaw);
                look->playerMovedTime = now;
            }
    }
    if (CameraRig* rig = CameraRig::find()) rig->playerTeleported(now, position);
}

// Takes only the yaw from the spot, so a tilted marker does not tilt the player.
void PlayerMover::MoveToObject(engine::GameObject& spot) {
    MovePlayer(spot.transform().position(), engine::math::eulerAngles(spot.transform().rotation()).y);
}

}  // namespace kit
