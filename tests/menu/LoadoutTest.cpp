// The loadout: rows, selection, equip, purchase and the start of a mission.
#include "MenuFixture.h"
#include "menu/MenuWidgets.h"

namespace {

using sortie::GlobalValue;
using Audio = sortie::SoundManager::Audio;

class Loadout : public MenuScene {
protected:
    // The ad modes are set before the first panel change, since that is where an interstitial
    // could come up. LoadoutWeaponBtn comes last and leaves panel 5 showing with its rows built.
    void openLoadout(int diamonds) {
        returningPlayer(diamonds);
        // No interstitial in the way of the panel.
        nets().setMode(adnet::Network::Primary, adnet::OfflineMode::NoFill);
        nets().setMode(adnet::Network::Video, adnet::OfflineMode::NoFill);
        menu().ChangePanel(4);
        menu().LoadoutWeaponBtn();
    }
    std::string startLabel() { return textOf(loadout().StartBtn); }
};

TEST_F(Loadout, DoesNothingOutsideTheAssaultMode) {
    returningPlayer(500);
    menu().isAssaulttrue = false;
    markLog();
    menu().LoadoutWeaponBtn();
    EXPECT_FALSE(shown(menu().activeCanvases[5].Panels));
    EXPECT_TRUE(menu().WeaponSpawnbtn.empty());
    EXPECT_EQ(logged("request iss Send"), 0);
}

// Uses openMenu instead of returningPlayer, so nothing is bought or equipped beforehand: weapon 0
// has to come out owned and equipped by itself, while row 1 still offers its price.
TEST_F(Loadout, AFreshInstallOpensOnTheStartingWeaponReadyToStart) {
    openMenu();
    menu().LoadoutWeaponBtn();
    EXPECT_TRUE(shown(menu().activeCanvases[5].Panels));
    // Asserted, not just expected, because the checks below index rows 0 and 1.
    ASSERT_EQ(menu().WeaponSpawnbtn.size(), loadout().Assaultweapons.size());
    EXPECT_EQ(loadout().weaponname->text, loadout().Assaultweapons[0].WeaponName);
    EXPECT_EQ(loadout().Weaponimage->sprite, loadout().Assaultweapons[0].WeaponsImage);
    EXPECT_EQ(startLabel(), "Start");
    EXPECT_EQ(prefInt(assaultKey(0)), 1);
    EXPECT_EQ(textOf(loadoutRow(0).Equiped), "Equiped");
    EXPECT_TRUE(shown(loadoutRow(1).BUy));
    EXPECT_EQ(loadoutRow(1).Price->text, std::to_string(loadout().Assaultweapons[1].Price));
    EXPECT_EQ(loadoutRow(1).weaponimage->sprite, loadout().Assaultweapons[1].WeaponsImage);
}

TEST_F(Loadout, OpeningAgainDoesNotStackRows) {
    openLoadout(500);
    menu().LoadoutWeaponBtn();
    menu().LoadoutWeaponBtn();
    frames();
    EXPECT_EQ(menu().WeaponSpawnbtn.size(), loadout().Assaultweapons.size());
    // Counts the scene's children as well as the menu's own list: the list could be refilled
    // correctly while the old row objects stayed under Content.
    EXPECT_EQ(at("Canvas/Loadout/List/Content").children().size(), loadout().Assaultweapons.size());
}

// Starts with 0 diamonds so that weapon 3 can be looked at but not bought.
TEST_F(Loadout, SelectingForSaleShowsBuyAndSelectingOwnedEquips) {
    openLoadout(0);
    ASSERT_TRUE(press(menu().WeaponSpawnbtn[3]));
    EXPECT_EQ(sounds().lastClick(), int(Audio::Sound2));
    auto& w = loadout().Assaultweapons[3];
    EXPECT_EQ(loadout().weaponname->text, w.WeaponName);
    EXPECT_EQ(loadout().rangetext->text, sortie::widgets::floatText(w.Range));
    EXPECT_FLOAT_EQ(loadout().weightlider->value(), w.Weight);
    EXPECT_EQ(startLabel(), "BUY");
    // Selecting a locked weapon is only a preview: the panel describes weapon 3 while the equipped
    // index stays at 0.
    EXPECT_EQ(GlobalValue::AssaultPlayerWeapon(), 0);
    // Pressing BUY without the diamonds changes nothing but says why, as the store does;
    // the balance's "+" beside it leads to the free rewards.
    ASSERT_TRUE(press(loadout().StartBtn));
    EXPECT_EQ(startLabel(), "BUY");
    EXPECT_TRUE(loadout().Assaultweapons[3].isLock);
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 0);
    EXPECT_TRUE(shown(menu().MsgPanel));
    EXPECT_EQ(menu().MsgTExt->text, "You Dont Have Enough CP");
    ASSERT_TRUE(press("Canvas/Loadout/Header/AddDiamonds"));
    EXPECT_TRUE(shown(store().GEneralScrollview));
    EXPECT_TRUE(shown(store().SelectedImage[4]));
    // The "+" led away to the store, so the loadout is opened again before a row is pressed.
    menu().LoadoutWeaponBtn();
    ASSERT_TRUE(press(menu().WeaponSpawnbtn[0]));
    EXPECT_EQ(startLabel(), "Start");
    EXPECT_EQ(GlobalValue::AssaultPlayerWeapon(), 0);
    EXPECT_EQ(textOf(loadoutRow(0).Equiped), "Equiped");
}

TEST_F(Loadout, BuyingOwnsAndEquipsForExactlyThePrice) {
    openLoadout(2000);
    // A reference into the catalogue, not a copy, so the isLock check below sees what the purchase
    // changed.
    auto& w = loadout().Assaultweapons[2];
    ASSERT_TRUE(press(loadoutRow(2).BUy));
    EXPECT_EQ(sounds().lastClick(), int(Audio::Sound3));
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 2000 - w.Price);
    EXPECT_FALSE(w.isLock);
    EXPECT_EQ(prefInt(assaultKey(2)), 1);
    // Buying from a loadout row equips at once, with no second press. Both stored indices move to
    // 2; the temporary one matters for the next opening, which picks its weapon from it.
    EXPECT_EQ(GlobalValue::AssaultPlayerWeapon(), 2);
    EXPECT_EQ(GlobalValue::TempAssaultWeapon(), 2);
    EXPECT_FALSE(shown(loadoutRow(2).BUy));
    EXPECT_TRUE(shown(loadoutRow(2).Equiped));
    EXPECT_EQ(textOf(loadoutRow(2).Equiped), "Equiped");
    // Only one row may read "Equiped", so the purchase has to relabel row 0 too, though that row
    // was never pressed.
    EXPECT_EQ(textOf(loadoutRow(0).Equiped), "Equip");
    EXPECT_EQ(startLabel(), "Start");
    // A second purchase of the same weapon charges nothing.
    menu().BuyAssaultWeapons(2);
    // Still one price below 2000; a second charge would leave 2000 minus twice the price.
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 2000 - w.Price);
    // The loadout opens on it next time.
    menu().ChangePanel(4);
    menu().LoadoutWeaponBtn();
    EXPECT_EQ(loadout().weaponname->text, w.WeaponName);
}

TEST_F(Loadout, CountsFollowTheStoreWithinAFrame) {
    openLoadout(500);
    // Written straight to the stored values without telling the menu, so the labels have to pick
    // up 7 and 3 on their own during the next frames.
    GlobalValue::TotalGernades(7);
    GlobalValue::TotalHealth(3);
    frames();
    EXPECT_EQ(loadout().NoOfGernade->text, "7");
    EXPECT_EQ(loadout().NoOFHealth->text, "3");
    // The plus buttons open the store on the matching page.
    ASSERT_TRUE(press("Canvas/Loadout/Selected/Grenades/Add"));
    EXPECT_TRUE(shown(menu().activeCanvases[6].Panels));
    EXPECT_TRUE(shown(store().GrenadeText));
    EXPECT_EQ(textOf(store().GrenadeText), "7");
}

TEST_F(Loadout, AStoredWeaponOutsideTheCatalogueFallsBackToTheFirst) {
    returningPlayer(500);
    // Has to be stored before the loadout opens, because opening is what reads it. Index 42 lies
    // past the end of the catalogue, so the panel shows weapon 0 and the log names the rejected
    // value.
    GlobalValue::TempAssaultWeapon(42);
    markLog();
    menu().LoadoutWeaponBtn();
    EXPECT_EQ(logged("Stored TempAssaultWeapon 42"), 1);
    EXPECT_EQ(loadout().weaponname->text, loadout().Assaultweapons[0].WeaponName);
    markLog();
    // Three entry points get an index outside the catalogue, one below it and two above. The 6000
    // is an index as well, not a price. Each call is expected to log one line, which makes the 3
    // below.
    loadout().AssaultWeaponSelectBtn(-1);
    loadout().Eqiupedweapon(99);
    menu().BuyAssaultWeapons(6000);
    EXPECT_EQ(logged("Loadout weapon"), 3);
}

TEST_F(Loadout, StartLoadsTheGameplayScene) {
    openLoadout(500);
    ASSERT_EQ(startLabel(), "Start");
    ASSERT_TRUE(press(loadout().StartBtn));
    // Checked before any frame runs: the loading picture shows within the press itself, while the
    // scene changes only in the frames that follow.
    EXPECT_TRUE(shown(loadout().Loadding));
    frames();
    EXPECT_EQ(sceneIndex(), 2);
}

}  // namespace
