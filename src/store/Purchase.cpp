/*
 * Sells weapons and packs for diamonds. A sale reads the balance, stops if it is short, then
 * writes the goods and the debit inside one Prefs transaction, and reports Bought only after the
 * commit succeeds, so callers can refresh their widgets on that result alone.
 */
#include "store/Purchase.h"

#include "core/GlobalValue.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace sortie {

// Pass the flag of the list the entry came from: it picks the base name that the WeaponID is
// joined to.
std::string Purchase::unlockKey(const LoadOut::WeaponType& w, bool sniper) {
    return GlobalValue::compositeKey(sniper ? GlobalValue::unlockSniperweapon : GlobalValue::unlockAssaultweapon,
                                     w.WeaponID);
}

bool Purchase::owned(const LoadOut::WeaponType& w, bool sniper) {
    return engine::Prefs::active().getInt(unlockKey(w, sniper)) == 1;
}

// A process killed half way, or a write the disk refuses, must never hand out a free
// weapon or take diamonds for nothing: the unlock and the debit are one commit.
Purchase::Result Purchase::weapon(LoadOut::WeaponType& w, bool sniper) {
    if (owned(w, sniper)) return Result::AlreadyOwned;
    const int balance = GlobalValue::TotalDaimonds();
    if (balance < w.Price) return Result::TooFewDiamonds;
    engine::Prefs& prefs = engine::Prefs::active();
    engine::Prefs::Transaction tx(prefs);
    prefs.setInt(unlockKey(w, sniper), 1);
    GlobalValue::TotalDaimonds(balance - w.Price);
    if (!tx.commit()) {
        engine::Log::warning("Store: the purchase of " + w.WeaponName + " could not be saved; nothing was charged");
        return Result::NotSaved;
    }
    // Waits for the commit, so a sale that was not saved leaves the entry locked on screen too.
    w.isLock = false;
    return Result::Bought;
}

Purchase::Result Purchase::pack(const StoreScript::GeneralStoreitem& item, bool grenades) {
    const int balance = GlobalValue::TotalDaimonds();
    if (balance < item.Price) return Result::TooFewDiamonds;
    engine::Prefs::Transaction tx(engine::Prefs::active());
    // Packs add up and have no ownership check: 3 grenades and a pack of 5 are stored as 8.
    if (grenades) GlobalValue::TotalGernades(GlobalValue::plus(GlobalValue::TotalGernades(), item.NoOfItem));
    else GlobalValue::TotalHealth(GlobalValue::plus(GlobalValue::TotalHealth(), item.NoOfItem));
    GlobalValue::TotalDaimonds(balance - item.Price);
    if (!tx.commit()) {
        engine::Log::warning("Store: the purchase of " + item.WeaponName + " could not be saved; nothing was charged");
        return Result::NotSaved;
    }
    return Result::Bought;
}

}  // namespace sortie
