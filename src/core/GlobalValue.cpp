/*
 * Holds the storage keys and the accessors that read and write the active preference store under
 * them. Three macros stamp out most accessors, differing in the stored type and in whether the
 * written argument counts. Unlock marks have no accessor here: a caller builds the key with
 * compositeKey and asks the store itself.
 */
#include "core/GlobalValue.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/engine/Prefs.h"

namespace sortie {

using engine::Prefs;

// Saved data is found by these exact strings, odd spellings included, so changing one strands
// whatever was stored under the old text. Static initializers in other source files must not count
// on them being built yet.
const std::string GlobalValue::volume = "_volume";
const std::string GlobalValue::BackGroundVolume = "BgVolume";
const std::string GlobalValue::Sensitivity = "Sensitivity_value";
const std::string GlobalValue::PlayerName = "Player_Name";
const std::string GlobalValue::FirstRun = "First_";
const std::string GlobalValue::privacy = "Fiprivacyst_";
const std::string GlobalValue::PlayerLevel = "Player_level";
const std::string GlobalValue::PlayerScore = "Player_Score";
const std::string GlobalValue::TotalScore = "Total_Score";
const std::string GlobalValue::Coins = "Total_Coins";
const std::string GlobalValue::Daimonds = "Total_Daimonds";
const std::string GlobalValue::AssultsMissions = "Assults_mission";
const std::string GlobalValue::tempAssultsMissions = "TempAssults_mission";
const std::string GlobalValue::SniperMissions = "sniper_mission";
const std::string GlobalValue::tempSniperMissions = "tempsniper_mission";
const std::string GlobalValue::AssultsMissionsunlock = "Assults_missionunlock";
const std::string GlobalValue::SniperMissionsunlock = "sniper_missionunloc";
const std::string GlobalValue::Gernades = "Total_Gernades";
const std::string GlobalValue::Healths = "Total_HEalth";
const std::string GlobalValue::assaultweapon = "Player_weapon";
const std::string GlobalValue::assaultweaponTexture = "Player_weaponTEXTURE";
const std::string GlobalValue::sniperweapon = "sniper_weapon";
const std::string GlobalValue::unlockAssaultweapon = "unlockAssault_weapon";
const std::string GlobalValue::unlockSniperweapon = "unlockSniper_weapon";
const std::string GlobalValue::Perkil = "Perkilsno";
const std::string GlobalValue::autofire = "autofire_";
const std::string GlobalValue::rateus = "rateus_";
const std::string GlobalValue::tempweapon = "tempweapon_";

// Adds in long long and narrows only after clamping, so the sum cannot wrap in int: 2147483647
// plus 5 gives 2147483652, which comes back as 2147483647.
int GlobalValue::plus(int stored, long long delta) {
    const long long sum = static_cast<long long>(stored) + delta;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

int GlobalValue::add(const std::string& key, long long delta) { return Prefs::active().addInt(key, delta); }

bool GlobalValue::holdsProgress() {
    const Prefs& p = Prefs::active();
    // Settings such as the volumes and the sensitivity are not looked at, so a store holding only
    // those still counts as having no progress.
    for (const std::string* key : {&Daimonds, &Coins, &PlayerLevel, &PlayerScore, &TotalScore, &Gernades, &Healths,
                                   &tempAssultsMissions, &tempSniperMissions, &PlayerName})
        if (p.isNonZero(*key)) return true;
    // Mission marks have a number appended, so they are sought by prefix, and a key's presence is
    // enough whatever it holds. The plain "Assults_mission" key does not match the longer unlock
    // prefix.
    for (const std::string* prefix : {&AssultsMissionsunlock, &SniperMissionsunlock, &unlockAssaultweapon, &unlockSniperweapon})
        if (p.hasKeyStartingWith(*prefix)) return true;
    return false;
}

// Nothing separates the two parts, so a prefix should not end in a digit: "a1" with 2 and "a" with
// 12 would both give "a12".
std::string GlobalValue::compositeKey(const std::string& prefix, int number) { return prefix + std::to_string(number); }

// Makes a reader and a writer overload for one key. TotalCoins(50) replaces the stored number with
// 50, without a range check; add is the way to change it by an amount.
#define INT_PROPERTY(Name, Key)                                              \
    int GlobalValue::Name() { return Prefs::active().getInt(Key); }         \
    void GlobalValue::Name(int v) { Prefs::active().setInt(Key, v); }
#define FLOAT_PROPERTY(Name, Key)                                            \
    float GlobalValue::Name() { return Prefs::active().getFloat(Key); }     \
    void GlobalValue::Name(float v) { Prefs::active().setFloat(Key, v); }
// The writer drops its argument, so Privacy(0) stores 1 too, and a flag cannot be cleared through
// its accessor.
#define FLAG_PROPERTY(Name, Key)                                             \
    int GlobalValue::Name() { return Prefs::active().getInt(Key); }         \
    void GlobalValue::Name(int) { Prefs::active().setInt(Key, 1); }

INT_PROPERTY(TotalDaimonds, Daimonds)
INT_PROPERTY(TotalCoins, Coins)
INT_PROPERTY(TotalHealth, Healths)
INT_PROPERTY(TotalGernades, Gernades)
INT_PROPERTY(Assaultmission, AssultsMissions)
INT_PROPERTY(TempAssaultmission, tempAssultsMissions)
INT_PROPERTY(Snipermission, SniperMissions)
INT_PROPERTY(TempSnipermission, tempSniperMissions)
INT_PROPERTY(playerscore, PlayerScore)
INT_PROPERTY(totalscore, TotalScore)
INT_PROPERTY(playerlevel, PlayerLevel)
int GlobalValue::Onetime() { return Prefs::active().isNonZero(FirstRun) ? 1 : 0; }
// Written out by hand because the matching reader differs from the macro's: it tests for any
// non-zero value and returns exactly 1 or 0, not the stored number.
void GlobalValue::Onetime(int) { Prefs::active().setInt(FirstRun, 1); }
FLAG_PROPERTY(Privacy, privacy)
FLAG_PROPERTY(RateUS, rateus)
INT_PROPERTY(Autofire, autofire)
INT_PROPERTY(Totalkills, Perkil)
FLOAT_PROPERTY(SoundVolume, volume)
FLOAT_PROPERTY(BgVolume, BackGroundVolume)
FLOAT_PROPERTY(Sensitivityvalue, Sensitivity)

float GlobalValue::LookSpeed() {
    const float v = Sensitivityvalue();
    // Infinity would pass v > 0, hence the separate finite test. Negative and NaN values also fall
    // back to 1, while 0.4 is returned as it is.
    return std::isfinite(v) && v > 0 ? v : kLookSpeedUnset;
}
INT_PROPERTY(AssaultPlayerWeapon, assaultweapon)
INT_PROPERTY(SniperPlayerWeapon, sniperweapon)
INT_PROPERTY(TempAssaultWeapon, tempweapon)
INT_PROPERTY(AssaultPlayerWeaponTexture, assaultweaponTexture)

std::string GlobalValue::playername() { return Prefs::active().getString(PlayerName); }
void GlobalValue::playername(const std::string& v) { Prefs::active().setString(PlayerName, v); }

}  // namespace sortie
