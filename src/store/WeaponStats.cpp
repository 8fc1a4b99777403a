/*
 * Writes a weapon's six stats to the panel, one bar and number at a time.
 */
#include "store/WeaponStats.h"

#include "menu/MenuWidgets.h"

namespace sortie {

// Can be const because Row holds references: the widgets change, the struct does not.
void WeaponStats::show(const LoadOut::WeaponType& w) const {
    using widgets::setStat;
    setStat(damage.bar, damage.number, w.Damage);
    setStat(accuracy.bar, accuracy.number, w.Accuracy);
    setStat(fireRate.bar, fireRate.number, w.FireRate);
    setStat(range.bar, range.number, w.Range);
    setStat(weight.bar, weight.number, w.Weight);
    setStat(reload.bar, reload.number, w.ReloadTime);
}

}  // namespace sortie
