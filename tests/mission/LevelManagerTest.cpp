/*
 * Plays whole missions on the MissionScene fixture and checks how the mission manager starts a
 * level, decides a win, pays for it and opens the next mission. Stored values and mode flags are
 * generally set before build() or make(), because the manager takes the mission from them as it
 * comes up. A win then runs in stages: the last needed kill, kWinDelay, the results with their
 * pay, kUnlockDelay, the step up the ladder. Tests move the clock with stepSeconds to stop between
 * those stages. The later tests cover leaving the scene, stored values out of range and the back
 * key.
 */
#include "MissionFixture.h"
#include "platform/engine/input/Input.h"

using sortie::GlobalValue;
using sortie::LevelManager;

namespace {

TEST_F(MissionScene, TheLevelOfTheStoredMissionIsSwitchedOnAndThePlayerPlaced) {
    // The GlobalValue functions store when given an argument and read when given none, so this
    // puts the player on mission 3 before the manager first runs.
    GlobalValue::Assaultmission(3);
    make();
    // Turned before the first frame, so the manager places a player who already faces 90 degrees
    // and has to leave that heading as it is.
    player->transform().setRotation(engine::math::euler({0, 90, 0}));
    rt->stepFrame();
    EXPECT_TRUE(manager->Levels[3]->activeSelf());
    EXPECT_FALSE(manager->Levels[2]->activeSelf());
    EXPECT_EQ(player->transform().position(), engine::Vec3(30, 0, 5));
    EXPECT_NEAR(player->transform().eulerAngles().y, 90, 1e-3);  // position only
    EXPECT_TRUE(mob->activeSelf());
    EXPECT_TRUE(game->ISGamePlay);
    EXPECT_EQ(rt->time().timeScale, 1.0f);
}

TEST_F(MissionScene, TheFifthOfFiveDeathsWinsAndLaterDeathsChangeNothing) {
    build();
    kills(4);
    // Four of the five needed deaths decide nothing, however long the mission then runs.
    rt->stepSeconds(5);
    EXPECT_FALSE(manager->outcomeDecided());
    EXPECT_FALSE(results->activeSelf());
    kills(1);
    // Stops 0.1 seconds short of the results; the 0.2 seconds stepped further down end 0.1 past
    // them. The pair pins the delay from both sides, and shows that the three extra deaths do not
    // restart it.
    rt->stepSeconds(LevelManager::kWinDelay - 0.1);
    EXPECT_FALSE(results->activeSelf());
    kills(3);  // more deaths while the win is on its way
    rt->stepSeconds(0.2);
    ASSERT_TRUE(results->activeSelf());
    EXPECT_TRUE(game->isWin);
    EXPECT_FALSE(game->IsLoss);
    EXPECT_FALSE(mob->activeSelf());
    // Read once the results are up, when the mission has already been paid. The same figure must
    // still stand after five more deaths and ten seconds.
    const int paid = GlobalValue::playerscore();
    kills(5);  // and after the results
    rt->stepSeconds(10);
    // The count stops at the number needed, although 4 + 1 + 3 + 5 = 13 deaths were asked for.
    EXPECT_EQ(manager->Enemynum, kNeeded);
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);  // one step up the ladder, not two
    EXPECT_EQ(GlobalValue::TempAssaultmission(), 1);
    EXPECT_EQ(pref(missionKey(2)), 0);
    EXPECT_EQ(GlobalValue::playerscore(), paid);
    EXPECT_EQ(paid, game->gamesMission[0].Xp);
}

// The one result of a win: a second call by name finds the results already shown.
TEST_F(MissionScene, ASecondResultIsRefused) {
    build();
    win();
    markLog();
    // Switched off by hand so that a second showing would be visible. The loss call is tried as
    // well, since it could otherwise turn the recorded win around.
    results->setActive(false);
    manager->WinScoreData();
    manager->LossScoreData();
    EXPECT_FALSE(results->activeSelf());
    EXPECT_TRUE(game->isWin);
    rt->stepSeconds(2);
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);
}

// A component of the results panel that reads the outcome the moment the panel goes on.
class OutcomeProbe : public engine::Component {
    ENGINE_TYPE(OutcomeProbe)
    bool seen = false, sawWin = false;
    void onEnabled() override {
        // Tells a panel that never went on apart from one that went on while the flags still read
        // as a loss.
        seen = true;
        sawWin = sortie::GamesManeger::Instance->isWin && !sortie::GamesManeger::Instance->IsLoss;
    }
};

TEST_F(MissionScene, TheResultsReadAWinFromTheMomentTheyGoOn) {
    build();
    auto* probe = results->addComponent<OutcomeProbe>();
    // Both flags start out wrong for a win, so the probe sees a win only if the manager sets the
    // two of them before it switches the panel on.
    game->isWin = false;
    game->IsLoss = true;  // left over from a mission lost before
    win();
    ASSERT_TRUE(probe->seen);
    EXPECT_TRUE(probe->sawWin);
    EXPECT_EQ(text(finish->MissionDetail), sortie::GameFinish::kWon);
}

TEST_F(MissionScene, WinningMissionThreeUnlocksFour) {
    GlobalValue::Assaultmission(3);
    GlobalValue::TempAssaultmission(3);
    // Opens missions 1 to 3 in the mission table, leaving 4 as the first locked one.
    for (int i = 1; i <= 3; ++i) game->gamesMission[size_t(i)].isLock = false;
    build();
    kills(kNeeded);
    // Just past the results but well inside the unlock delay, so the pay can be compared with
    // mission 3 while the stored index still points at it.
    rt->stepSeconds(LevelManager::kWinDelay + 0.05);
    // The results are for mission 3; the index moves one second later.
    EXPECT_EQ(text(finish->Xp), std::to_string(game->gamesMission[3].Xp));
    EXPECT_EQ(GlobalValue::Assaultmission(), 3);
    rt->stepSeconds(LevelManager::kUnlockDelay);
    EXPECT_EQ(GlobalValue::Assaultmission(), 4);
    EXPECT_EQ(GlobalValue::TempAssaultmission(), 4);
    // The key is spelled out here instead of being built with missionKey(), so a change in how
    // keys are composed shows up as a failure.
    EXPECT_EQ(pref("Assults_missionunlock4"), 1);
    EXPECT_FALSE(game->gamesMission[4].isLock);
    EXPECT_EQ(nextCaption(), "Next");
}

TEST_F(MissionScene, TheLastMissionChangesNoProgress) {
    // Missions are numbered from zero, so kMissions - 1 is the last entry and has no successor to
    // open.
    GlobalValue::Assaultmission(kMissions - 1);
    GlobalValue::TempAssaultmission(kMissions - 1);
    build();
    win();
    EXPECT_EQ(GlobalValue::Assaultmission(), kMissions - 1);
    EXPECT_EQ(GlobalValue::TempAssaultmission(), kMissions - 1);
    // kMissions would be the key one past the table. Neither that key nor the last mission's own
    // may be written.
    EXPECT_EQ(pref(missionKey(kMissions)), 0);
    EXPECT_EQ(pref(missionKey(kMissions - 1)), 0);
}

TEST_F(MissionScene, ReplayingBeforeAnUnlockedSuccessorOnlyMovesForward) {
    GlobalValue::Assaultmission(2);
    // The furthest mission is 5 while mission 2 is replayed. The win moves the current mission
    // from 2 to 3 and must not pull the furthest back from 5 to 3.
    GlobalValue::TempAssaultmission(5);
    for (int i = 1; i <= 5; ++i) game->gamesMission[size_t(i)].isLock = false;
    build();
    win();
    EXPECT_EQ(GlobalValue::Assaultmission(), 3);
    EXPECT_EQ(GlobalValue::TempAssaultmission(), 5);
    // Mission 3 was opened in the table only, not in the stored keys, so a zero here shows that
    // the win did not unlock it a second time.
    EXPECT_EQ(pref(missionKey(3)), 0);
}

TEST_F(MissionScene, TheSniperLadderHasItsOwnLevelsAndUnlocks) {
    game->isAssault = false;
    game->isSniper = true;
    // The two ladders hold different numbers, 2 and 7, so reading or advancing the wrong one is
    // noticed.
    GlobalValue::Snipermission(2);
    GlobalValue::Assaultmission(7);
    build();
    EXPECT_TRUE(manager->SniperLevels[2]->activeSelf());
    EXPECT_FALSE(manager->Levels[7]->activeSelf());
    EXPECT_EQ(player->transform().position(), engine::Vec3(-20, 3, 0));
    // Taken before the win so that only its pay is measured: coins rise by the mission's own
    // amount and diamonds stay put.
    const int coins = GlobalValue::TotalCoins(), diamonds = GlobalValue::TotalDaimonds();
    win();
    EXPECT_EQ(GlobalValue::Snipermission(), 3);
    EXPECT_EQ(GlobalValue::TempSnipermission(), 3);  // the furthest is the mission just opened
    EXPECT_EQ(pref(sortie::GlobalValue::compositeKey(GlobalValue::SniperMissionsunlock, 3)), 1);
    EXPECT_EQ(GlobalValue::Assaultmission(), 7);
    EXPECT_EQ(GlobalValue::TotalCoins(), coins + game->SniperMission[2].Coins);  // sniper wins pay coins
    EXPECT_EQ(GlobalValue::TotalDaimonds(), diamonds);
}

TEST_F(MissionScene, TheRatingPromptFollowsMissionsTenAndTwenty) {
    struct Case {
        int mission;
        // 9 and 11 sit on either side of 10 and catch a check that is off by one.
        bool prompt;
    } cases[] = {{10, true}, {20, true}, {9, false}, {11, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.mission);
        reset();
        GlobalValue::Assaultmission(c.mission);
        build();
        rt->stepSeconds(1.5);  // the ads load
        kills(kNeeded);
        // The results are up with a banner showing, but the prompt has a delay of its own, counted
        // from here on.
        rt->stepSeconds(LevelManager::kWinDelay + 0.05);
        EXPECT_FALSE(rate->activeSelf());
        EXPECT_TRUE(ads().bannerview1->isVisible());
        rt->stepSeconds(LevelManager::kRateDelay);
        EXPECT_EQ(rate->activeSelf(), c.prompt);
        if (!c.prompt) continue;
        // The prompt takes both banners down while it is up; RateLater() brings them back on the
        // left side.
        EXPECT_FALSE(ads().bannerview1->isVisible());
        EXPECT_FALSE(ads().bannerview2->isVisible());
        manager->RateUS();
        EXPECT_EQ(GlobalValue::RateUS(), 1);
        EXPECT_TRUE(rate->activeSelf());  // the prompt stays until later
        manager->RateLater();
        EXPECT_FALSE(rate->activeSelf());
        EXPECT_TRUE(ads().bannerview1->isVisible());
        EXPECT_EQ(ads().bannerview1->position(), adnet::AdPosition::TopLeft);
        EXPECT_TRUE(ads().bannerview2->isVisible());
        EXPECT_EQ(ads().bannerview2->position(), adnet::AdPosition::BottomLeft);
    }
}

TEST_F(MissionScene, CountLabelsFollowTheStore) {
    GlobalValue::TotalHealth(3);
    GlobalValue::TotalGernades(7);
    build();
    EXPECT_EQ(text(manager->TotalHealth), "3");
    EXPECT_EQ(text(manager->TotalGrenade), "7");
    GlobalValue::TotalHealth(2);
    GlobalValue::TotalGernades(0);
    // No manager call announces the new counts. One frame is enough for the labels to pick them up
    // from the store, and an empty stock reads "0", not a blank.
    rt->stepFrame();
    EXPECT_EQ(text(manager->TotalHealth), "2");
    EXPECT_EQ(text(manager->TotalGrenade), "0");
}

TEST_F(MissionScene, PauseAndResumePlaceTheBanners) {
    build();
    rt->stepSeconds(1.5);
    manager->Pause();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(mob->activeSelf());
    EXPECT_EQ(ads().bannerview1->position(), adnet::AdPosition::TopRight);
    EXPECT_EQ(ads().bannerview2->position(), adnet::AdPosition::BottomRight);
    // Pausing also brings up a full ad, which is closed before the test goes on to the settings.
    EXPECT_TRUE(nets().showingAd());
    nets().close();
    manager->SettingPanel();
    EXPECT_TRUE(settingScreen->activeSelf());
    manager->Resume();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_TRUE(mob->activeSelf());
    EXPECT_FALSE(ads().bannerview1->isVisible());
    EXPECT_FALSE(ads().bannerview2->isVisible());
}

// Leaving for the menu in the second between the results and the unlock keeps the step.
TEST_F(MissionScene, AnUnlockPendingWhenTheSceneGoesStillHappens) {
    GlobalValue::Assaultmission(0);
    build();
    kills(kNeeded);
    // The results have been up for 0.1 seconds, so the unlock is still waiting when the button is
    // pressed.
    rt->stepSeconds(LevelManager::kWinDelay + 0.1);
    ASSERT_TRUE(results->activeSelf());
    ASSERT_EQ(GlobalValue::Assaultmission(), 0);
    back->getComponent<engine::Button>()->press();
    rt->stepFrame();
    ASSERT_EQ(rt->activeScene().buildIndex(), 1);
    // Just one frame has passed since the press, far less than the unlock delay, so the step must
    // be taken as the scene goes and not by the timer running out.
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);
    EXPECT_EQ(GlobalValue::TempAssaultmission(), 1);
    EXPECT_EQ(pref(missionKey(1)), 1);
    EXPECT_FALSE(game->ISGamePlay);
}

// Leaving through the pause screen after the last kill keeps the win: paid once, whether
// the results had shown yet or not, and the next mission unlocked.
TEST_F(MissionScene, AWinPendingWhenThePlayerLeavesIsPaidOnceAndUnlocks) {
    struct Case {
        const char* what;
        bool restart;
        double after;  // seconds after the last kill
    } cases[] = {
        {"main menu before the results", false, 1.0},
        {"restart before the results", true, 2.9},
        {"main menu with the results up", false, LevelManager::kWinDelay + 0.5},
        {"restart with the results up", true, LevelManager::kWinDelay + 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        GlobalValue::Onetime(1);  // not a first launch: the menu seeds no profile
        GlobalValue::Assaultmission(0);
        // Known starting sums make a double payment plain: one win takes diamonds from 200 to 220
        // and the score from 0 to 100, where two would give 240 and 200.
        GlobalValue::TotalDaimonds(200);
        GlobalValue::playerscore(0);
        GlobalValue::totalscore(1000);
        build();
        kills(kNeeded);
        rt->stepSeconds(c.after);
        manager->Pause();
        if (c.restart) manager->Restart();
        else manager->QuitToMenu();
        rt->stepFrame();
        ASSERT_EQ(rt->activeScene().buildIndex(), c.restart ? 2 : 1);
        // Waits out both delays in the newly loaded scene, so anything carried over from the old
        // mission that paid late would show in the sums.
        rt->stepSeconds(LevelManager::kWinDelay + LevelManager::kUnlockDelay + 0.5);
        EXPECT_EQ(GlobalValue::TotalDaimonds(), 220);
        EXPECT_EQ(GlobalValue::playerscore(), 100);
        EXPECT_EQ(GlobalValue::TempAssaultmission(), 1);
        EXPECT_EQ(pref(missionKey(1)), 1);
        if (!c.restart) {
            EXPECT_EQ(GlobalValue::Assaultmission(), 1);
        }
    }
}

// Leaving a mission not yet won pays nothing and unlocks nothing.
TEST_F(MissionScene, LeavingBeforeTheWinPaysNothing) {
    GlobalValue::Onetime(1);
    GlobalValue::TotalDaimonds(200);
    build();
    // One kill short of the win, so there is nothing pending for the exit to settle.
    kills(kNeeded - 1);
    manager->Pause();
    manager->QuitToMenu();
    rt->stepFrame();
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 200);
    EXPECT_EQ(GlobalValue::playerscore(), 0);
    EXPECT_EQ(GlobalValue::Assaultmission(), 0);
}

TEST_F(MissionScene, StoredValuesOutsideTheirTablesPlayEntryZero) {
    struct Case {
        const char* what;
        int mission;
        // The table sizes passed to build(). Making one shorter than the ladder puts a valid
        // mission outside that table alone.
        int levels, starts;
        int level;  // the level switched on
        const char* warning;
    } cases[] = {
        {"mission past the ladder", 99, kMissions, kMissions, 0, "Stored Assaultmission 99"},
        {"negative mission", -3, kMissions, kMissions, 0, "Stored Assaultmission -3"},
        {"fewer levels than missions", 3, 2, kMissions, 0, "Stored level 3"},
        {"fewer start points than missions", 3, kMissions, 2, 3, "Stored start point 3"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        GlobalValue::Assaultmission(c.mission);
        build(c.levels, c.starts);
        EXPECT_TRUE(manager->Levels[size_t(c.level)]->activeSelf());
        // The warning has to appear exactly once, not again on later frames.
        EXPECT_EQ(logged(c.warning), 1);
        // A mission that fell back to entry zero must still be playable through to its results.
        win();
        EXPECT_TRUE(results->activeSelf());
        EXPECT_EQ(text(finish->MissionDetail), sortie::GameFinish::kWon);
    }
}

}  // namespace

namespace {

// Escape, P or a phone's Back, pressed as the window reports a key, pauses the mission and
// backs out of the pause screen again.
TEST_F(MissionScene, TheBackKeyPausesAndResumes) {
    for (engine::Key key : {engine::Key::Escape, engine::Key::P, engine::Key::Back}) {
        SCOPED_TRACE(int(key));
        if (key != engine::Key::Escape) reset();
        build();
        auto& input = rt->system<engine::Input>();
        // Press and release get a frame each, so the key is up again before the next tap and every
        // tap counts as a new press.
        auto tap = [&] {
            input.keyEvent(key, true);
            rt->stepFrame();
            input.keyEvent(key, false);
            rt->stepFrame();
        };
        tap();
        EXPECT_TRUE(pause->activeSelf());
        EXPECT_FALSE(mob->activeSelf());
        // An ad may have come up with the pause; it is closed so that the next taps reach the
        // mission's own screens.
        if (nets().showingAd()) nets().close();
        manager->SettingPanel();
        tap();  // the settings panel goes first
        EXPECT_FALSE(settingScreen->activeSelf());
        EXPECT_TRUE(pause->activeSelf());
        tap();
        EXPECT_FALSE(pause->activeSelf());
        EXPECT_TRUE(mob->activeSelf());
        win();
        tap();  // the results keep the screen
        EXPECT_FALSE(pause->activeSelf());
    }
}

}  // namespace

namespace {

// The rate-us card has the screen: the back key neither pauses over it nor closes it.
TEST_F(MissionScene, TheBackKeyLeavesTheRateUsCardAlone) {
    build();
    auto& input = rt->system<engine::Input>();
    // Put up directly, without winning a mission, so the card is the only thing that can hold the
    // key back.
    rate->setActive(true);
    input.keyEvent(engine::Key::Escape, true);
    rt->stepFrame();
    input.keyEvent(engine::Key::Escape, false);
    rt->stepFrame();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_TRUE(mob->activeSelf());
    EXPECT_TRUE(rate->activeSelf());
}

}  // namespace
