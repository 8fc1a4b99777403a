#pragma once
// The player's three cameras (world, first-person body, weapon), switched off and on
// together by the match manager while the player waits to respawn.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace sortie {

class PlayerCamera : public engine::Component {
    ENGINE_TYPE(PlayerCamera)
    static void reflect(engine::TypeBuilder<PlayerCamera>& t);

    engine::Ref<engine::GameObject> MainCamer;
    engine::Ref<engine::GameObject> FpsCamer;
    engine::Ref<engine::GameObject> WeaponCamer;
};

}  // namespace sortie
