/*
 * Registers the weapon row's widget references with the reflection system, so that a row template
 * can carry them; StoreScript then fetches this component from each cloned row and fills in the
 * texts, bars and buttons, and a widget added to the class needs an entry here too.
 */
#include "store/StoreweaponsBtnprefebs.h"

#include "platform/engine/Reflection.h"

namespace sortie {

void StoreweaponsBtnprefebs::reflect(engine::TypeBuilder<StoreweaponsBtnprefebs>& t) {
    t.ENGINE_FIELD(StoreweaponsBtnprefebs, Weaponname)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, Weaponid)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, MainButton)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, WeaponsSpawnLocation)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, BuyBtn)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, Equipedbtn)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, WeaponType)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, damageBar)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, accuracyBar)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, firerateBar)
        .ENGINE_FIELD(StoreweaponsBtnprefebs, rangeBar);
}

}  // namespace sortie
