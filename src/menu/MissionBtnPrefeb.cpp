/*
 * Registers the lock image, name label and selection marker of a mission button as reflected
 * engine fields.
 */
#include "menu/MissionBtnPrefeb.h"

#include "platform/engine/Reflection.h"

namespace sortie {

void MissionBtnPrefeb::reflect(engine::TypeBuilder<MissionBtnPrefeb>& t) {
    t.ENGINE_FIELD(MissionBtnPrefeb, Lockimage)
        .ENGINE_FIELD(MissionBtnPrefeb, MisionName)
        .ENGINE_FIELD(MissionBtnPrefeb, Selected);
}

}  // namespace sortie
