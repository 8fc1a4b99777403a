/*
 * Registers the three camera object references with the type builder; this class does no switching
 * of its own.
 */
#include "camera/PlayerCamera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace sortie {

void PlayerCamera::reflect(engine::TypeBuilder<PlayerCamera>& t) {
    t.ENGINE_FIELD(PlayerCamera, MainCamer)
        .ENGINE_FIELD(PlayerCamera, FpsCamer)
        .ENGINE_FIELD(PlayerCamera, WeaponCamer);
}

}  // namespace sortie
