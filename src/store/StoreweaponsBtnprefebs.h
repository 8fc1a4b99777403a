#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"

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
    // How the weapon compares, as bars on the card.
    engine::Ref<engine::Slider> damageBar;
    engine::Ref<engine::Slider> accuracyBar;
    engine::Ref<engine::Slider> firerateBar;
    engine::Ref<engine::Slider> rangeBar;
};

}  // namespace sortie
