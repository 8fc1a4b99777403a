#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Label.h"

namespace sortie {

// The parts of a store weapon row, filled by the store's weapon pages.
class StoreweaponsBtnprefebs : public engine::Component {
    ENGINE_TYPE(StoreweaponsBtnprefebs)
    static void reflect(engine::TypeBuilder<StoreweaponsBtnprefebs>& t);

    engine::Ref<engine::Label> Weaponname;
    engine::Ref<engine::Label> Weaponid;
    engine::Ref<engine::GameObject> MainButton;
    engine::Ref<engine::GameObject> WeaponsSpawnLocation;
    engine::Ref<engine::GameObject> BuyBtn;
    engine::Ref<engine::GameObject> Equipedbtn;
    engine::Ref<engine::Label> WeaponType;
};

}  // namespace sortie
