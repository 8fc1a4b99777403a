/*
 * Describes the loadout row's six label, image and object references to the engine's type builder,
 * and gives the row no behaviour.
 */
#include "store/weaponbtnlistprefebScript.h"

#include "platform/engine/Reflection.h"

namespace sortie {

// Entries name members exactly as the class spells them, so renaming a field means changing it
// here too.
void weaponbtnlistprefebScript::reflect(engine::TypeBuilder<weaponbtnlistprefebScript>& t) {
    t.ENGINE_FIELD(weaponbtnlistprefebScript, weaponname)
        .ENGINE_FIELD(weaponbtnlistprefebScript, weaponimage)
        .ENGINE_FIELD(weaponbtnlistprefebScript, Equiped)
        .ENGINE_FIELD(weaponbtnlistprefebScript, EquipedText)
        .ENGINE_FIELD(weaponbtnlistprefebScript, BUy)
        .ENGINE_FIELD(weaponbtnlistprefebScript, Price);
}

}  // namespace sortie
