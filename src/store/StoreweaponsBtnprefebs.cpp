#include "store/StoreweaponsBtnprefebs.h"

#include "platform/engine/Reflection.h"

namespace sortie {

void StoreweaponsBtnprefebs::reflect(engine::TypeBuilder<StoreweaponsBtnprefebs>& t) {
    t.field("Weaponname", &StoreweaponsBtnprefebs::Weaponname)
        .field("Weaponid", &StoreweaponsBtnprefebs::Weaponid)
        .field("MainButton", &StoreweaponsBtnprefebs::MainButton)
        .field("WeaponsSpawnLocation", &StoreweaponsBtnprefebs::WeaponsSpawnLocation)
        .field("BuyBtn", &StoreweaponsBtnprefebs::BuyBtn)
        .field("Equipedbtn", &StoreweaponsBtnprefebs::Equipedbtn)
        .field("WeaponType", &StoreweaponsBtnprefebs::WeaponType)
        .field("damageBar", &StoreweaponsBtnprefebs::damageBar)
        .field("accuracyBar", &StoreweaponsBtnprefebs::accuracyBar)
        .field("firerateBar", &StoreweaponsBtnprefebs::firerateBar)
        .field("rangeBar", &StoreweaponsBtnprefebs::rangeBar);
}

}  // namespace sortie
