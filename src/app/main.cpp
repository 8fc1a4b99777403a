// Sortie: flags, the launch, and the run (driven or on the clock).
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <unistd.h>

#include "app/Autoplay.h"
#include "app/Driver.h"
#include "app/GameIdentity.h"
#include "app/PresentationCommands.h"
#include "app/ProfileCommands.h"
#include "app/StartAssets.h"
#include "app/TypeCatalog.h"
#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/UrlOpener.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "mission/MissionBot.h"
#include "platform/engine/window/Window.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"

int main(int argc, char** argv) {
    CLI::App app{"Sortie - a first-person shooter"};
    bool drive = false, headless = false, fullscreen = false, profile = false;
    std::string dataDir, sceneName, contentDir, logFile;
    uint64_t seed = 0;
    bool seedGiven = false;
    double frameTime = 0, runFor = 0;
    std::vector<std::string> settings;
    bool autoplay = false;
    int mission = -1, balance = 0, jobs = 4;
    std::string mode = "assault";
    double timeLimit = 900;
    app.add_flag("--drive", drive, "Read driver commands (JSON lines) on stdin, answer on stdout");
    app.add_flag("--headless", headless, "No window and no audio device");
    app.add_flag("--fullscreen", fullscreen, "Fill the screen");
    app.add_flag("--profile", profile, "Record frame times by subsystem and print a summary at exit");
    app.add_option("--data-dir", dataDir, "Where progress is stored (default: $XDG_DATA_HOME/sortie)");
    app.add_option("--seed", seed, "Random seed")->each([&](const std::string&) { seedGiven = true; });
    app.add_option("--frame-time", frameTime, "Fixed frame time in seconds (driven runs default to 1/60)")
        ->check(CLI::Range(0.0001, 1.0));
    app.add_option("--scene", sceneName, "Start in this scene instead of the splash");
    app.add_option("--content", contentDir, "Content folder (default: the one built in)");
    app.add_option("--set", settings, "Override a setting: key=value (repeatable)");
    app.add_option("--log", logFile, "Write the log to this file instead of stderr");
    app.add_option("--run-for", runFor, "Quit after this many seconds of game time")->check(CLI::Range(0.0, 1e7));
    app.add_flag("--autoplay", autoplay, "A bot plays the missions (with --headless: one mission, as fast as it can)");
    app.add_option("--mission", mission, "Mission to play (from 0) with --autoplay or --scene Gameplay")->check(CLI::Range(0, 999));
    app.add_option("--mode", mode, "Ladder for --autoplay or --scene Gameplay: assault (default) or sniper")->check(CLI::IsMember({"assault", "sniper"}));
    app.add_option("--balance", balance, "Play every mission this many times and print a table")->check(CLI::Range(1, 1000));
    app.add_option("--jobs", jobs, "Processes at once for --balance")->check(CLI::Range(1, 64));
    app.add_option("--time-limit", timeLimit, "Game seconds an autoplay mission may last")->check(CLI::Range(1.0, 1e6));
    CLI11_PARSE(app, argc, argv);
    const bool sniper = mode == "sniper";

    using engine::Log;
    if (!logFile.empty() && !Log::echoToFile(logFile)) {
        std::cerr << "sortie: cannot write the log file " << logFile << "\n";
        return 1;
    }
    engine::ContentLoader::setRoot(contentDir.empty() ? std::string(sortie::kBuiltInContentDir) : contentDir);
    for (auto& s : settings) {
        auto eq = s.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::cerr << "sortie: --set wants key=value, got '" << s << "'\n";
            return 2;
        }
        engine::Settings::set(s.substr(0, eq), s.substr(eq + 1));
    }

    try {
        engine::Settings::load();
    } catch (const engine::ContentError& e) {
        std::cerr << "sortie: " << e.what() << "\n";
        return 1;
    }

    sortie::registerAllTypes();
    if (balance > 0) {
        sortie::BalanceOptions b;
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        b.program = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
        if (!contentDir.empty()) b.passArgs.insert(b.passArgs.end(), {"--content", contentDir});
        if (frameTime > 0) b.passArgs.insert(b.passArgs.end(), {"--frame-time", std::to_string(frameTime)});
        b.passArgs.insert(b.passArgs.end(), {"--time-limit", std::to_string(timeLimit)});
        b.runs = balance;
        b.jobs = jobs;
        b.ladders = app.count("--mode") ? (sniper ? 2 : 1) : 3;
        b.seed = seedGiven ? seed : 1;
        if (!sortie::ladderSizes(b.assaultMissions, b.sniperMissions)) {
            std::cerr << "sortie: the mission tables cannot be read\n";
            return 1;
        }
        return sortie::runBalance(b, std::cout);
    }
    const bool fastAutoplay = autoplay && headless && !drive;

    engine::Prefs prefs;
    std::string error;
    if (fastAutoplay && dataDir.empty()) {
        // A run of its own: a fresh store in memory with a soldier's usual stock.
        engine::Prefs::setActive(&prefs);
        sortie::GlobalValue::TotalGernades(3);
        sortie::GlobalValue::TotalHealth(3);
        sortie::GlobalValue::totalscore(500);
        // It still keeps baked navmeshes, in the usual data folder.
        const std::string usual = engine::Prefs::defaultDataDir(sortie::kDataFolderName);
        if (!usual.empty()) engine::NavigationWorld::setCacheForMemoryStores(engine::NavigationWorld::cacheFolderIn(usual));
    } else {
    if (dataDir.empty()) dataDir = engine::Prefs::defaultDataDir(sortie::kDataFolderName);
    if (dataDir.empty()) {
        std::cerr << "sortie: no home folder to keep progress in; name one with --data-dir\n";
        return 1;
    }
    if (!prefs.open(dataDir, &error)) {
        if (prefs.heldElsewhere())
            std::cerr << "sortie: Sortie is already running on the data folder " << dataDir
                      << "; only one game at a time can use it, so this one will not start.\n";
        else
            std::cerr << "sortie: " << error << "\nProgress cannot be saved, so the game will not start.\n";
        return 1;
    }
    engine::Prefs::setActive(&prefs);
    Log::info("Progress is stored in " + prefs.filePath());
    }
    engine::RuntimeOptions options;
    options.fixedFrameTime = frameTime > 0 ? frameTime : (drive || fastAutoplay ? 1.0 / 60.0 : 0.0);
    options.seed = seedGiven ? seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    int code = 0;
    try {
        engine::Runtime runtime(options);
        runtime.loadBuildList();
        if (fastAutoplay) {
            sortie::AutoplayOptions a;
            a.mission = mission;
            a.sniper = sniper;
            a.timeLimit = timeLimit;
            if (profile) runtime.profiler().setEnabled(true);
            // `--scene BotMatch` has the bot play the match instead of a mission.
            const bool match = !sceneName.empty() && runtime.sceneIndex(sceneName) == runtime.sceneIndex("BotMatch");
            sortie::AutoplayResult r = match ? sortie::playMatch(runtime, a) : sortie::playMission(runtime, a);
            // What the run won is stored as a player's quit would store it, timers or not.
            runtime.leaving();
            std::cout << r.json() << std::endl;
            if (profile) std::cerr << sortie::profileSummary(runtime.profiler());
            prefs.close();
            engine::Prefs::setActive(nullptr);
            return r.outcome == "error" ? 1 : 0;
        }
        if (autoplay) sortie::MissionBot::enableAutoplay(runtime);
        // The mission picked, as the picker stores it, for the bot or a start in the gameplay scene.
        if (mission >= 0 && (autoplay || !sceneName.empty())) {
            if (sniper) sortie::GlobalValue::Snipermission(mission);
            else sortie::GlobalValue::Assaultmission(mission);
        }
        int start = 0;
        if (!sceneName.empty()) {
            start = runtime.sceneIndex(sceneName);
            if (start < 0) {
                std::cerr << "sortie: no scene named '" << sceneName << "'\n";
                return 2;
            }
        }
        engine::Window* window = nullptr;
        sortie::StartAssets ahead;
        if (!headless) {
            // What the first scene names is decoded while the window and GL come up.
            ahead.begin(runtime.buildList()[size_t(start)].file);
            engine::WindowOptions w;
            w.title = std::string(sortie::kGameTitle);
            w.fullscreen = fullscreen || engine::Settings::getBool("fullscreen", false);
            w.vsync = engine::Settings::getBool("vsync", true);
            w.frameCap = int(engine::Settings::getNumber("frameCap", 60));
            // Lets a desktop run take a phone's shape (2400 x 1080 is 20:9).
            w.width = int(engine::Settings::getNumber("windowWidth", w.width));
            w.height = int(engine::Settings::getNumber("windowHeight", w.height));
            // The splash's backdrop, up at once while the rest loads behind it.
            w.firstColor = {0x14 / 255.0f, 0x1a / 255.0f, 0x22 / 255.0f, 1};
            window = &runtime.system<engine::Window>();
            if (!window->open(runtime, w, &error)) {
                std::cerr << "sortie: cannot open the window: " << error << "\n";
                if (!drive) return 1;
                Log::warning("No window (" + error + "); driving headless");
                window = nullptr;
            }
        }
        // Only a player at a window gets a browser; driven and headless runs log the address.
        engine::UrlOpener::setLaunching(window && !drive);
        if (profile) runtime.profiler().setEnabled(true);
        ahead.finish();
        runtime.loadSceneNow(start);
        if (start == sortie::GamesManeger::kGameplayScene && sortie::GamesManeger::Instance) {
            // Straight into a mission, as the picker would have sent the player: without a
            // ladder the level has no objective and never ends.
            auto& g = *sortie::GamesManeger::Instance;
            if (!g.isAssault && !g.isSniper) {
                g.isAssault = !sniper;
                g.isSniper = sniper;
            }
        }

        if (drive) {
            sortie::Driver driver(runtime);
            sortie::addPresentationCommands(driver, runtime);
            sortie::addProfileCommands(driver, runtime);
            code = driver.run(std::cin, std::cout);
        } else if (window) {
            while (!runtime.quitRequested() && !window->closeRequested() && (runFor <= 0 || runtime.time().time < runFor))
                window->runFrame(runtime);
            // A player who quits is done once the progress is safe (every change is committed
            // as it is made; anything a failed write left waiting goes now). The rest of the way
            // out is the system's: a sound driver draining its device, input and windowing
            // threads being joined. None of it may keep a closed game alive for seconds.
            runtime.leaving();
            window->close();
            prefs.close();
            Log::info("Quit");
            std::cout.flush();
            std::cerr.flush();
            std::_Exit(0);
        } else {
            const auto frame = std::chrono::microseconds(16667);
            auto next = std::chrono::steady_clock::now();
            while (!runtime.quitRequested() && (runFor <= 0 || runtime.time().time < runFor)) {
                runtime.stepFrame();
                next += frame;
                std::this_thread::sleep_until(next);
            }
        }
        if (profile) std::cerr << sortie::profileSummary(runtime.profiler());
    } catch (const engine::ContentError& e) {
        std::cerr << "sortie: " << e.what() << "\n";
        Log::error(e.what());
        return 1;
    }
    engine::Prefs::setActive(nullptr);
    return code;
}
