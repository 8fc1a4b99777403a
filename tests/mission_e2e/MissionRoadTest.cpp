// The road of a mission through the real game under the driver, with the bot at the
// controls: a fresh install, the menu, mission 1 won, the results, the payout, Next.
#include <gtest/gtest.h>

#include <string>

#include "e2e/DrivenSteps.h"

using engine::Value;

namespace {

class MissionRoad : public ::testing::Test, protected DrivenSteps {
protected:
    TempDir data;
    DrivenGame game{{"--data-dir", data.path, "--seed", "11", "--autoplay"}};
    DrivenGame& driven() override { return game; }
};

TEST_F(MissionRoad, AFreshInstallWinsTheFirstMissionAndMovesOn) {
    ok(R"({"cmd":"ads","network":"primary","next":"nofill"})");
    ok(R"({"cmd":"ads","network":"video","next":"nofill"})");
    step(5.1);
    click("Dialogs/Privacy/Card/Accept");
    click("Dialogs/EnterName/Card/OK");
    click("Canvas/MainScreen/Play");
    click("Canvas/Mode/AssaultPanel/List/Content/MissionButton[0]");
    click("Canvas/Mode/AssaultPanel/Details/Next");
    click("Canvas/Loadout/Selected/Start");
    step(0.1);
    ASSERT_EQ(sceneIndex(), 2);
    EXPECT_EQ(call("//@LevelManager", "LevelManager", "missionIndex").asNumber(), 0);
    EXPECT_EQ(ok(R"({"cmd":"find","path":"//@MissionBot"})").find("active")->asBool(), true);

    // The bot plays; the results come up when the objective is met.
    bool shown = false;
    for (int i = 0; i < 60 && !shown; ++i) {
        step(10);
        shown = active("GameCanvas/Results");
    }
    ASSERT_TRUE(shown) << "no result after 600 s of play";
    EXPECT_EQ(text("GameCanvas/Results/Card/Outcome"), "Mission Complete");
    EXPECT_NE(text("GameCanvas/Results/Card/Next/Label").find("Next"), std::string::npos);
    EXPECT_EQ(pref("Total_Daimonds"), 500 + 20);  // mission 1 pays 20 diamonds and 100 XP
    EXPECT_EQ(pref("Player_Score"), 100);
    EXPECT_EQ(text("GameCanvas/Results/Card/Balance/Amount"), "500");
    step(1.1);
    EXPECT_EQ(pref("Assults_mission"), 1);
    EXPECT_EQ(pref("TempAssults_mission"), 1);
    EXPECT_EQ(pref("Assults_missionunlock1"), 1);

    click("GameCanvas/Results/Card/Next");
    step(0.1);
    EXPECT_EQ(sceneIndex(), 2);
    EXPECT_EQ(call("//@LevelManager", "LevelManager", "missionIndex").asNumber(), 1);
    EXPECT_TRUE(active("Levels/Assault02"));
    EXPECT_FALSE(active("Levels/Assault01"));
}

// `--scene Gameplay` is the way into a mission without the menu: it must be a mission, with
// its level, its objective and an end, on the ladder `--mode` names.
TEST(MissionShortcut, StraightIntoTheGameplaySceneIsAMissionOnTheChosenLadder) {
    struct Case {
        std::vector<std::string> flags;
        int mission;
        const char* level;
    };
    for (const Case& c : {Case{{}, 0, "Levels/Assault01"}, Case{{"--mode", "sniper", "--mission", "1"}, 1, "SniperLevels/Sniper02"}}) {
        SCOPED_TRACE(c.level);
        struct Steps : DrivenSteps {
            DrivenGame game;
            explicit Steps(std::vector<std::string> flags) : game(std::move(flags)) {}
            DrivenGame& driven() override { return game; }
            using DrivenSteps::active;
            using DrivenSteps::call;
            using DrivenSteps::step;
        };
        TempDir data;
        std::vector<std::string> flags{"--data-dir", data.path, "--scene", "Gameplay"};
        flags.insert(flags.end(), c.flags.begin(), c.flags.end());
        Steps s(flags);
        s.step(0.5);
        auto call = [&](const char* method) { return s.call("//@LevelManager", "LevelManager", method).asNumber(); };
        EXPECT_EQ(call("missionIndex"), c.mission);
        EXPECT_GT(call("enemiesNeeded"), 0);
        EXPECT_TRUE(s.active(c.level));
    }
}

}  // namespace
