#pragma once
// Moves the player somewhere at once (start points, respawns) and tells the camera to follow
// without lag.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class PlayerMover : public engine::Component {
    ENGINE_TYPE(PlayerMover)
    static void reflect(engine::TypeBuilder<PlayerMover>& t);

    float movingTime = -10;  // game time of the last move

    // Places the player's feet at `position`, facing `yaw` degrees.
    void MovePlayer(engine::Vec3 position, float yaw);
    void MoveToObject(engine::GameObject& spot);
};

}  // namespace kit
