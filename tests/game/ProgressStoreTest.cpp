/*
 * Checks how the progress accessors map onto the preference store: the key behind each one, what
 * an absent key reads as, and how values are written. The accessors reach the store through the
 * active pointer, while the tests look into the same store directly by key. One table of integer
 * properties drives the tests for defaults, round trips and distinct keys, so a row added there is
 * covered by all of these checks.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/GlobalValue.h"
#include "platform/engine/Prefs.h"

using sortie::GlobalValue;

namespace {

// GoogleTest builds a new fixture object for each test, so every test begins with an empty store.
// The active pointer is cleared before the member is destroyed and never outlives it.
struct StoreTest : ::testing::Test {
    engine::Prefs prefs;
    void SetUp() override { engine::Prefs::setActive(&prefs); }
    void TearDown() override { engine::Prefs::setActive(nullptr); }
};

// Reader and writer are overloads of one name, and the pointer types here select which is meant.
// The key is held by reference, so building the table at start-up does not read a string that may
// not have been constructed yet.
struct IntProperty {
    int (*read)();
    void (*write)(int);
    const std::string& key;
};

const IntProperty kInts[] = {
    {GlobalValue::TotalDaimonds, GlobalValue::TotalDaimonds, GlobalValue::Daimonds},
    {GlobalValue::TotalCoins, GlobalValue::TotalCoins, GlobalValue::Coins},
    {GlobalValue::TotalHealth, GlobalValue::TotalHealth, GlobalValue::Healths},
    {GlobalValue::TotalGernades, GlobalValue::TotalGernades, GlobalValue::Gernades},
    {GlobalValue::Assaultmission, GlobalValue::Assaultmission, GlobalValue::AssultsMissions},
    {GlobalValue::TempAssaultmission, GlobalValue::TempAssaultmission, GlobalValue::tempAssultsMissions},
    {GlobalValue::Snipermission, GlobalValue::Snipermission, GlobalValue::SniperMissions},
    {GlobalValue::TempSnipermission, GlobalValue::TempSnipermission, GlobalValue::tempSniperMissions},
    {GlobalValue::playerscore, GlobalValue::playerscore, GlobalValue::PlayerScore},
    {GlobalValue::totalscore, GlobalValue::totalscore, GlobalValue::TotalScore},
    {GlobalValue::playerlevel, GlobalValue::playerlevel, GlobalValue::PlayerLevel},
    {GlobalValue::Autofire, GlobalValue::Autofire, GlobalValue::autofire},
    {GlobalValue::Totalkills, GlobalValue::Totalkills, GlobalValue::Perkil},
    {GlobalValue::AssaultPlayerWeapon, GlobalValue::AssaultPlayerWeapon, GlobalValue::assaultweapon},
    {GlobalValue::SniperPlayerWeapon, GlobalValue::SniperPlayerWeapon, GlobalValue::sniperweapon},
    {GlobalValue::TempAssaultWeapon, GlobalValue::TempAssaultWeapon, GlobalValue::tempweapon},
    {GlobalValue::AssaultPlayerWeaponTexture, GlobalValue::AssaultPlayerWeaponTexture, GlobalValue::assaultweaponTexture},
};

TEST_F(StoreTest, FreshInstallReadsZeroEverywhere) {
    for (auto& p : kInts) EXPECT_EQ(p.read(), 0) << p.key;
    using FloatRead = float (*)();
    using IntRead = int (*)();
    // The casts pick the reading overload; a bare name would be ambiguous.
    for (FloatRead f : {FloatRead(GlobalValue::SoundVolume), FloatRead(GlobalValue::BgVolume), FloatRead(GlobalValue::Sensitivityvalue)})
        EXPECT_EQ(f(), 0.0f);
    for (IntRead f : {IntRead(GlobalValue::Onetime), IntRead(GlobalValue::Privacy), IntRead(GlobalValue::RateUS)}) EXPECT_EQ(f(), 0);
    EXPECT_EQ(GlobalValue::playername(), "");
}

TEST_F(StoreTest, EachPropertyLivesUnderItsOwnKeyUnchanged) {
    int v = -7;  // stored as given, negatives included
    for (auto& p : kInts) {
        p.write(v);
        EXPECT_EQ(prefs.getInt(p.key), v) << p.key;
        EXPECT_EQ(p.read(), v) << p.key;
        // A new value for each row (-7, 6, 19 and so on), so a reader that returned an earlier
        // row's value would fail.
        v += 13;
    }
    // These fractions are exact in binary, so they can be compared for strict equality after the
    // round trip.
    GlobalValue::SoundVolume(0.5f);
    GlobalValue::BgVolume(0.25f);
    GlobalValue::Sensitivityvalue(3.5f);
    GlobalValue::playername("Rook");
    EXPECT_EQ(prefs.getFloat("_volume"), 0.5f);
    EXPECT_EQ(prefs.getFloat("BgVolume"), 0.25f);
    EXPECT_EQ(prefs.getFloat(GlobalValue::Sensitivity), 3.5f);
    EXPECT_EQ(prefs.getString("Player_Name"), "Rook");
    // The keys are the save format: spelled as the stores on players' devices have them.
    EXPECT_EQ(GlobalValue::Daimonds, "Total_Daimonds");
    EXPECT_EQ(GlobalValue::Healths, "Total_HEalth");
    EXPECT_EQ(GlobalValue::FirstRun, "First_");
    EXPECT_EQ(GlobalValue::privacy, "Fiprivacyst_");
    // Every key differs from every other.
    std::set<std::string> keys;
    for (auto& p : kInts) keys.insert(p.key);
    for (auto* k : {&GlobalValue::volume, &GlobalValue::BackGroundVolume, &GlobalValue::Sensitivity, &GlobalValue::PlayerName,
                    &GlobalValue::FirstRun, &GlobalValue::privacy, &GlobalValue::rateus, &GlobalValue::AssultsMissionsunlock,
                    &GlobalValue::SniperMissionsunlock, &GlobalValue::unlockAssaultweapon, &GlobalValue::unlockSniperweapon})
        keys.insert(*k);
    // A set drops duplicates, so two equal keys would lower the count. With 17 table rows and 11
    // further keys, 28 are expected.
    EXPECT_EQ(keys.size(), std::size(kInts) + 11);
}

// The argument is ignored: 0, -5 and 2 all store 1, so these writers cannot clear a flag. The
// first round is the telling one, as it starts from absent keys and passes 0.
TEST_F(StoreTest, FlagWritersAlwaysStoreOne) {
    for (int arg : {0, -5, 2}) {
        GlobalValue::Onetime(arg);
        GlobalValue::Privacy(arg);
        GlobalValue::RateUS(arg);
        EXPECT_EQ(prefs.getInt("First_"), 1);
        EXPECT_EQ(prefs.getInt("Fiprivacyst_"), 1);
        EXPECT_EQ(prefs.getInt("rateus_"), 1);
    }
}

// The number follows the prefix directly, with no separator or padding, and a negative one keeps
// its sign: -1 gives a key ending in -1. The prefixes are part of the save format, odd spelling
// included.
TEST_F(StoreTest, CompositeKeys) {
    struct {
        const std::string& prefix;
        int number;
        const char* key;
    } cases[] = {
        {GlobalValue::AssultsMissionsunlock, 12, "Assults_missionunlock12"},
        {GlobalValue::AssultsMissionsunlock, 3, "Assults_missionunlock3"},
        {GlobalValue::SniperMissionsunlock, 2, "sniper_missionunloc2"},
        {GlobalValue::unlockAssaultweapon, 0, "unlockAssault_weapon0"},
        {GlobalValue::unlockSniperweapon, -1, "unlockSniper_weapon-1"},
    };
    for (auto& c : cases) EXPECT_EQ(GlobalValue::compositeKey(c.prefix, c.number), c.key);
}

}  // namespace
