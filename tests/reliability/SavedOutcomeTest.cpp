// Every decided outcome reaches the disk, or the player is told: one game per data folder,
// sums read inside their commit, autoplay's wins stored, a win settled when the game quits
// or goes to the background before its timers, a full disk at a win shown on screen and
// saved once it can be, replays that do not raise the furthest mission, first-run flags of
// any kind, set-aside copies that never replace each other, and the data folder's place.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>

#include "Reliability.h"
#include "StoreFile.h"
#include "app/TypeCatalog.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "mission/GameFinish.h"
#include "mission/LevelManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/window/Window.h"

namespace fs = std::filesystem;
using reliability::GameProcess;
using reliability::Scratch;
using sortie::GlobalValue;

namespace {

std::string num(long v) { return std::to_string(v); }
std::string setInt(const std::string& key, long v) {
    return R"({"cmd":"prefs.set","key":")" + key + R"(","type":"int","value":)" + num(v) + "}";
}
const std::string kEnemyCount = R"({"cmd":"call","path":"//@LevelManager","component":"LevelManager","method":"EnemyCount"})";
std::string unlockKey(int mission) { return GlobalValue::compositeKey(GlobalValue::AssultsMissionsunlock, mission); }

// The shipped assault ladder: what a mission pays and how many kills it takes.
struct MissionRow {
    int xp = 0, coins = 0, enemies = 0;
};
MissionRow shippedMission(int index) {
    engine::Value t = engine::parseJson(reliability::readFile(std::string(SORTIE_CONTENT_DIR) + "/templates/GameManager.json"));
    for (auto& c : t.find("components")->asList()) {
        if (c.find("type")->asString() != "GamesManeger") continue;
        const engine::Value& m = c.find("fields")->find("gamesMission")->asList().at(size_t(index));
        return {int(m.find("Xp")->asInt()), int(m.find("Coins")->asInt()), int(m.find("NoofEnemy")->asInt())};
    }
    return {};
}

// A player's career past the first run, written as the game writes it.
void writeCareer(const std::string& dir, int diamonds, const std::function<void(engine::Prefs&)>& more = {}) {
    engine::Prefs p;
    std::string error;
    ASSERT_TRUE(p.open(dir, &error)) << error;
    engine::Prefs::Transaction tx(p);
    p.setInt(GlobalValue::FirstRun, 1);
    p.setInt(GlobalValue::privacy, 1);
    p.setInt(GlobalValue::Daimonds, diamonds);
    p.setInt(GlobalValue::TotalScore, 500);
    p.setString(GlobalValue::PlayerName, "Viper");
    if (more) more(p);
    ASSERT_TRUE(tx.commit());
}

// What the file holds, read by SQLite on a copy; -1 when absent.
struct Stored {
    std::map<std::string, std::string> rows;
    int operator[](const std::string& key) const {
        auto it = rows.find(key);
        return it == rows.end() ? -1 : std::stoi(it->second);
    }
};
Stored stored(const std::string& dir) {
    Scratch look;
    auto s = reliability::inspectStore(dir + "/prefs.db", look.path);
    EXPECT_EQ(s.integrity, "ok");
    return {s.rows};
}

// ---------------------------------------------------------------------------------------
// One game per data folder.

TEST(OneGamePerFolder, ASecondLaunchSaysSoAndStopsWhileTheFirstPlaysOn) {
    Scratch data;
    writeCareer(data.path, 1000);
    GameProcess first({"--data-dir", data.path});
    first.ok(R"({"cmd":"step","seconds":5.1})");
    for (bool driven : {true, false}) {
        GameProcess second({"--data-dir", data.path, "--run-for", "1"}, {.drive = driven});
        const int code = second.finish();
        EXPECT_NE(code, 0) << (driven ? "driven" : "on the clock");
        EXPECT_NE(second.stderrText().find("already running on the data folder"), std::string::npos) << second.stderrText();
    }
    // The first one never noticed: it still saves.
    first.ok(setInt(GlobalValue::Daimonds, 1300));
    first.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(stored(data.path)[GlobalValue::Daimonds], 1300);
    // With the first gone (even killed: the lock goes with the process), the folder is free.
    GameProcess killed({"--data-dir", data.path});
    killed.ok(R"({"cmd":"step","frames":1})");
    killed.killNow();
    GameProcess after({"--data-dir", data.path});
    EXPECT_EQ(after.prefInt(GlobalValue::Daimonds), 1300);
    after.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(after.wait(), 0);
    reliability::report("saves", "a second game on a data folder in use (driven and on the clock), then after a kill",
                        "the second says so and exits non-zero; the first saves on; the folder is free once it is gone");
}

// A stored value changed behind the game's back (a hand edit, a tool, a restored backup):
// the win's reward is added to what the file holds, not to what the game read at launch.
TEST(OneGamePerFolder, AWinsRewardIsAddedToTheStoredBalance) {
    Scratch data;
    // Close to a new level: the win's XP takes the player past it.
    writeCareer(data.path, 500, [](engine::Prefs& p) {
        p.setInt(GlobalValue::TotalScore, 60);
        p.setInt(GlobalValue::PlayerLevel, 3);
    });
    const MissionRow m = shippedMission(0);
    GameProcess game({"--data-dir", data.path, "--scene", "Gameplay", "--mission", "0"});
    game.ok(R"({"cmd":"step","seconds":1})");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data.path + "/prefs.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 1000 WHERE key = 'Total_Daimonds'", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    for (int i = 0; i < m.enemies; ++i) game.ok(kEnemyCount);
    game.ok(R"({"cmd":"step","seconds":5})");
    EXPECT_EQ(game.prefInt(GlobalValue::Daimonds), 1000 + m.coins);
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    Stored after = stored(data.path);
    EXPECT_EQ(after[GlobalValue::Daimonds], 1000 + m.coins);
    EXPECT_EQ(after[GlobalValue::PlayerLevel], 4);
    EXPECT_EQ(after[GlobalValue::PlayerScore], m.xp - 60);
    EXPECT_EQ(after[GlobalValue::TotalScore], 60 + sortie::GameFinish::kLevelStep);
    reliability::report("saves", "a balance changed in the file while a mission was won (with a level-up)",
                        "the reward is added to the stored balance; the level-up's sums add up");
}

// The store's own sum and check: read inside the commit's lock.
TEST(OneGamePerFolder, SumsAndChecksReadTheFileInsideTheirCommit) {
    Scratch data;
    engine::Prefs p;
    ASSERT_TRUE(p.open(data.path, nullptr));
    p.setInt("Total_Daimonds", 500);
    p.setInt("Total_Gernades", 2);
    auto poke = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data.path + "/prefs.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    poke("UPDATE prefs SET value = 1000 WHERE key = 'Total_Daimonds'");
    EXPECT_EQ(p.addInt("Total_Daimonds", 20), 1020);
    poke("UPDATE prefs SET value = 7 WHERE key = 'Total_Gernades'");
    {
        engine::Prefs::Transaction tx(p);
        EXPECT_EQ(p.storedInt("Total_Gernades"), 7);
        p.addInt("Total_Gernades", 3);
        p.addInt("Total_Gernades", 1);  // a second sum in one commit adds to the first
        p.addInt("Total_Daimonds", -300);
        // Nobody else may write between the read and the commit.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data.path + "/prefs.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 1 WHERE key = 'Total_Gernades'", nullptr, nullptr, nullptr),
                  SQLITE_BUSY);
        sqlite3_close(db);
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(p.addInt("Total_Daimonds", LLONG_MAX), INT_MAX);  // held inside int's range
    p.close();
    Stored s = stored(data.path);
    EXPECT_EQ(s["Total_Gernades"], 11);
    EXPECT_EQ(s["Total_Daimonds"], INT_MAX);
}

// ---------------------------------------------------------------------------------------
// Autoplay stores what it won.

TEST(AutoplayStores, AHeadlessWinIsPaidAndUnlocked) {
    Scratch data;
    writeCareer(data.path, 1000);
    const MissionRow m = shippedMission(0);
    GameProcess game({"--autoplay", "--data-dir", data.path, "--mission", "0", "--seed", "3"}, {.drive = false});
    const std::string line = game.readLine();
    EXPECT_EQ(game.finish(), 0) << game.stderrText();
    ASSERT_NE(line.find("\"outcome\":\"win\""), std::string::npos) << line << game.stderrText().substr(0, 2000);
    Stored s = stored(data.path);
    EXPECT_EQ(s[unlockKey(1)], 1);
    EXPECT_EQ(s[GlobalValue::Daimonds], 1000 + m.coins);
    EXPECT_EQ(s[GlobalValue::PlayerScore], m.xp);
    EXPECT_EQ(s[GlobalValue::tempAssultsMissions], 1);
    EXPECT_EQ(s[GlobalValue::AssultsMissions], 1);
    reliability::report("saves", "--headless --autoplay --data-dir, mission 0 won", "reward and unlock stored once");
}

// ---------------------------------------------------------------------------------------
// A decided win survives the game quitting or going to the background before its timers.

// Waits for a line in the log file; false when the game ended or time ran out.
bool waitForLog(GameProcess& game, const std::string& log, const std::string& needle, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (reliability::readFile(log).find(needle) != std::string::npos) return true;
        int status = 0;
        if (waitpid(game.pid(), &status, WNOHANG) == game.pid()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(WinSettledOnLeaving, ClosingTheWindowBeforeTheResultsOrTheUnlockKeepsBoth) {
    const MissionRow m = shippedMission(0);
    struct Case {
        const char* when;
        const char* logLine;  // the window closes as soon as this is logged
    };
    for (const Case& c : {Case{"between the last kill and the results", "Mission won: the results follow"},
                          Case{"between the results and the unlock", "Mission won: results shown"}}) {
        SCOPED_TRACE(c.when);
        Scratch data, logs;
        writeCareer(data.path, 1000);
        const std::string log = logs.path + "/game.log";
        // A player's run at a window, on the clock; the bot plays it.
        GameProcess game({"--data-dir", data.path, "--scene", "Gameplay", "--mission", "0", "--autoplay", "--seed", "3"},
                         {.drive = false, .windowed = true, .logFile = log});
        ASSERT_TRUE(waitForLog(game, log, c.logLine, 240)) << reliability::readFile(log).substr(0, 3000) << game.stderrText();
        kill(game.pid(), SIGTERM);  // what the window's close button sends: a quit event
        EXPECT_EQ(game.wait(), 0) << game.stderrText();
        Stored s = stored(data.path);
        EXPECT_EQ(s[GlobalValue::Daimonds], 1000 + m.coins);
        EXPECT_EQ(s[GlobalValue::PlayerScore], m.xp);
        EXPECT_EQ(s[unlockKey(1)], 1);
        EXPECT_EQ(s[GlobalValue::tempAssultsMissions], 1);
        EXPECT_EQ(s[GlobalValue::AssultsMissions], 1);
    }
    reliability::report("saves", "the window closed 0-3 s and 3-4 s after the winning kill", "reward and unlock stored once each");
}

// The phone takes the game to the background before the timers and may kill it there: the
// win must be on disk already; coming back, the timers show the results and pay nothing twice.
TEST(WinSettledOnLeaving, GoingToTheBackgroundStoresTheWinOnceAndTheResultsStillShowIt) {
    Scratch data;
    writeCareer(data.path, 1000);
    const MissionRow m = shippedMission(0);
    engine::Prefs prefs;
    ASSERT_TRUE(prefs.open(data.path, nullptr));
    engine::Prefs::setActive(&prefs);
    sortie::registerAllTypes();
    engine::Settings::load();
    GlobalValue::Assaultmission(0);
    {
        engine::RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60.0;
        engine::Runtime rt(o);
        rt.loadBuildList();
        rt.loadSceneNow(sortie::GamesManeger::kGameplayScene);
        sortie::GamesManeger::Instance->isAssault = true;
        sortie::GamesManeger::Instance->isSniper = false;
        rt.stepFrame();
        for (int i = 0; i < m.enemies; ++i) sortie::LevelManager::Instence->EnemyCount();
        rt.stepSeconds(1);
        rt.system<engine::Window>().enterBackground(rt);
        // As a kill there would leave it.
        Stored s = stored(data.path);
        EXPECT_EQ(s[GlobalValue::Daimonds], 1000 + m.coins);
        EXPECT_EQ(s[GlobalValue::PlayerScore], m.xp);
        EXPECT_EQ(s[unlockKey(1)], 1);
        EXPECT_EQ(s[GlobalValue::tempAssultsMissions], 1);
        EXPECT_EQ(s[GlobalValue::AssultsMissions], 1);
        rt.system<engine::Window>().enterBackground(rt);  // a second trip settles nothing more
        rt.system<engine::Window>().leaveBackground(rt);
        rt.stepSeconds(5);
        ASSERT_TRUE(sortie::LevelManager::Instence->resultsShown());
        auto* finish = sortie::LevelManager::Instence->GameFinishpanel->getComponentInChildren<sortie::GameFinish>(true);
        ASSERT_TRUE(finish);
        EXPECT_EQ(finish->MissionDetail->text, sortie::GameFinish::kWon);
        EXPECT_EQ(finish->Xp->text, num(m.xp));  // the won mission's pay, not the next one's
        EXPECT_EQ(finish->Coins->text, num(m.coins));
        EXPECT_EQ(finish->TotalDaimonds->text, "1000");  // the balance before this win's pay
        rt.loadScene("Mainmenu");
        rt.stepFrames(2);
    }
    engine::Prefs::setActive(nullptr);
    prefs.close();
    Stored s = stored(data.path);
    EXPECT_EQ(s[GlobalValue::Daimonds], 1000 + m.coins);
    EXPECT_EQ(s[GlobalValue::PlayerScore], m.xp);
    EXPECT_EQ(s[GlobalValue::tempAssultsMissions], 1);
    EXPECT_EQ(s[GlobalValue::AssultsMissions], 1);
    EXPECT_EQ(s[unlockKey(2)], -1);
    reliability::report("saves", "the background 1 s after the winning kill, then back to the results",
                        "stored before any timer, the results show the won mission, nothing paid or unlocked twice");
}

// ---------------------------------------------------------------------------------------
// A full disk at a win: told on screen, kept, and saved once the disk takes it.

TEST(FullDiskAtAWin, ThePlayerIsToldAndTheWinLandsOnceThereIsRoom) {
    const MissionRow m = shippedMission(0);
    enum class Then { FreedWhilePlaying, FreedJustBeforeQuit, NeverFreed };
    for (Then then : {Then::FreedWhilePlaying, Then::FreedJustBeforeQuit, Then::NeverFreed}) {
        SCOPED_TRACE(int(then));
        Scratch data;
        writeCareer(data.path, 1000);
        // A limit far away for now; it lets a refused write fail as on a full disk.
        GameProcess game({"--data-dir", data.path, "--scene", "Gameplay", "--mission", "0"}, {.fileSizeLimit = long(rlim_t(1) << 40)});
        game.ok(R"({"cmd":"step","seconds":1})");
        const std::string strip = R"({"cmd":"find","path":"SaveNotice/Strip"})";
        EXPECT_FALSE(game.ok(strip).find("active")->asBool());
        // The disk fills during play: not one more byte may be written.
        const rlim_t far = rlim_t(1) << 40;
        rlimit full{0, far};
        ASSERT_EQ(prlimit(game.pid(), RLIMIT_FSIZE, &full, nullptr), 0);
        for (int i = 0; i < m.enemies; ++i) game.ok(kEnemyCount);
        game.ok(R"({"cmd":"step","seconds":5})");
        EXPECT_TRUE(game.ok(strip).find("active")->asBool()) << "nothing on screen says the win was not saved";
        EXPECT_EQ(game.prefInt(GlobalValue::Daimonds), 1000 + m.coins);  // kept in memory
        EXPECT_EQ(game.prefInt(unlockKey(1)), 1);
        EXPECT_EQ(stored(data.path)[GlobalValue::Daimonds], 1000);
        if (then != Then::NeverFreed) {
            rlimit room{far, far};  // room again
            ASSERT_EQ(prlimit(game.pid(), RLIMIT_FSIZE, &room, nullptr), 0);
        }
        if (then == Then::FreedWhilePlaying) {
            game.ok(R"({"cmd":"step","seconds":6})");  // no other save comes: the strip's own retry
            EXPECT_FALSE(game.ok(strip).find("active")->asBool());
            EXPECT_EQ(stored(data.path)[GlobalValue::Daimonds], 1000 + m.coins);
        }
        game.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(game.wait(), 0);
        Stored s = stored(data.path);
        if (then == Then::NeverFreed) {
            EXPECT_EQ(s[GlobalValue::Daimonds], 1000);  // never half: the career as it was
            EXPECT_EQ(s[unlockKey(1)], -1);
        } else {
            EXPECT_EQ(s[GlobalValue::Daimonds], 1000 + m.coins);
            EXPECT_EQ(s[GlobalValue::PlayerScore], m.xp);
            EXPECT_EQ(s[unlockKey(1)], 1);
            EXPECT_EQ(s[GlobalValue::tempAssultsMissions], 1);
        }
    }
    reliability::report("saves", "a full disk at a win, freed during play, freed just before a driven quit, never freed",
                        "a notice on screen; saved by the next retry or at quit; never half saved");
}

// A disk with a little room left: the win's commits may land in part (the reward, not the
// unlock). Whatever is missing from the file, the strip says so, and it all lands once the
// disk has room again.
TEST(FullDiskAtAWin, WithALittleRoomLeftWhatDidNotLandIsShownAndLandsLater) {
    const MissionRow m = shippedMission(0);
    int partial = 0;
    for (long room : {2048L, 4096L, 8192L, 12288L, 16384L, 20480L, 32768L, 65536L}) {
        SCOPED_TRACE("room " + num(room));
        Scratch data;
        writeCareer(data.path, 1000);
        const rlim_t far = rlim_t(1) << 40;
        GameProcess game({"--data-dir", data.path, "--scene", "Gameplay", "--mission", "0"}, {.fileSizeLimit = long(far)});
        game.ok(R"({"cmd":"step","seconds":1})");
        std::error_code ec;
        const auto wal = fs::file_size(data.path + "/prefs.db-wal", ec);
        rlimit little{rlim_t(ec ? 0 : wal) + rlim_t(room), far};
        ASSERT_EQ(prlimit(game.pid(), RLIMIT_FSIZE, &little, nullptr), 0);
        for (int i = 0; i < m.enemies; ++i) game.ok(kEnemyCount);
        game.ok(R"({"cmd":"step","seconds":5})");
        const bool shown = game.ok(R"({"cmd":"find","path":"SaveNotice/Strip"})").find("active")->asBool();
        Stored s = stored(data.path);
        const bool rewardIn = s[GlobalValue::Daimonds] == 1000 + m.coins && s[GlobalValue::PlayerScore] == m.xp;
        const bool unlockIn = s[unlockKey(1)] == 1 && s[GlobalValue::tempAssultsMissions] == 1 && s[GlobalValue::AssultsMissions] == 1;
        EXPECT_TRUE(rewardIn || s[GlobalValue::Daimonds] == 1000) << "a reward half stored";
        EXPECT_EQ(shown, !(rewardIn && unlockIn)) << "the strip does not match what reached the disk";
        partial += rewardIn != unlockIn;
        rlimit plenty{far, far};
        ASSERT_EQ(prlimit(game.pid(), RLIMIT_FSIZE, &plenty, nullptr), 0);
        game.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(game.wait(), 0);
        s = stored(data.path);
        EXPECT_EQ(s[GlobalValue::Daimonds], 1000 + m.coins);
        EXPECT_EQ(s[GlobalValue::PlayerScore], m.xp);
        EXPECT_EQ(s[unlockKey(1)], 1);
        EXPECT_EQ(s[GlobalValue::tempAssultsMissions], 1);
        EXPECT_EQ(s[GlobalValue::AssultsMissions], 1);
    }
    reliability::report("saves", "2 to 64 KB of room left at a win", num(partial) +
                        " of 8 stored the reward without the unlock; each was shown on screen and saved in full at quit");
}

// ---------------------------------------------------------------------------------------
// Replaying unlocked missions from the gameplay scene.

TEST(ReplayFromGameplay, TheFurthestMissionOnlyGrowsWhenANewOneOpens) {
    Scratch data;
    writeCareer(data.path, 1000, [](engine::Prefs& p) {
        for (int i = 1; i <= 4; ++i) p.setInt(unlockKey(i), 1);
        p.setInt(GlobalValue::tempAssultsMissions, 4);
    });
    GameProcess game({"--data-dir", data.path, "--scene", "Gameplay", "--mission", "2"});
    struct Round {
        int played, furthestAfter;
    };
    // 2 and 3 are replays of open missions; winning 4 opens 5.
    for (Round r : {Round{2, 4}, Round{3, 4}, Round{4, 5}}) {
        SCOPED_TRACE("mission " + num(r.played));
        game.ok(R"({"cmd":"step","seconds":1})");
        EXPECT_EQ(game.prefInt(GlobalValue::AssultsMissions), r.played);
        // The scene's ladder shows the stored marks, as the picker's does.
        const engine::Value table =
            *game.ok(R"({"cmd":"get","path":"//@GamesManeger","component":"GamesManeger","field":"gamesMission"})").find("value");
        for (int i = 1; i <= 4; ++i)  // the marks stored before any of these wins
            EXPECT_FALSE(table.asList().at(size_t(i)).find("isLock")->asBool()) << "mission " << i << " shows locked";
        for (int i = 0; i < shippedMission(r.played).enemies; ++i) game.ok(kEnemyCount);
        game.ok(R"({"cmd":"step","seconds":5})");
        EXPECT_EQ(game.prefInt(GlobalValue::AssultsMissions), r.played + 1);
        EXPECT_EQ(game.prefInt(GlobalValue::tempAssultsMissions), r.furthestAfter);
        // The results' next button: the gameplay scene again, on the next mission.
        game.ok(R"({"cmd":"call","path":"//@GamesManeger","component":"GamesManeger","method":"LoadLevel"})");
    }
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    Stored s = stored(data.path);
    EXPECT_EQ(s[GlobalValue::tempAssultsMissions], 5);
    EXPECT_EQ(s[unlockKey(5)], 1);
    EXPECT_EQ(s[unlockKey(6)], -1);
    // A store whose furthest mission is ahead of its marks (an older build, a hand edit):
    // opening mission 3 does not push the furthest past 4.
    Scratch ahead;
    writeCareer(ahead.path, 1000, [](engine::Prefs& p) { p.setInt(GlobalValue::tempAssultsMissions, 4); });
    GameProcess again({"--data-dir", ahead.path, "--scene", "Gameplay", "--mission", "2"});
    again.ok(R"({"cmd":"step","seconds":1})");
    for (int i = 0; i < shippedMission(2).enemies; ++i) again.ok(kEnemyCount);
    again.ok(R"({"cmd":"step","seconds":5})");
    EXPECT_EQ(again.prefInt(unlockKey(3)), 1);
    EXPECT_EQ(again.prefInt(GlobalValue::tempAssultsMissions), 4);
    again.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(again.wait(), 0);
    reliability::report("saves", "wins of open missions 2 and 3, then of 4, replayed from the gameplay scene; a furthest ahead of its marks",
                        "the furthest mission stays 4, then becomes 5 with its unlock mark; never past what was opened");
}

// ---------------------------------------------------------------------------------------
// The first-run flag.

TEST(FirstRunFlag, AnyNonZeroFlagOrAStoredCareerIsNeverSeededOver) {
    struct Case {
        const char* what;
        std::function<void(engine::Prefs&)> flag;
        bool career;  // diamonds and a level stored beside the flag
    };
    auto flagInt = [](int v) { return [v](engine::Prefs& p) { p.setInt(GlobalValue::FirstRun, v); }; };
    const std::vector<Case> cases{
        {"flag 2", flagInt(2), true},
        {"flag -1", flagInt(-1), true},
        {"flag 1.0", [](engine::Prefs& p) { p.setFloat(GlobalValue::FirstRun, 1.0f); }, true},
        {"flag \"1\"", [](engine::Prefs& p) { p.setString(GlobalValue::FirstRun, "1"); }, true},
        {"flag 0 over a career", flagInt(0), true},
        {"no flag over a career", [](engine::Prefs&) {}, true},
        // A done flag alone (the player spent everything): still done, nothing seeded.
        {"flag 2 alone", flagInt(2), false},
        {"flag \"1\" alone", [](engine::Prefs& p) { p.setString(GlobalValue::FirstRun, "1"); }, false},
        {"flag 1.0 alone", [](engine::Prefs& p) { p.setFloat(GlobalValue::FirstRun, 1.0f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch data;
        {
            engine::Prefs p;
            ASSERT_TRUE(p.open(data.path, nullptr));
            if (c.career) {
                p.setInt(GlobalValue::Daimonds, 5000);
                p.setInt(GlobalValue::PlayerLevel, 9);
                p.setString(GlobalValue::PlayerName, "Viper");
            }
            p.setFloat(GlobalValue::BackGroundVolume, 0.3f);
            c.flag(p);
        }
        const int diamonds = c.career ? 5000 : 0;
        GameProcess game({"--data-dir", data.path});
        game.ok(R"({"cmd":"step","seconds":5.2})");
        EXPECT_EQ(game.prefInt(GlobalValue::Daimonds), diamonds);
        EXPECT_EQ(game.prefInt(GlobalValue::PlayerLevel), c.career ? 9 : 0);
        EXPECT_FALSE(game.ok(R"({"cmd":"find","path":"Dialogs/EnterName"})").find("active")->asBool());
        EXPECT_NEAR(game.ok(R"({"cmd":"prefs.get","key":"BgVolume","type":"float"})").find("value")->asNumber(), 0.3, 1e-6);
        game.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(game.wait(), 0);
        EXPECT_EQ(stored(data.path)[GlobalValue::Daimonds], c.career ? 5000 : -1);
    }
    // A career with no flag and no name yet: nothing earned is reset, what is missing is
    // filled in, and the player is asked for a name.
    {
        Scratch data;
        {
            engine::Prefs p;
            ASSERT_TRUE(p.open(data.path, nullptr));
            p.setInt(GlobalValue::Daimonds, 20);
            p.setInt(unlockKey(1), 1);
        }
        GameProcess game({"--data-dir", data.path});
        game.ok(R"({"cmd":"step","seconds":5.2})");
        EXPECT_EQ(game.prefInt(GlobalValue::Daimonds), 20);
        EXPECT_EQ(game.prefInt(unlockKey(1)), 1);
        EXPECT_EQ(game.prefInt(GlobalValue::TotalScore), 500);
        EXPECT_EQ(game.prefInt(GlobalValue::autofire), 1);
        EXPECT_EQ(game.prefInt(GlobalValue::FirstRun), 1);
        EXPECT_TRUE(game.ok(R"({"cmd":"find","path":"Dialogs/EnterName"})").find("active")->asBool());
        game.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(game.wait(), 0);
    }
    // A fresh install is still a first run.
    Scratch fresh;
    GameProcess game({"--data-dir", fresh.path});
    game.ok(R"({"cmd":"step","seconds":5.2})");
    EXPECT_EQ(game.prefInt(GlobalValue::Daimonds), 500);
    EXPECT_TRUE(game.ok(R"({"cmd":"find","path":"Dialogs/EnterName"})").find("active")->asBool());
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    reliability::report("saves", "first-run flags 2, -1, 1.0, \"1\", 0 and none over a career of 5000 diamonds, and 2, 1.0, \"1\" alone",
                        "the career kept every time, no flag set run again; a fresh install still starts at 500");
}

// ---------------------------------------------------------------------------------------
// Damaged stores set aside in quick succession.

TEST(SetAside, TwoDamagedStoresWithinASecondKeepBothCopies) {
    Scratch data;
    // Copies already set aside under every name the next few seconds would give.
    std::vector<std::pair<std::string, std::string>> earlier;
    const std::time_t now = std::time(nullptr);
    for (int s = -1; s <= 4; ++s) {
        std::time_t t = now + s;
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        const std::string name = data.path + "/prefs.db.damaged-" + stamp;
        earlier.push_back({name, "career copy " + num(s)});
        std::ofstream(name) << earlier.back().second;
    }
    std::vector<std::string> damaged;
    for (int round = 0; round < 2; ++round) {
        damaged.push_back(std::string(5000, char('a' + round)));
        std::ofstream(data.path + "/prefs.db", std::ios::trunc) << damaged.back();
        fs::remove(data.path + "/prefs.db-wal");
        fs::remove(data.path + "/prefs.db-shm");
        GameProcess game({"--data-dir", data.path});
        game.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(game.wait(), 0);
    }
    for (auto& [name, text] : earlier) EXPECT_EQ(reliability::readFile(name), text) << name;
    for (auto& d : damaged) {
        int copies = 0;
        for (auto& e : fs::directory_iterator(data.path)) copies += reliability::readFile(e.path().string()) == d;
        EXPECT_EQ(copies, 1) << "a damaged store was not kept";
    }
    reliability::report("saves", "two damaged stores set aside within a second, beside copies under the names due",
                        "every copy kept under a name of its own");
}

// ---------------------------------------------------------------------------------------
// The data folder's place, values the store cannot hold, settings that are not numbers,
// and what a killed navmesh write leaves.

TEST(DataFolder, FollowsTheXdgRulesAndNeverTheCurrentFolder) {
    auto with = [](const char* xdg, const char* home) {
        std::optional<std::string> oldXdg, oldHome;
        if (const char* v = std::getenv("XDG_DATA_HOME")) oldXdg = v;
        if (const char* v = std::getenv("HOME")) oldHome = v;
        xdg ? setenv("XDG_DATA_HOME", xdg, 1) : unsetenv("XDG_DATA_HOME");
        home ? setenv("HOME", home, 1) : unsetenv("HOME");
        std::string dir = engine::Prefs::defaultDataDir("sortie");
        oldXdg ? setenv("XDG_DATA_HOME", oldXdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
        oldHome ? setenv("HOME", oldHome->c_str(), 1) : unsetenv("HOME");
        return dir;
    };
    const std::string account = std::string(getpwuid(getuid())->pw_dir) + "/.local/share/sortie";
    EXPECT_EQ(with("/data/x", "/home/p"), "/data/x/sortie");
    EXPECT_EQ(with("rel/data", "/home/p"), "/home/p/.local/share/sortie");
    EXPECT_EQ(with("", "/home/p"), "/home/p/.local/share/sortie");
    EXPECT_EQ(with(nullptr, nullptr), account);
    EXPECT_EQ(with("rel", "relhome"), account);

    // The game itself, started in a folder of its own with a relative XDG_DATA_HOME.
    Scratch home, cwd;
    GameProcess game({}, {.env = {{"HOME", home.path}, {"XDG_DATA_HOME", std::string("data")}}, .cwd = cwd.path});
    game.ok(R"({"cmd":"step","frames":1})");
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    EXPECT_TRUE(fs::exists(home.path + "/.local/share/sortie/prefs.db"));
    EXPECT_FALSE(fs::exists(cwd.path + "/data"));
    EXPECT_FALSE(fs::exists(cwd.path + "/.local"));
    reliability::report("saves", "relative, empty and unset XDG_DATA_HOME and HOME", "the store goes under an absolute home only");
}

TEST(HostileValues, FloatsPastRangeAndSettingsThatAreNotNumbersAreRefused) {
    Scratch data;
    GameProcess game({"--data-dir", data.path, "--set", "adnet.loadSeconds=nan"});
    game.ok(R"({"cmd":"step","frames":3})");  // the ad networks read their settings
    game.ok(R"({"cmd":"prefs.set","key":"_volume","type":"float","value":0.5})");
    for (const char* v : {"1e39", "-1e39", "3.5e38"}) {
        engine::Value a = game.send(R"({"cmd":"prefs.set","key":"_volume","type":"float","value":)" + std::string(v) + "}");
        EXPECT_FALSE(reliability::isOk(a)) << v;
    }
    const double kept = game.ok(R"({"cmd":"prefs.get","key":"_volume","type":"float"})").find("value")->asNumber();
    EXPECT_EQ(kept, 0.5);
    game.ok(R"({"cmd":"prefs.set","key":"_volume","type":"float","value":3.4e38})");  // the largest floats are fine
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    const std::string err = game.stderrText();
    EXPECT_NE(err.find("Setting adnet.loadSeconds = 'nan' is not a finite number"), std::string::npos) << err;
    EXPECT_EQ(engine::Settings::getNumber("not.set", 7), 7);
    engine::Settings::set("test.nan", "nan");
    engine::Settings::set("test.inf", "-inf");
    EXPECT_EQ(engine::Settings::getNumber("test.nan", 3), 3);
    EXPECT_EQ(engine::Settings::getNumber("test.inf", 4), 4);
    engine::Settings::clear();
}

TEST(NavmeshCache, WritesLeftByAKilledGameAreCleanedAway) {
    Scratch data;
    const std::string cache = data.path + "/navmesh";
    fs::create_directories(cache);
    // A writer that is gone, one far too old, and one still alive (this test program).
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = cache + "/level-00000000000000aa.nav." + num(gone) + "-0.tmp";
    const std::string stale = cache + "/level-00000000000000bb.nav." + num(getpid()) + "-1.tmp";
    const std::string live = cache + "/level-00000000000000cc.nav." + num(getpid()) + "-2.tmp";
    for (auto* f : {&dead, &stale, &live}) std::ofstream(*f) << std::string(27000, 'x');
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(2));
    GameProcess game({"--data-dir", data.path, "--scene", "Gameplay", "--mission", "0"});
    game.ok(R"({"cmd":"step","frames":2})");
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    int caches = 0;
    for (auto& e : fs::directory_iterator(cache)) caches += e.path().extension() == ".nav";
    EXPECT_GE(caches, 1);
    reliability::report("saves", "navmesh cache writes left by a killed game", "removed at the next bake; a live writer's kept");
}

}  // namespace
