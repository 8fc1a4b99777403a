/*
 * Binds the three camera references to the field names content uses, so loading can fill them by
 * name.
 */
#include "camera/PlayerCamera.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace sortie {

void PlayerCamera::reflect(engine::TypeBuilder<PlayerCamera>& t) {
    t.field("MainCamer", &PlayerCamera::MainCamer)
        .field("FpsCamer", &PlayerCamera::FpsCamer)
        .field("WeaponCamer", &PlayerCamera::WeaponCamer);
}

}  // namespace sortie
