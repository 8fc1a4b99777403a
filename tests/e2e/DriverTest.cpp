/*
 * Runs the whole game through DrivenGame and talks to it in JSON commands, where each send gives
 * back the parsed answer. A test picks the launch arguments, steps game time by command, reads
 * state back, and ends with finish, wait or killNow. Nothing moves on by itself between commands:
 * a change of scene shows only after a step or an explicit load. Tests that look at the exit code,
 * the error text or a log file do so after the game has ended.
 */
#include <gtest/gtest.h>

#include "DrivenGame.h"

using engine::Value;

namespace {

// Gives an empty string both for a missing key and for a value that is not a string, so a
// malformed answer fails the comparison instead of crashing the test on a null pointer.
std::string str(const Value& v, const char* key) {
    const Value* f = v.find(key);
    return f && f->isString() ? f->asString() : "";
}
// The fallback of -1 cannot pass for a good answer here, since the tests expect scene indexes from
// 0 up, a time near 5 and a next line above 0.
double num(const Value& v, const char* key) {
    const Value* f = v.find(key);
    return f && f->isNumber() ? f->asNumber() : -1;
}

TEST(Driver, LaunchThenFiveSecondsReachesTheMainMenu) {
    TempDir data;
    DrivenGame game({"--data-dir", data.path, "--seed", "1"});
    Value s = game.send(R"({"cmd":"scene"})");
    EXPECT_EQ(str(s, "name"), "Splash");
    EXPECT_EQ(num(s, "index"), 0);
    // Asks for game time, not waiting time: the scene goes from index 0 to index 1 because of
    // these five seconds.
    Value step = game.send(R"({"cmd":"step","seconds":5})");
    ASSERT_TRUE(isOk(step));
    EXPECT_NEAR(num(step, "time"), 5.0, 1e-6);
    s = game.send(R"({"cmd":"scene"})");
    EXPECT_EQ(str(s, "name"), "MainMenu");
    EXPECT_EQ(num(s, "index"), 1);
    // The answer to quit is read before waiting, so the test sees both that the command was
    // accepted and that the process then ended with code 0.
    EXPECT_TRUE(isOk(game.send(R"({"cmd":"quit"})")));
    EXPECT_EQ(game.wait(), 0);
}

TEST(Driver, EveryMalformedLineGetsAnErrorAndTheGameGoesOn) {
    TempDir data;
    DrivenGame game({"--data-dir", data.path});
    // Runs from text that is not JSON, through JSON that is not an object or has no known cmd, to
    // good commands with bad arguments: paths that match nothing, unknown names, wrong types, and
    // numbers out of range such as 99999999999, which is above the int limit of 2147483647.
    const char* bad[] = {
        "garbage",
        "",
        "[1,2]",
        "{}",
        R"({"cmd":"dance"})",
        R"({"cmd":"find","path":"Nowhere/At/All"})",
        R"({"cmd":"find","path":"GameManager[x]"})",
        R"({"cmd":"find","path":"//@NoSuchType"})",
        R"({"cmd":"get","path":"//GameManager","component":"GamesManeger","field":"nope"})",
        R"({"cmd":"get","path":"//GameManager","component":"Nope","field":"isWin"})",
        R"({"cmd":"set","path":"//@GamesManeger","component":"GamesManeger","field":"isWin","value":"yes"})",
        R"({"cmd":"set","path":"//@GamesManeger","component":"GamesManeger","field":"gamesMission","value":[{"Xp":"lots"}]})",
        R"({"cmd":"call","path":"//@AdsManager","component":"AdsManager","method":"ShowRewardedAD","args":[]})",
        R"({"cmd":"call","path":"//@AdsManager","component":"AdsManager","method":"ShowRewardedAD","args":["two"]})",
        R"({"cmd":"call","path":"//@AdsManager","component":"AdsManager","method":"Explode"})",
        R"({"cmd":"click","path":"//GameManager"})",
        R"({"cmd":"text","path":"//GameManager"})",
        R"({"cmd":"step","seconds":-1})",
        R"({"cmd":"step","frames":"many"})",
        R"({"cmd":"step"})",
        R"({"cmd":"load","scene":"Atlantis"})",
        R"({"cmd":"load","index":99})",
        R"({"cmd":"prefs.get","key":"k","type":"double"})",
        R"({"cmd":"prefs.set","key":"k","type":"int","value":1.5})",
        R"({"cmd":"prefs.set","key":"k","type":"int","value":99999999999})",
        R"({"cmd":"prefs.set","key":"k","type":"string"})",
        R"({"cmd":"ads","network":"third","next":"fill"})",
        R"({"cmd":"ads","network":"video","next":"maybe"})",
        R"({"cmd":"log","since":-4})",
    };
    for (const char* line : bad) {
        Value answer = game.send(line);
        EXPECT_FALSE(isOk(answer)) << line;
        EXPECT_FALSE(str(answer, "error").empty()) << line;
        // A good command after each bad one shows that commands and answers still pair up, and
        // that a refused step or load did not leave the Splash scene.
        EXPECT_EQ(str(game.send(R"({"cmd":"scene"})"), "name"), "Splash") << "after " << line;
    }
    // A wrong value wrote nothing.
    Value win = game.send(R"({"cmd":"get","path":"//@GamesManeger","component":"GamesManeger","field":"isWin"})");
    EXPECT_EQ(*win.find("value"), Value(false));
    EXPECT_EQ(game.finish(), 0);
}

TEST(Driver, ReachesObjectsAndFieldsByReflection) {
    TempDir data;
    // The scene is given in lower case and reported as MainMenu, so the match at launch ignores
    // case.
    DrivenGame game({"--data-dir", data.path, "--scene", "mainmenu"});
    EXPECT_EQ(str(game.send(R"({"cmd":"scene"})"), "name"), "MainMenu");
    game.send(R"({"cmd":"step","frames":1})");
    Value f = game.send(R"({"cmd":"find","path":"//AdsManager"})");
    ASSERT_TRUE(isOk(f)) << str(f, "error");
    EXPECT_EQ(f.find("components")->asList().back(), Value("AdsManager"));
    // A path of // and a name looks for an object by its name, while //@ looks for one that has a
    // component of that type.
    EXPECT_TRUE(isOk(game.send(R"({"cmd":"set","path":"//@GamesManeger","component":"GamesManeger","field":"isAssault","value":true})")));
    Value m = game.send(R"({"cmd":"get","path":"//@GamesManeger","component":"GamesManeger","field":"gamesMission"})");
    ASSERT_TRUE(m.find("value") && m.find("value")->isList());
    // Index 2 needs at least three missions in the list, and a mission without a name gives an
    // empty string and fails.
    EXPECT_EQ(str(m.find("value")->asList()[2], "MissionName").empty(), false);
    Value pos = game.send(R"({"cmd":"get","path":"//@GamesManeger","component":"Transform","field":"position"})");
    EXPECT_EQ(pos.find("value")->asList().size(), 3u);
    // LoadLevel opens the gameplay scene, and the manager came along with its flag.
    EXPECT_TRUE(isOk(game.send(R"({"cmd":"call","path":"//@GamesManeger","component":"GamesManeger","method":"LoadLevel"})")));
    // The call only asks for the new scene; the switch is looked for after one more frame. The
    // load command further down needs no such step and answers with the scene it opened.
    game.send(R"({"cmd":"step","frames":1})");
    EXPECT_EQ(num(game.send(R"({"cmd":"scene"})"), "index"), 2);
    Value a = game.send(R"({"cmd":"get","path":"//@GamesManeger","component":"GamesManeger","field":"isAssault"})");
    EXPECT_EQ(*a.find("value"), Value(true));
    Value load = game.send(R"({"cmd":"load","index":1})");
    EXPECT_EQ(str(load, "name"), "MainMenu");
    Value log = game.send(R"({"cmd":"log","since":0})");
    ASSERT_TRUE(log.find("lines")->isList());
    EXPECT_GT(num(log, "next"), 0);
    EXPECT_EQ(game.finish(), 0);
}

TEST(Driver, ARewardEarnedInPlaySurvivesTheProcessBeingKilled) {
    TempDir data;
    {
        DrivenGame game({"--data-dir", data.path});
        // Set before the ad is asked for, so that the ad shown next is one that runs to its end.
        game.send(R"({"cmd":"ads","network":"video","next":"finish"})");
        game.send(R"({"cmd":"step","seconds":1})");
        game.send(R"({"cmd":"call","path":"//@AdsManager","component":"AdsManager","method":"ShowRewardedAD","args":[1]})");
        // The ad needs game time to finish, so the step comes before the kill; without it there
        // would be no reward to look for.
        game.send(R"({"cmd":"step","seconds":16})");
        EXPECT_TRUE(isOk(game.send(R"({"cmd":"prefs.set","key":"Player_Name","type":"string","value":"Rook"})")));
        game.killNow();  // no quit, no flush
    }
    // The folder is declared outside the inner block and outlives the first process. What this
    // second one reads can therefore come only from the files the first left there.
    DrivenGame again({"--data-dir", data.path});
    EXPECT_EQ(*again.send(R"({"cmd":"prefs.get","key":"Total_Gernades","type":"int"})").find("value"), Value(int64_t(2)));
    EXPECT_EQ(*again.send(R"({"cmd":"prefs.get","key":"Player_Name","type":"string"})").find("value"), Value("Rook"));
    // A key that was never written is answered with zero of the asked type, not with an error.
    EXPECT_EQ(*again.send(R"({"cmd":"prefs.get","key":"Never_Written","type":"float"})").find("value"), Value(0.0));
}

TEST(Driver, ADamagedStoreIsSetAsideAndTheGameStartsFresh) {
    TempDir data;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the game starts.
    std::ofstream(data.path + "/prefs.db") << std::string(4096, 'x');
    DrivenGame game({"--data-dir", data.path});
    Value log = game.send(R"({"cmd":"log"})");
    bool told = false;
    for (auto& l : log.find("lines")->asList()) told = told || l.asString().find("damaged") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_TRUE(isOk(game.send(R"({"cmd":"prefs.set","key":"a","type":"int","value":4})")));
    EXPECT_EQ(game.finish(), 0);
    // Counts names that begin with the prefix: a reverse search from position 0 can match only at
    // the very start, and each match adds 1.
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(data.path))
        aside += e.path().filename().string().rfind("prefs.db.damaged-", 0) == 0;
    EXPECT_EQ(aside, 1);
}

TEST(Driver, AStoreThatCannotBeWrittenStopsTheLaunch) {
    // Linux lets nobody, not even root, create a folder in /proc, so this fails whoever runs the
    // tests.
    DrivenGame game({"--data-dir", "/proc/sortie-cannot-be-here"});
    EXPECT_NE(game.finish(), 0);
    EXPECT_NE(game.stderrText().find("/proc/sortie-cannot-be-here"), std::string::npos) << game.stderrText();
}

TEST(Driver, BrokenContentStopsTheLaunchNamingThePlace) {
    TempDir data, content;
    // Only one scene in the copy is replaced, so the failure has a single cause and the shared
    // content stays as it is.
    std::filesystem::copy(SORTIE_CONTENT_DIR, content.path, std::filesystem::copy_options::recursive);
    std::ofstream(content.path + "/scenes/Splash.json")
        << R"({"objects":[{"name":"Splash","components":[{"type":"SplashScript","fields":{"delay":5}}]}]})";
    DrivenGame game({"--data-dir", data.path, "--content", content.path});
    Value answer = game.send(R"({"cmd":"scene"})");
    // The game ends while loading its first scene, so the command meets a closed process and comes
    // back as null.
    EXPECT_TRUE(answer.isNull()) << "no answer: the game stopped";
    EXPECT_NE(game.finish(), 0);
    std::string err = game.stderrText();
    for (const char* part : {"scenes/Splash.json", "Splash", "SplashScript.delay"})
        EXPECT_NE(err.find(part), std::string::npos) << err;
}

TEST(Driver, TheUnattendedRunEndsWhenAsked) {
    TempDir data;
    // At 0.05 seconds a frame, 6 seconds are 120 frames. The main menu is reached within 5
    // seconds, which leaves a second to spare, and no command is sent during the run.
    DrivenGame game({"--data-dir", data.path, "--frame-time", "0.05", "--run-for", "6", "--log",
                     data.path + "/game.log"},
                    false);
    EXPECT_EQ(game.finish(), 0);
    std::ifstream log(data.path + "/game.log");
    std::stringstream ss;
    ss << log.rdbuf();
    EXPECT_NE(ss.str().find("Loaded scene MainMenu"), std::string::npos) << ss.str();
}

}  // namespace
