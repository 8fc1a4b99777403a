// The mode and mission picker on the authored 24-mission ladder.
#include "MenuFixture.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/Scrollbar.h"

namespace {

using sortie::GlobalValue;
using Audio = sortie::SoundManager::Audio;

// Covers the mission lists of the mode panel, from stored progress to the rows on screen. Tests
// store unlock keys and the furthest mission, open the list through ChangePanel(4) or ModesSelect,
// and then check rows, scroll bar and stored choice. Opening a list rebuilds its rows and
// overwrites the current choice with the furthest mission, so progress has to be stored before
// that step. Row positions and mission numbers are the same zero-based index throughout, and the
// helpers here read the ladder, the bar and the number of marked rows.
class Picker : public MenuScene {
protected:
    auto& table() { return menu().levelsManagerObject()->gamesMission; }
    float bar() {
        return at("Canvas/Mode/AssaultPanel/List").getComponentInChildren<engine::Scrollbar>(true)->value();
    }
    int selectedCount() {
        int n = 0;
        // Adds 1 for each marked row, so a result of 1 proves that the expected row is marked and
        // no other.
        for (size_t i = 0; i < menu().Spawnbtn.size(); ++i) n += shown(missionButton(i).Selected);
        return n;
    }
};

TEST_F(Picker, TheMenuFindsTheRegisteredGameManagerAndTheLadderHoldsItsNumbers) {
    openMenu();
    // Compares pointers: the menu has to work on the registered manager itself, because the tests
    // read mode flags from one and the ladder through the other.
    ASSERT_EQ(menu().levelsManagerObject(), sortie::GamesManeger::Instance.get());
    ASSERT_EQ(table().size(), 24u);
    // The other tests use a mission number directly as a row position, which is right only while
    // the two match.
    for (size_t i = 0; i < table().size(); ++i) EXPECT_EQ(table()[i].missionnum, int(i));
    // Starts at 1 because each mission is compared with the one before it; equal enemy counts are
    // allowed, a drop is not.
    for (size_t i = 1; i < table().size(); ++i) EXPECT_GE(table()[i].NoofEnemy, table()[i - 1].NoofEnemy);
}

TEST_F(Picker, LockedAndUnlockedClicks) {
    // Mission 0 gets no key here and can still be chosen below, so the first mission needs no
    // unlocking.
    setPref(missionKey(1), 1);
    setPref(missionKey(2), 2);  // only 1 unlocks
    GlobalValue::TempAssaultmission(1);
    openMenu();
    menu().ChangePanel(4);
    ASSERT_EQ(menu().Spawnbtn.size(), 24u);
    EXPECT_EQ(missionButton(0).MisionName->text, table()[0].MissionName);
    EXPECT_FALSE(shown(missionButton(1).Lockimage));
    EXPECT_TRUE(shown(missionButton(2).Lockimage));
    EXPECT_TRUE(shown(missionButton(1).Selected));
    EXPECT_EQ(selectedCount(), 1);
    // Nothing has been clicked yet: opening the list chose mission 1 because it is stored as the
    // furthest.
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);

    // A locked mission shows its details but is not chosen.
    ASSERT_TRUE(press(menu().Spawnbtn[5]));
    EXPECT_EQ(sounds().lastClick(), int(Audio::Sound4));
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);
    EXPECT_TRUE(shown(missionButton(1).Selected));
    EXPECT_EQ(selectedCount(), 1);
    EXPECT_EQ(menu().assualtObjective->text, table()[5].Objective);
    EXPECT_EQ(menu().assualtXPText->text, std::to_string(table()[5].Xp));
    EXPECT_EQ(menu().assualtCoinsText->text, std::to_string(table()[5].Coins));

    // An unlocked one is chosen and marked.
    ASSERT_TRUE(press(menu().Spawnbtn[0]));
    EXPECT_EQ(GlobalValue::Assaultmission(), 0);
    EXPECT_TRUE(shown(missionButton(0).Selected));
    EXPECT_EQ(selectedCount(), 1);
    EXPECT_TRUE(sortie::GamesManeger::Instance->isAssault);
    EXPECT_FALSE(sortie::GamesManeger::Instance->isSniper);
}

TEST_F(Picker, TheScrollBarShowsTheHighestUnlockedMissionsShare) {
    openMenu();
    struct Case {
        int highest;
        float value;
    };
    // The share is the mission's index over the 24 missions, so 6 gives 0.25 and 12 gives 0.5. The
    // last mission, 23, stops at about 0.958 and not at 1. Its expected value is worked out in
    // double and then narrowed to float.
    for (Case c : {Case{0, 0.0f}, Case{6, 0.25f}, Case{12, 0.5f}, Case{23, float(23.0 * 100.0 / 24.0 * 0.01)}}) {
        GlobalValue::TempAssaultmission(c.highest);
        menu().ChangePanel(4);
        EXPECT_FLOAT_EQ(bar(), c.value) << c.highest;
    }
}

TEST_F(Picker, TheListOpensWithTheChosenMissionInFullViewAndStoresItOnce) {
    for (int i = 1; i < 24; ++i) setPref(missionKey(i), 1);
    openMenu();
    for (int highest : {0, 5, 12, 20, 23}) {
        SCOPED_TRACE(highest);
        GlobalValue::TempAssaultmission(highest);
        // The starting choice must differ from the expected one, so that the opening has a real
        // change to write: 3 when the target is mission 0, otherwise 0.
        GlobalValue::Assaultmission(highest == 0 ? 3 : 0);  // the list's opening changes it
        // Taken after the setup writes above, so that only those made by the opening are counted.
        const uint64_t before = engine::Prefs::active().writeCount();
        menu().ChangePanel(4);
        EXPECT_EQ(engine::Prefs::active().writeCount() - before, 1u) << "one write of the chosen mission";
        EXPECT_EQ(GlobalValue::Assaultmission(), highest);
        // Gives the layout frames to settle before any rectangle is measured.
        frames(2);
        const engine::ScreenRect view = at("Canvas/Mode/AssaultPanel/List").getComponent<engine::Rect>()->screenRect();
        const engine::ScreenRect row = menu().Spawnbtn[size_t(highest)]->getComponent<engine::Rect>()->screenRect();
        EXPECT_TRUE(shown(missionButton(size_t(highest)).Selected));
        // Half a unit of slack at both edges keeps rounding in the layout from failing a row that
        // is in view.
        EXPECT_GE(row.y, view.y - 0.5f);
        EXPECT_LE(row.y + row.h, view.y + view.h + 0.5f) << "the highlighted row is cut off at the bottom";
    }
}

// Both ladders' lists open the same way: on the highest unlocked mission, stored with one
// write, marked alone, with the bar at its share and its row in full view; choosing it
// again writes nothing.
TEST_F(Picker, BothLaddersListsOpenOnTheHighestUnlockedMissionInFullView) {
    struct Case {
        int mode;
        const char* list;
        const std::string* unlockPrefix;
        void (*setFurthest)(int);
        // Getter and setter share one name in GlobalValue; the type of this field and of
        // setCurrent selects the overload, which is why the table below names the same function
        // twice.
        int (*current)();
        void (*setCurrent)(int);
        int missions;
    };
    const Case cases[] = {
        {0, "Canvas/Mode/AssaultPanel/List", &GlobalValue::AssultsMissionsunlock, &GlobalValue::TempAssaultmission,
         &GlobalValue::Assaultmission, &GlobalValue::Assaultmission, 24},
        {1, "Canvas/Mode/SniperPanel/List", &GlobalValue::SniperMissionsunlock, &GlobalValue::TempSnipermission,
         &GlobalValue::Snipermission, &GlobalValue::Snipermission, 10},
    };
    openMenu();
    menu().ChangePanel(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // One before the last, 22 of 24 and 8 of 10, so the list opens near its end with a locked
        // mission still after it. The bar is then expected at about 0.917 and 0.8.
        const int highest = c.missions - 2;
        // These keys are written with the menu already open; ModesSelect builds the list anew and
        // so picks them up.
        for (int i = 1; i <= highest; ++i) setPref(GlobalValue::compositeKey(*c.unlockPrefix, i), 1);
        c.setFurthest(highest);
        // Moves the choice off the target, or the opening would have nothing to write.
        c.setCurrent(0);
        uint64_t before = engine::Prefs::active().writeCount();
        menu().ModesSelect(c.mode);
        EXPECT_EQ(engine::Prefs::active().writeCount() - before, 1u) << "one write of the chosen mission";
        EXPECT_EQ(c.current(), highest);
        ASSERT_EQ(menu().Spawnbtn.size(), size_t(c.missions));
        EXPECT_TRUE(shown(missionButton(size_t(highest)).Selected));
        EXPECT_EQ(selectedCount(), 1);
        const float share = float(double(highest) * 100.0 / double(c.missions) * 0.01);
        EXPECT_FLOAT_EQ(at(c.list).getComponentInChildren<engine::Scrollbar>(true)->value(), share);
        frames(2);
        const engine::ScreenRect view = at(c.list).getComponent<engine::Rect>()->screenRect();
        const engine::ScreenRect row = menu().Spawnbtn[size_t(highest)]->getComponent<engine::Rect>()->screenRect();
        EXPECT_GE(row.y, view.y - 0.5f);
        EXPECT_LE(row.y + row.h, view.y + view.h + 0.5f) << "the highlighted row is cut off at the bottom";
        // Counted afresh, since the opening has already used its one write.
        before = engine::Prefs::active().writeCount();
        ASSERT_TRUE(press(menu().Spawnbtn[size_t(highest)]));
        EXPECT_EQ(engine::Prefs::active().writeCount(), before) << "the chosen mission chosen again";
    }
}

TEST_F(Picker, ReopeningRebuildsTheListAndSelectsTheHighestUnlockedAgain) {
    setPref(missionKey(1), 1);
    setPref(missionKey(2), 1);
    GlobalValue::TempAssaultmission(2);
    openMenu();
    menu().ChangePanel(4);
    // Picks an unlocked mission below the furthest, so that reopening visibly moves the choice
    // from 1 back to 2.
    menu().AssultsMissionSelect(1);
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);
    menu().ChangePanel(4);
    // Rows of the first opening must be gone by the count below: 24 children, not 48.
    frames();
    EXPECT_EQ(menu().Spawnbtn.size(), 24u);
    EXPECT_EQ(at("Canvas/Mode/AssaultPanel/List/Content").children().size(), 24u);
    EXPECT_EQ(GlobalValue::Assaultmission(), 2);
    EXPECT_TRUE(shown(missionButton(2).Selected));
}

// The sniper entry builds its own ladder; the match entry still builds the assault list.
// The sniper entry builds its own ladder; the team match entry has no ladder and makes the
// match the mode (neither flag set).
TEST_F(Picker, EachModeShowsItsPanelAndSetsItsMode) {
    openMenu();
    menu().ChangePanel(4);
    // Begins away from the assault list that panel 4 opens on and ends with it, so the way back
    // from a mode without a ladder is covered too.
    for (int mode : {1, 2, 0}) {
        menu().ModesSelect(mode);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown(menu().modesPanel[size_t(i)]), i == mode);
            EXPECT_EQ(shown(menu().modesBtnBorder[size_t(i)]), i == mode);
        }
        const bool sniper = mode == 1, assault = mode == 0;
        EXPECT_EQ(menu().Spawnbtn.size(), sniper ? 10u : assault ? 24u : 0u);
        EXPECT_EQ(sortie::GamesManeger::Instance->isAssault, assault);
        EXPECT_EQ(sortie::GamesManeger::Instance->isSniper, sniper);
        EXPECT_EQ(menu().isAssaulttrue, assault);
    }
}

TEST_F(Picker, StoredMissionsOutsideTheLadderFallBackToTheFirst) {
    GlobalValue::Assaultmission(57);
    GlobalValue::TempAssaultmission(-3);
    openMenu();
    // The two values are corrected at different moments: this one when the menu opens, the
    // furthest mission when the list is built.
    EXPECT_EQ(GlobalValue::Assaultmission(), 0);
    EXPECT_EQ(logged("Stored Assaultmission 57"), 1);
    menu().ChangePanel(4);
    EXPECT_EQ(logged("Stored TempAssaultmission -3"), 1);
    EXPECT_EQ(GlobalValue::Assaultmission(), 0);
    EXPECT_TRUE(shown(missionButton(0).Selected));
    EXPECT_FLOAT_EQ(bar(), 0.0f);
    markLog();
    // The last valid index is 23, so 24 is the first one past the ladder.
    menu().AssultsMissionSelect(24);
    EXPECT_EQ(logged("Mission: 24"), 1);
}

}  // namespace
