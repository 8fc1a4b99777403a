#pragma once
// The one way diamonds are spent: the store's list and detail view and the loadout all buy here.
#include <string>

#include "store/LoadOut.h"
#include "store/StoreScript.h"

namespace sortie {

class Purchase {
public:
    enum class Result { Bought, AlreadyOwned, TooFewDiamonds, NotSaved };

    // A weapon is owned when its unlock key holds 1, the only value a purchase writes;
    // the restore step, the purchase guard and play all ask this one question.
    static bool owned(const LoadOut::WeaponType& weapon, bool sniper);
    static std::string unlockKey(const LoadOut::WeaponType& weapon, bool sniper);

    // The unlock and the debit are stored together or not at all; on success the entry
    // is marked owned in memory too.
    static Result weapon(LoadOut::WeaponType& weapon, bool sniper);
    // The pack's count and the debit, together or not at all.
    static Result pack(const StoreScript::GeneralStoreitem& item, bool grenades);

    // What the player is told when the store could not keep a purchase.
    static constexpr std::string_view kNotSaved = "Purchase not saved - nothing was charged";
};

}  // namespace sortie
