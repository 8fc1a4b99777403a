#pragma once
// The weapon-stats panel: six rows of a bar and its number. The store's detail view and
// the loadout each hold one (their authored fields) and show a weapon through this.
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Slider.h"
#include "store/LoadOut.h"

namespace sortie {

struct WeaponStats {
    struct Row {
        engine::Ref<engine::Slider>& bar;
        engine::Ref<engine::Label>& number;
    };
    Row damage, accuracy, fireRate, range, weight, reload;

    // Each stat as its number (the float's default decimal text) and as its bar's value.
    void show(const LoadOut::WeaponType& weapon) const;

    // The panels of the two screens, by their fields.
    template <class Screen>
    static WeaponStats of(Screen& s) {
        return {{s.damageslider, s.damagetext},     {s.accuracyslider, s.accuracytext}, {s.firerateslider, s.fireratetext},
                {s.rangeslider, s.rangetext},       {s.weightlider, s.weigthtext},      {s.reloadslider, s.reloadtext}};
    }
};

}  // namespace sortie
