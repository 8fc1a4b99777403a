// The main menu shell: first run, profile, toasts, panels, exit, addresses.
#include <regex>

#include "MenuFixture.h"
#include "platform/engine/Settings.h"
#include "platform/engine/UrlOpener.h"
#include "platform/engine/input/Input.h"

namespace {

using sortie::GlobalValue;
using Audio = sortie::SoundManager::Audio;

// Plays through the main menu shell on the MenuScene fixture: tests open or restart the menu,
// press its buttons or call its methods, and compare the outcome in the stored values, the labels
// and panels on screen, and the last click sound. Stored values, open panels and running toasts
// carry over from one step of a test to the next, so the order of the steps matters. Labels are
// filled when the menu opens or a panel changes, which is why several tests write a value first
// and relaunch or change the panel before looking at the screen.
TEST_F(MenuScene, FirstRunSeedsTheStoreAndAsksForANameBehindThePrivacyNotice) {
    openMenu();
    EXPECT_TRUE(shown(menu().EnterPlayerNAme));
    EXPECT_TRUE(shown(menu().PrivacyPolicy));
    EXPECT_EQ(GlobalValue::Onetime(), 1);
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 500);
    EXPECT_EQ(GlobalValue::totalscore(), 500);
    EXPECT_EQ(GlobalValue::Autofire(), 1);
    // The sound manager's step runs before the menu marks the first run done.
    EXPECT_FLOAT_EQ(GlobalValue::BgVolume(), 1.0f);
    EXPECT_FLOAT_EQ(GlobalValue::SoundVolume(), 1.0f);
    // Two different fields of the first weapon are stored: the player's weapon takes its WeaponID,
    // the Temp value its TextureID.
    EXPECT_EQ(GlobalValue::AssaultPlayerWeapon(), loadout().Assaultweapons[0].WeaponID);
    EXPECT_EQ(GlobalValue::TempAssaultWeapon(), loadout().Assaultweapons[0].TextureID);
    EXPECT_EQ(GlobalValue::SniperPlayerWeapon(), loadout().Sniperweapons[0].WeaponID);
    // Stops the test on a short list, since the loop below would pass on an empty one without
    // checking a single label.
    ASSERT_GE(menu().Daimonds.size(), 5u);
    for (auto& label : menu().Daimonds) EXPECT_EQ(label->text, "500");
    // The profile waits for a name.
    EXPECT_EQ(menu().Name->text, "");
    // Still true because no name has been given; the later launch with a stored name expects
    // false.
    EXPECT_TRUE(menu().changing());
    // The settings panel took the seeded values.
    EXPECT_TRUE(settings().isAutoFire);
    EXPECT_TRUE(settings().AutofireToggle->isOn());
    EXPECT_FLOAT_EQ(settings().MusicSlider->value(), 1.0f);
    // Music plays at the stored volume, the banner sits at the top.
    EXPECT_TRUE(sounds().Music->isPlaying());
    EXPECT_FLOAT_EQ(sounds().Music->volume, 1.0f);
    // A missing banner has to end the test here, before the next lines dereference it.
    ASSERT_TRUE(ads().bannerview1);
    EXPECT_TRUE(ads().bannerview1->isVisible());
    EXPECT_EQ(ads().bannerview1->position(), adnet::AdPosition::Top);
}

TEST_F(MenuScene, ConfirmingTheNameStoresItOrMakesAGuest) {
    struct Case {
        std::string typed;
        std::string pattern;
        Audio click;
    };
    openMenu();
    // Each pattern must match the whole stored name. A typed name is its own pattern, while a
    // guest gets three digits from 100 to 999; the test after this one narrows that to 101 to 998.
    // The click tells the two outcomes apart as well.
    for (const Case& c : {Case{"Falcon", "Falcon", Audio::Sound2}, Case{"", "Guest[1-9][0-9][0-9]", Audio::Sound4}}) {
        SCOPED_TRACE(c.typed);
        // Confirming the first case closed the dialog, so it is opened again before the second
        // presses OK.
        menu().EnterPlayerNAme->setActive(true);
        menu().playername->typeText(c.typed);
        ASSERT_TRUE(press("Dialogs/EnterName/Card/OK"));
        EXPECT_FALSE(shown(menu().EnterPlayerNAme));
        EXPECT_TRUE(std::regex_match(GlobalValue::playername(), std::regex(c.pattern))) << GlobalValue::playername();
        EXPECT_EQ(sounds().lastClick(), int(c.click));
        EXPECT_EQ(menu().Name->text, GlobalValue::playername());
        EXPECT_EQ(menu().RequiredScore->text, "500");
        EXPECT_FLOAT_EQ(menu().Scoreslider->maxValue, 500.0f);
    }
}

TEST_F(MenuScene, GuestNumbersStayWithinTheirRange) {
    openMenu();
    // The guest number may differ from call to call, so the range is sampled 200 times. The field
    // is cleared on each pass because a name left in it would be stored instead of a guest name.
    for (int i = 0; i < 200; ++i) {
        menu().playername->text.clear();
        menu().EnterName();
        // Skips the five letters of "Guest", so "Guest101" gives 101.
        int n = std::stoi(GlobalValue::playername().substr(5));
        ASSERT_GE(n, 101);
        ASSERT_LE(n, 998);
    }
}

TEST_F(MenuScene, ALaterLaunchShowsTheProfileAndKeepsAskingForPrivacyUntilAccepted) {
    openMenu();
    GlobalValue::playername("Viper");
    GlobalValue::playerlevel(3);
    GlobalValue::playerscore(120);
    // The profile labels are filled at launch, so the values above have to be stored before it.
    relaunch();
    EXPECT_FALSE(shown(menu().EnterPlayerNAme));
    // The privacy notice follows its own stored flag and not the first-run one, so it returns on
    // each launch until Accept stores 1.
    EXPECT_TRUE(shown(menu().PrivacyPolicy));
    EXPECT_EQ(menu().Name->text, "Viper");
    EXPECT_EQ(menu().Level->text, "3");
    EXPECT_EQ(menu().NumofScore->text, "120");
    EXPECT_FLOAT_EQ(menu().Scoreslider->value(), 120.0f);
    EXPECT_FALSE(menu().changing());
    ASSERT_TRUE(press("Dialogs/Privacy/Card/Accept"));
    EXPECT_EQ(GlobalValue::Privacy(), 1);
    relaunch();
    EXPECT_FALSE(shown(menu().PrivacyPolicy));
    // The balance labels follow the store once a panel has been changed.
    GlobalValue::TotalDaimonds(777);
    frames();
    // A write to the store does not reach the labels by itself: the old 500 is still there after
    // frames have run, and ChangePanel is what makes them read 777.
    EXPECT_EQ(menu().Daimonds[0]->text, "500");
    menu().ChangePanel(1);
    seconds(1);  // a gain counts up
    EXPECT_EQ(menu().Daimonds[0]->text, "777");
}

TEST_F(MenuScene, AToastHidesAfterOneSecondAndASecondOneIsCutShort) {
    openMenu();
    menu().ShowMsg("Hello");
    EXPECT_TRUE(shown(menu().MsgPanel));
    EXPECT_EQ(menu().MsgTExt->text, "Hello");
    EXPECT_EQ(sounds().lastClick(), int(Audio::Sound2));
    seconds(0.5);
    menu().ShowMsg("Second");
    // Now 0.95 seconds after the first toast and 0.45 after the second, so neither has run its
    // full second.
    seconds(0.45);
    EXPECT_TRUE(shown(menu().MsgPanel));
    seconds(0.1);  // one second after the first toast
    EXPECT_FALSE(shown(menu().MsgPanel));
    EXPECT_EQ(sounds().lastClick(), int(Audio::Sound4));
    // Both hides play Sound4, so the last click alone could not show that the second one happened.
    // Its second ends at 1.5, and the wait below reaches 1.55.
    int clicks = sounds().clickCount();
    seconds(0.5);  // the second routine hides again, with its own click
    EXPECT_EQ(sounds().clickCount(), clicks + 1);
    EXPECT_EQ(sounds().lastClick(), int(Audio::Sound4));
}

TEST_F(MenuScene, ChangingPanelShowsOnlyThatPanelAndRunsItsExtraAction) {
    returningPlayer(500);
    auto& panels = menu().activeCanvases;
    // Position 6, the store, is the highest one used below, so at least seven panels are needed.
    ASSERT_GE(panels.size(), 7u);
    for (int id : {1, 2, 3}) {
        menu().ChangePanel(id);
        // A panel's id is its position in this list, so exactly the entry at that position may be
        // visible.
        for (size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(shown(panels[i].Panels), int(i) == id) << id << " " << i;
        EXPECT_EQ(sounds().lastClick(), int(Audio::Sound2));
    }
    // The mode panel builds the mission list; the store opens on its assault page.
    menu().ChangePanel(4);
    EXPECT_EQ(menu().Spawnbtn.size(), menu().levelsManagerObject()->gamesMission.size());
    menu().ChangePanel(6);
    EXPECT_TRUE(store().isAssault);
    EXPECT_EQ(store().destroybtn.size(), loadout().Assaultweapons.size());
    EXPECT_EQ(store().destroywepon.size(), loadout().Assaultweapons.size());
    // The main screen clears both.
    menu().ChangePanel(0);
    EXPECT_TRUE(menu().Spawnbtn.empty());
    EXPECT_TRUE(store().destroybtn.empty());
    EXPECT_TRUE(store().destroywepon.empty());
    // The vectors are checked right after the change, but the objects under both lists only once
    // frames have run, so the test does not depend on them leaving at once.
    frames();
    EXPECT_EQ(at("Canvas/Mode/AssaultPanel/List/Content").children().size(), 0u);
    EXPECT_EQ(at("Canvas/Store/Weapons/Rows").children().size(), 0u);
    // The mode panel removes the loadout rows.
    menu().LoadoutWeaponBtn();
    // Proves there were rows to remove; without it the empty list expected below would show
    // nothing.
    EXPECT_FALSE(menu().WeaponSpawnbtn.empty());
    menu().ChangePanel(4);
    EXPECT_TRUE(menu().WeaponSpawnbtn.empty());
}

TEST_F(MenuScene, APanelPositionOutsideTheListIsIgnoredWithAWarning) {
    openMenu();
    // One below the first position, one past the last valid position 6, and one far outside.
    for (int id : {-1, 7, 40}) {
        markLog();
        menu().ChangePanel(id);
        // The main panel was open before the call and has to stay open after a refused one.
        EXPECT_TRUE(shown(menu().activeCanvases[0].Panels));
        EXPECT_EQ(logged("Menu panel: " + std::to_string(id)), 1);
    }
}

TEST_F(MenuScene, TheBackKeyOnlyOpensTheExitPanel) {
    openMenu();
    auto& input = rt->system<engine::Input>();
    input.setAction("back", true);
    frames();
    // Releases the key so that it does not count as held during the steps that follow.
    input.setAction("back", false);
    EXPECT_TRUE(shown(menu().Exitpanel));
    EXPECT_FALSE(rt->quitRequested());
    ASSERT_TRUE(press("Dialogs/Exit/Card/No"));
    EXPECT_FALSE(shown(menu().Exitpanel));
    // No has closed the panel, so Exit() brings it up again for the Yes press, and that answer is
    // what requests the quit.
    menu().Exit();
    ASSERT_TRUE(press("Dialogs/Exit/Card/Yes"));
    EXPECT_TRUE(rt->quitRequested());
}

TEST_F(MenuScene, AddressesGoOutOnlyOverHttps) {
    openMenu();
    menu().RateUS();
    // Compared with the configured address and not with a literal, so the test follows a change in
    // the settings.
    EXPECT_EQ(engine::UrlOpener::last(), engine::Settings::getString("store.pageUrl"));
    EXPECT_EQ(GlobalValue::RateUS(), 1);
    menu().Gameads("https://example.com/sortie/more-games");
    EXPECT_EQ(engine::UrlOpener::last(), "https://example.com/sortie/more-games");
    // The https address with a space in it shows that the right scheme alone is not enough.
    for (const char* bad : {"http://example.com", "file:///etc/passwd", "https://x.com/a b", "javascript:alert(1)", ""}) {
        // The refused addresses all log the same text, so a count of one holds only because the
        // mark is moved on each pass.
        markLog();
        menu().Gameads(bad);
        // last() keeps the latest accepted address, so a refused one must leave the earlier value
        // standing.
        EXPECT_EQ(engine::UrlOpener::last(), "https://example.com/sortie/more-games") << bad;
        EXPECT_EQ(logged("not a web address we open (https only)"), 1) << bad;
    }
    EXPECT_FALSE(engine::UrlOpener::launching());
}

TEST_F(MenuScene, TheLookSpeedSliderShowsTheSpeedTheLookPlaysWith) {
    struct Case {
        const char* name;
        // False leaves the key unwritten; true writes the value even when it is 0, which makes
        // "never set" and "stored as nothing" two separate cases with the same result.
        bool stored;
        float value;
        float shown;
        const char* text;
    };
    for (Case c : {Case{"never set", false, 0, 1, "100"}, Case{"set slow", true, 0.5f, 0.5f, "50"},
                   Case{"stored as nothing", true, 0, 1, "100"}, Case{"set fast", true, 1.8f, 1.8f, "180"}}) {
        SCOPED_TRACE(c.name);
        // The framework has already set the fixture up once, so it is torn down first. Without a
        // fresh store the value of the previous case would still be there.
        TearDown();
        SetUp();
        if (c.stored) GlobalValue::Sensitivityvalue(c.value);
        openMenu();
        EXPECT_FLOAT_EQ(settings().ControlSlider->value(), c.shown);
        EXPECT_EQ(settings().SencitivityText->text, c.text);
        EXPECT_FLOAT_EQ(GlobalValue::LookSpeed(), c.shown) << "what the look turns with";
        // A drag to the right makes the look faster than it was.
        settings().ControlSlider->setValue(c.shown + 0.1f);
        // Guards against slider and look disagreeing. With 0 stored the look runs at 1; a slider
        // standing at 0 would turn a drag to 0.1 into a slower look.
        EXPECT_GT(GlobalValue::LookSpeed(), c.shown);
    }
}

TEST_F(MenuScene, SettingsStoreEveryChangeAndApplyVolumesOnlyInTheMenu) {
    openMenu();
    settings().MusicSlider->setValue(0.25f);
    settings().SoundsSlider->setValue(0.5f);
    EXPECT_FLOAT_EQ(GlobalValue::BgVolume(), 0.25f);
    EXPECT_FLOAT_EQ(sounds().Music->volume, 0.25f);
    EXPECT_FLOAT_EQ(GlobalValue::SoundVolume(), 0.5f);
    menu().ChangePanel(1);  // the next click re-reads the stored effects volume
    EXPECT_FLOAT_EQ(sounds().audiosource->volume, 0.5f);

    struct Sens {
        float value;
        const char* shownText;
    };
    // The text is the value times 100 cut to a whole number, not rounded: 0.337 shows 33 and 1.999
    // shows 199. The stored value keeps its fraction.
    for (Sens s : {Sens{0.5f, "50"}, Sens{1.0f, "100"}, Sens{0.0f, "0"}, Sens{0.337f, "33"}, Sens{1.999f, "199"}}) {
        settings().ChangeSensitivity(s.value);
        EXPECT_EQ(settings().SencitivityText->text, s.shownText) << s.value;
        EXPECT_FLOAT_EQ(GlobalValue::Sensitivityvalue(), s.value);
    }

    settings().AutofireToggle->setIsOn(false);
    EXPECT_FALSE(settings().isAutoFire);
    EXPECT_EQ(GlobalValue::Autofire(), 0);
    EXPECT_EQ(menu().MsgTExt->text, " Autofire is Off");
    EXPECT_TRUE(shown(menu().MsgPanel));
    settings().AutofireToggle->setIsOn(true);
    EXPECT_EQ(menu().MsgTExt->text, " Autofire is On");
    // Lets the one-second toasts run out, or the check for no toast during play would see an old
    // one.
    seconds(1.1);

    // During play: stored only, no sources touched, no toast.
    sortie::GamesManeger::Instance->ISGamePlay = true;
    settings().ChangeBGVolume(0.75f);
    settings().ChangeSound(0.1f);
    settings().AutofireToggle->setIsOn(false);
    EXPECT_FLOAT_EQ(GlobalValue::BgVolume(), 0.75f);
    // Still the 0.25 set in the menu, while the store already holds 0.75.
    EXPECT_FLOAT_EQ(sounds().Music->volume, 0.25f);
    EXPECT_FLOAT_EQ(GlobalValue::SoundVolume(), 0.1f);
    EXPECT_EQ(GlobalValue::Autofire(), 0);
    EXPECT_FALSE(shown(menu().MsgPanel));
    // The relaunch below must happen outside play.
    sortie::GamesManeger::Instance->ISGamePlay = false;
    // Back in the menu the music starts at the stored volume.
    relaunch();
    EXPECT_FLOAT_EQ(sounds().Music->volume, 0.75f);
    EXPECT_FALSE(settings().AutofireToggle->isOn());
}

}  // namespace
