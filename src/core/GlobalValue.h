#pragma once
// Every persisted progress value, by key, read and written straight through
// the preference store: no cache, no save step.
#include <string>

namespace sortie {

class GlobalValue {
public:
    // Key strings.
    static const std::string volume;
    static const std::string BackGroundVolume;
    static const std::string Sensitivity;
    static const std::string PlayerName;
    static const std::string FirstRun;
    static const std::string privacy;
    static const std::string PlayerLevel;
    static const std::string PlayerScore;
    static const std::string TotalScore;
    static const std::string Coins;
    static const std::string Daimonds;
    static const std::string AssultsMissions;
    static const std::string tempAssultsMissions;
    static const std::string SniperMissions;
    static const std::string tempSniperMissions;
    static const std::string AssultsMissionsunlock;
    static const std::string SniperMissionsunlock;
    static const std::string Gernades;
    static const std::string Healths;
    static const std::string assaultweapon;
    static const std::string assaultweaponTexture;
    static const std::string sniperweapon;
    static const std::string unlockAssaultweapon;
    static const std::string unlockSniperweapon;
    static const std::string Perkil;
    static const std::string autofire;
    static const std::string rateus;
    static const std::string tempweapon;

    // A prefix key followed directly by the number's decimal digits.
    static std::string compositeKey(const std::string& prefix, int number);
    // A stored number moved by `delta`, held inside int's range: a value already at the
    // edge (a damaged or tampered store) stays there instead of wrapping around.
    static int plus(int stored, long long delta);
    // Adds to a stored count (a reward, a price taken off, a stock used), reading the stored
    // value inside the same commit; returns the new value.
    static int add(const std::string& key, long long delta);
    // The store already holds a career: currencies, stocks, experience, missions reached,
    // unlocks or a name. A first run never seeds over it.
    static bool holdsProgress();

    // Properties: the one-argument form writes, the bare form reads.
    static int TotalDaimonds();
    static void TotalDaimonds(int v);
    static int TotalCoins();
    static void TotalCoins(int v);
    static int TotalHealth();
    static void TotalHealth(int v);
    static int TotalGernades();
    static void TotalGernades(int v);
    static int Assaultmission();
    static void Assaultmission(int v);
    static int TempAssaultmission();
    static void TempAssaultmission(int v);
    static int Snipermission();
    static void Snipermission(int v);
    static int TempSnipermission();
    static void TempSnipermission(int v);
    static int playerscore();
    static void playerscore(int v);
    static int totalscore();
    static void totalscore(int v);
    static int playerlevel();
    static void playerlevel(int v);
    static std::string playername();
    static void playername(const std::string& v);
    // 1 once the first run is done: any non-zero value under the key counts, whatever its kind.
    static int Onetime();
    static void Onetime(int ignored);  // always stores 1
    static int Privacy();
    static void Privacy(int ignored);  // always stores 1
    static int RateUS();
    static void RateUS(int ignored);  // always stores 1
    static int Autofire();
    static void Autofire(int v);
    static int Totalkills();
    static void Totalkills(int v);
    static float SoundVolume();
    static void SoundVolume(float v);
    static float BgVolume();
    static void BgVolume(float v);
    static float Sensitivityvalue();
    static void Sensitivityvalue(float v);
    // The look speed play uses: the stored one, or 1 while none is stored (an absent or
    // zero value would read as the slowest look, which no player chose).
    static constexpr float kLookSpeedUnset = 1.0f;
    static float LookSpeed();
    static int AssaultPlayerWeapon();
    static void AssaultPlayerWeapon(int v);
    static int SniperPlayerWeapon();
    static void SniperPlayerWeapon(int v);
    static int TempAssaultWeapon();
    static void TempAssaultWeapon(int v);
    static int AssaultPlayerWeaponTexture();
    static void AssaultPlayerWeaponTexture(int v);
};

}  // namespace sortie
