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
    engine::Prefs& prefs = engine::Prefs::active();
    engine::Prefs::Transaction tx(prefs);
    // The balance is read under the commit's lock, so the price comes off what is stored.
    if (prefs.storedInt(GlobalValue::Daimonds) < w.Price) return Result::TooFewDiamonds;
    prefs.setInt(unlockKey(w, sniper), 1);
    GlobalValue::add(GlobalValue::Daimonds, -static_cast<long long>(w.Price));
    if (!tx.commit()) {
        engine::Log::warning("Store: the purchase of " + w.WeaponName + " could not be saved; nothing was charged");
        return Result::NotSaved;
    }
    w.isLock = false;
    return Result::Bought;
}

Purchase::Result Purchase::pack(const StoreScript::GeneralStoreitem& item, bool grenades) {
    engine::Prefs& prefs = engine::Prefs::active();
    engine::Prefs::Transaction tx(prefs);
    if (prefs.storedInt(GlobalValue::Daimonds) < item.Price) return Result::TooFewDiamonds;
    GlobalValue::add(grenades ? GlobalValue::Gernades : GlobalValue::Healths, item.NoOfItem);
    GlobalValue::add(GlobalValue::Daimonds, -static_cast<long long>(item.Price));
    if (!tx.commit()) {
        engine::Log::warning("Store: the purchase of " + item.WeaponName + " could not be saved; nothing was charged");
        return Result::NotSaved;
    }
    return Result::Bought;
}

}  // namespace sortie
