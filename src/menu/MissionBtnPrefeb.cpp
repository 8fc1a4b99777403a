/*
 * Registers the mission button's lock image, name label and selection mark by name for the
 * engine's reflection.
 */
#include "menu/MissionBtnPrefeb.h"

#include "platform/engine/Reflection.h"

namespace sortie {

void MissionBtnPrefeb::reflect(engine::TypeBuilder<MissionBtnPrefeb>& t) {
    t.field("Lockimage", &MissionBtnPrefeb::Lockimage)
        .field("MisionName", &MissionBtnPrefeb::MisionName)
        .field("Selected", &MissionBtnPrefeb::Selected);
}

}  // namespace sortie
