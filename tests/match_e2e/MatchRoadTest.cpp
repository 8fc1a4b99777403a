// The road of a bot match through the real game under the driver, with the bot at the
// player's controls: the menu's team match entry, the loading screen, the whole match, the
// results, and Play Again.
#include <gtest/gtest.h>

#include <string>

#include "e2e/DrivenSteps.h"

using engine::Value;

namespace {

class MatchRoad : public ::testing::Test, protected DrivenSteps {
protected:
    TempDir data;
    // Built from data.path, so data has to stay declared above it. Members are destroyed in
    // reverse, so the game also goes before its directory.
    DrivenGame game{{"--data-dir", data.path, "--seed", "5", "--autoplay"}};
    DrivenGame& driven() override { return game; }

    // Falls back to -1 when the reply holds no number, so a failed read can't pass for a count of
    // 0 after Play Again.
    double number(const std::string& field) {
        Value v = ok(R"({"cmd":"get","path":"//@MatchManager","component":"MatchManager","field":")" + field + R"("})");
        const Value* f = v.find("value");
        return f && f->isNumber() ? f->asNumber() : -1;
    }
};

TEST_F(MatchRoad, TheTeamMatchEntryPlaysAWholeMatchToItsResults) {
    ok(R"({"cmd":"ads","network":"primary","next":"nofill"})");
    ok(R"({"cmd":"ads","network":"video","next":"nofill"})");
    step(5.1);
    click("Dialogs/Privacy/Card/Accept");
    click("Dialogs/EnterName/Card/OK");
    click("Canvas/MainScreen/Play");
    click("Canvas/Mode/Mode2");
    ASSERT_TRUE(active("Canvas/Mode/MatchPanel"));
    click("Canvas/Mode/MatchPanel/Card/Start");
    step(0.1);
    ASSERT_EQ(sceneIndex(), 3);
    EXPECT_TRUE(active("Loading"));
    EXPECT_FALSE(active("MobCanvas"));
    EXPECT_EQ(text("MobCanvas/Score/Target/Count"), "20");
    EXPECT_EQ(ok(R"({"cmd":"find","path":"//@MissionBot"})").find("active")->asBool(), true);
    const int diamonds = pref("Total_Daimonds"), score = pref("Player_Score");
    step(3);
    EXPECT_FALSE(active("Loading"));
    EXPECT_TRUE(active("MobCanvas"));

    bool shown = false;
    // Looks every 10 s and stops at the first sight of the results, so they may have been up for
    // almost 10 s by then.
    for (int i = 0; i < 60 && !shown; ++i) {
        step(10);
        shown = active("GameCanvas/Results");
    }
    ASSERT_TRUE(shown) << "no result after 600 s of play";
    // Deaths of the player and of the team's bots add up to one score: 8 and 12 make 20, a defeat
    // if kills are still below 20.
    const double kills = number("Enemynum"), losses = number("PlayerDeathCount") + number("BotNum");
    EXPECT_TRUE(kills >= 20 || losses >= 20) << kills << " : " << losses;
    const bool won = kills >= 20;
    EXPECT_EQ(text("GameCanvas/Results/Card/Headline"), won ? "<b>VICTORY</b>" : "<b>DEFEAT</b>");
    EXPECT_EQ(pref("Total_Daimonds"), diamonds);  // a match pays nothing
    EXPECT_EQ(pref("Player_Score"), score);
    EXPECT_FALSE(active("MobCanvas"));

    click("GameCanvas/Results/Card/Next");
    step(0.1);
    // The match already ran in scene 3, so the index alone proves no restart; the zeroed kills and
    // the returned loading screen do.
    EXPECT_EQ(sceneIndex(), 3);
    EXPECT_EQ(number("Enemynum"), 0);
    EXPECT_TRUE(active("Loading"));
}

}  // namespace
