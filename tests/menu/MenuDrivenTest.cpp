// A new player's road through the real game under the driver: splash, name,
// privacy, store, a rewarded video, settings, a mission and Start.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/DrivenSteps.h"

using engine::Value;

namespace {

class MenuDriven : public ::testing::Test, protected DrivenSteps {
protected:
    TempDir data;
    DrivenGame game{{"--data-dir", data.path, "--seed", "7"}};
    DrivenGame& driven() override { return game; }

    // The type has to match how the key was stored: the volumes are read as "float", the rest as
    // int. A missing or non-numeric value gives -1, which no check here expects.
    double pref(const std::string& key, const char* type = "int") {
        Value v = ok(R"({"cmd":"prefs.get","key":")" + key + R"(","type":")" + type + R"("})");
        const Value* f = v.find("value");
        return f && f->isNumber() ? f->asNumber() : -1;
    }
    std::string prefText(const std::string& key) {
        Value v = ok(R"({"cmd":"prefs.get","key":")" + key + R"(","type":"string"})");
        return v.find("value")->asString();
    }
    std::string sceneName() { return ok(R"({"cmd":"scene"})").find("name")->asString(); }
};

TEST_F(MenuDriven, ANewPlayerGoesFromTheSplashToAMission) {
    step(5.1);
    ASSERT_EQ(sceneName(), "MainMenu");
    EXPECT_TRUE(active("Dialogs/EnterName"));
    EXPECT_TRUE(active("Dialogs/Privacy"));
    EXPECT_EQ(text("Canvas/MainScreen/TopBar/Balance/Amount"), "500");
    EXPECT_EQ(pref("Total_Score"), 500);
    EXPECT_EQ(pref("autofire_"), 1);
    EXPECT_EQ(pref("_volume", "float"), 1.0);
    EXPECT_EQ(pref("BgVolume", "float"), 1.0);

    click("Dialogs/Privacy/Card/Accept");
    click("Dialogs/EnterName/Card/OK");  // nothing typed: a guest name
    // The whole name must match, from Guest100 to Guest999; Guest042 would fail because the first
    // digit can't be 0.
    EXPECT_TRUE(std::regex_match(prefText("Player_Name"), std::regex("Guest[1-9][0-9]{2}"))) << prefText("Player_Name");
    EXPECT_EQ(text("Canvas/MainScreen/TopBar/Profile/Name"), prefText("Player_Name"));

    // A toast from the settings, gone a second later.
    click("Canvas/MainScreen/Settings");
    // Sets the value directly instead of clicking; the toast and the stored 0 show that the
    // toggle's handler ran all the same.
    ok(R"({"cmd":"set","path":"Canvas/Settings/Body/Autofire","component":"Toggle","field":"isOn","value":false})");
    EXPECT_EQ(text("Dialogs/Message/Text"), " Autofire is Off");
    EXPECT_TRUE(active("Dialogs/Message"));
    step(1.05);
    EXPECT_FALSE(active("Dialogs/Message"));
    EXPECT_EQ(pref("autofire_"), 0);
    click("Canvas/Settings/Header/Back");

    // A rewarded video that plays to the end pays 50 diamonds.
    ok(R"({"cmd":"ads","network":"video","next":"finish"})");
    click("Canvas/MainScreen/FreeDiamonds");
    step(0.5);
    click("Canvas/Store/Items/Rows/StoreItemRow[2]");
    // Long enough for the whole video; the reward takes the starting 500 to 550.
    step(20);
    EXPECT_EQ(pref("Total_Daimonds"), 550);
    EXPECT_EQ(text("Canvas/Store/Header/Balance/Amount"), "550");

    // Buy the second assault weapon in the store.
    click("Canvas/Store/Tab0");
    click("Canvas/Store/Weapons/Rows/StoreWeaponRow[1]/Buy");
    // The Buy button only opens the question; the purchase goes through on Yes.
    click("Dialogs/StoreConfirm/Card/Yes");
    EXPECT_EQ(pref("unlockAssault_weapon1"), 1);
    // The weapon costs 300, so 550 leaves 250. Without the video's 50 it would be 200.
    EXPECT_EQ(pref("Total_Daimonds"), 250);
    // Unlike a purchase in the loadout, one in the store leaves the weapon unequipped. It takes
    // the separate Equip click to store index 1.
    EXPECT_EQ(text("Canvas/Store/Weapons/Rows/StoreWeaponRow[1]/Equip/Label"), "Equip");
    click("Canvas/Store/Weapons/Rows/StoreWeaponRow[1]/Equip");
    EXPECT_EQ(pref("tempweapon_"), 1);
    click("Canvas/Store/Header/Back");

    // Pick the only open mission and start it from the loadout.
    ok(R"({"cmd":"ads","network":"primary","next":"nofill"})");
    ok(R"({"cmd":"ads","network":"video","next":"nofill"})");
    click("Canvas/MainScreen/Play");
    click("Canvas/Mode/AssaultPanel/List/Content/MissionButton[3]");  // locked
    EXPECT_EQ(pref("Assults_mission"), 0);
    // The stored mission is 0 both before and after the first button is chosen, so the Selected
    // mark is what tells a refused click from an accepted one.
    EXPECT_FALSE(active("Canvas/Mode/AssaultPanel/List/Content/MissionButton[3]/Selected"));
    click("Canvas/Mode/AssaultPanel/List/Content/MissionButton[0]");
    EXPECT_TRUE(active("Canvas/Mode/AssaultPanel/List/Content/MissionButton[0]/Selected"));
    click("Canvas/Mode/AssaultPanel/Details/Next");
    // The loadout opens on the weapon equipped in the store, row 1, without a row being clicked.
    EXPECT_EQ(text("Canvas/Loadout/Selected/Name"), text("Canvas/Loadout/List/Content/LoadoutRow[1]/Name"));
    EXPECT_EQ(text("Canvas/Loadout/Selected/Start/Label"), "Start");
    click("Canvas/Loadout/Selected/Start");
    step(0.1);
    EXPECT_EQ(sceneIndex(), 2);
    // The store's choice has come all the way through to the mission as the player's weapon.
    EXPECT_EQ(pref("Player_weapon"), 1);
}

}  // namespace
