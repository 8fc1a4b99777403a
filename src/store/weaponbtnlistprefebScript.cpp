/*
 * Registers the loadout row's six widget references under their member names.
 */
#include "store/weaponbtnlistprefebScript.h"

#include "platform/engine/Reflection.h"

namespace sortie {

void weaponbtnlistprefebScript::reflect(engine::TypeBuilder<weaponbtnlistprefebScript>& t) {
    // A member left out of this chain would still compile but would not be registered with the
    // builder.
    t.field("weaponname", &weaponbtnlistprefebScript::weaponname)
        .field("weaponimage", &weaponbtnlistprefebScript::weaponimage)
        .field("Equiped", &weaponbtnlistprefebScript::Equiped)
        .field("EquipedText", &weaponbtnlistprefebScript::EquipedText)
        .field("BUy", &weaponbtnlistprefebScript::BUy)
        .field("Price", &weaponbtnlistprefebScript::Price);
}

}  // namespace sortie
