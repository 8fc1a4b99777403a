/*
 * Drives the menu to its mode and mission picker and presses the two mode buttons, Mode1 for the
 * sniper road and Mode0 for the assault road. Each check compares three things that must move
 * together: the panel on show, the isSniper and isAssault flags of the shared games manager, and
 * the mission buttons built from its lists. The chosen mission itself is read back through
 * GlobalValue.
 */
#include "menu/MenuFixture.h"

using sortie::GlobalValue;

namespace {

TEST_F(MenuScene, TheSniperEntryListsItsMissionsAndDeploysWithTheRifle) {
    returningPlayer(500);
    menu().ChangePanel(4);  // the mode and mission picker
    press("Canvas/Mode/Mode1");
    ASSERT_TRUE(shown("Canvas/Mode/SniperPanel"));
    EXPECT_FALSE(shown("Canvas/Mode/AssaultPanel"));
    auto* g = sortie::GamesManeger::Instance.get();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->isSniper);
    EXPECT_FALSE(g->isAssault);
    ASSERT_EQ(menu().Spawnbtn.size(), g->SniperMission.size());
    EXPECT_EQ(g->SniperMission.size(), 10u);
    EXPECT_EQ(textOf("Canvas/Mode/SniperPanel/Details/Objective"), g->SniperMission[0].Objective);
    EXPECT_EQ(missionButton(0).MisionName->text, g->SniperMission[0].MissionName);
    EXPECT_TRUE(shown(missionButton(0).Selected));
    EXPECT_TRUE(shown(missionButton(1).Lockimage));

    // A locked one shows its objective but is not chosen; an unlocked one is.
    setPref(sortie::GlobalValue::compositeKey(GlobalValue::SniperMissionsunlock, 2), 1);
    // The unlock was stored while the sniper list was already up, so the test leaves the entry and
    // comes back before it looks at the buttons again.
    press("Canvas/Mode/Mode0");
    press("Canvas/Mode/Mode1");
    missionButton(3).gameObject().getComponent<engine::Button>()->press();
    EXPECT_EQ(GlobalValue::Snipermission(), 0);
    EXPECT_EQ(textOf("Canvas/Mode/SniperPanel/Details/Objective"), g->SniperMission[3].Objective);
    missionButton(2).gameObject().getComponent<engine::Button>()->press();
    EXPECT_EQ(GlobalValue::Snipermission(), 2);
    EXPECT_TRUE(shown(missionButton(2).Selected));
    EXPECT_FALSE(shown(missionButton(0).Selected));

    press("Canvas/Mode/SniperPanel/Details/Start");
    frames(1);
    EXPECT_EQ(sceneIndex(), 2);
    // The pointer was taken in the menu scene, so the manager and its flags have to outlive the
    // change to scene 2.
    EXPECT_TRUE(g->isSniper);
    EXPECT_FALSE(g->isAssault);
}

TEST_F(MenuScene, GoingBackToTheAssaultEntryPutsTheAssaultRoadBack) {
    returningPlayer(500);
    menu().ChangePanel(4);
    press("Canvas/Mode/Mode1");
    press("Canvas/Mode/Mode0");
    auto* g = sortie::GamesManeger::Instance.get();
    EXPECT_TRUE(g->isAssault);
    EXPECT_FALSE(g->isSniper);
    EXPECT_EQ(menu().Spawnbtn.size(), g->gamesMission.size());
    EXPECT_FALSE(press("Canvas/Mode/SniperPanel/Details/Start"));  // hidden with its panel
}

}  // namespace
