/*
 * Checks what the results panel shows, what it pays and what its Next button does. A win adds the
 * mission's Xp to the score and its Coins to the diamonds, and can raise the level; a loss or a
 * plain match leaves the balances alone. The panel is reached through win(), through a direct loss
 * call, or by switching it on by hand. Button presses are followed by one frame before the loaded
 * scene is checked.
 */
#include "MissionFixture.h"

using sortie::GameFinish;
using sortie::GlobalValue;

namespace {

TEST_F(MissionScene, AWinPaysTheMissionAndRaisesTheLevelOnce) {
    struct Case {
        const char* what;
        int score, needed, xp;
        // A raise needs the sum to exceed the threshold, which is then subtracted: 480 + 50 = 530
        // gives level 1 with 30 left over, while 450 + 50 = 500 only reaches it and stays at level
        // 0.
        int level, scoreAfter, neededAfter;
    } cases[] = {
        {"passes the threshold", 480, 500, 50, 1, 30, 780},
        {"reaches it exactly", 450, 500, 50, 0, 500, 500},
        {"twice the threshold", 0, 500, 1000, 1, 500, 780},
        {"short of it", 100, 500, 50, 0, 150, 500},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        GlobalValue::playerscore(c.score);
        GlobalValue::totalscore(c.needed);
        GlobalValue::TotalDaimonds(200);
        GlobalValue::playername("Kestrel");
        game->gamesMission[0].Xp = c.xp;
        game->gamesMission[0].Coins = 40;
        build();
        win();
        EXPECT_EQ(GlobalValue::playerlevel(), c.level);
        EXPECT_EQ(GlobalValue::playerscore(), c.scoreAfter);
        EXPECT_EQ(GlobalValue::totalscore(), c.neededAfter);
        EXPECT_EQ(GlobalValue::TotalDaimonds(), 240);
        EXPECT_EQ(text(finish->TotalDaimonds), "200");  // the balance before this payout
        EXPECT_EQ(text(finish->Xp), std::to_string(c.xp));
        EXPECT_EQ(text(finish->Coins), "40");
        EXPECT_EQ(text(finish->PlayerName), "Kestrel");
        EXPECT_EQ(text(finish->PLayerLevel), std::to_string(c.level));
        EXPECT_EQ(text(finish->PlayerXp), std::to_string(c.scoreAfter));
        EXPECT_EQ(text(finish->TotalXP), std::to_string(c.neededAfter));
        // The bar is scaled to the threshold after any raise, so the first case shows 30 out of
        // 780.
        EXPECT_EQ(finish->ScoreSlider->maxValue, float(c.neededAfter));
        EXPECT_EQ(finish->ScoreSlider->value(), float(c.scoreAfter));
    }
}

TEST_F(MissionScene, ALossPaysNothingAndRestartsTheSameMission) {
    GlobalValue::Assaultmission(2);
    GlobalValue::TotalDaimonds(200);
    game->gamesMission[2].isLock = false;
    build();
    game->isWin = false;
    // Called directly, so the loss shows without the delay that follows a real defeat.
    manager->LossScoreData();
    rt->stepFrame();
    EXPECT_TRUE(game->IsLoss);
    EXPECT_EQ(text(finish->MissionDetail), GameFinish::kLost);
    EXPECT_EQ(text(finish->Xp), "0");
    EXPECT_EQ(text(finish->Coins), "0");
    EXPECT_EQ(nextCaption(), "Restart");
    EXPECT_EQ(GlobalValue::TotalDaimonds(), 200);
    EXPECT_EQ(GlobalValue::playerscore(), 0);
    next->getComponent<engine::Button>()->press();
    rt->stepFrame();
    // Restart loads the gameplay scene again with the mission index untouched.
    EXPECT_EQ(rt->activeScene().buildIndex(), 2);
    EXPECT_EQ(GlobalValue::Assaultmission(), 2);
}

TEST_F(MissionScene, NextLoadsTheFollowingMission) {
    build();
    win();
    EXPECT_EQ(nextCaption(), "Next");
    next->getComponent<engine::Button>()->press();
    rt->stepFrame();
    EXPECT_EQ(rt->activeScene().buildIndex(), 2);
    // win() has already waited out the unlock that moved the index to 1, so pressing Next must not
    // advance it again.
    EXPECT_EQ(GlobalValue::Assaultmission(), 1);
}

TEST_F(MissionScene, AWonMatchPaysNothingAndLeavesNextAsAuthored) {
    game->isAssault = false;
    game->isSniper = false;
    build();
    game->isWin = true;
    // With neither mission mode set, the panel is switched on by hand to see what it does by
    // itself.
    results->setActive(true);
    rt->stepFrame();
    EXPECT_EQ(text(finish->MissionDetail), "");
    EXPECT_EQ(nextCaption(), "Authored");
    // No handler is attached either, so the button is left entirely as the scene made it.
    EXPECT_EQ(next->getComponent<engine::Button>()->onClick.count(), 0u);
    EXPECT_EQ(GlobalValue::playerscore(), 0);
}

}  // namespace
