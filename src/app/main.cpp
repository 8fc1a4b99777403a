// Sortie: flags, the launch, and the run (driven or on the clock).
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "app/Driver.h"
#include "app/GameIdentity.h"
#include "app/PresentationCommands.h"
#include "app/ProfileCommands.h"
#include "app/TypeCatalog.h"
#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/UrlOpener.h"
#include "platform/engine/window/Window.h"

int main(int argc, char** argv) {
    CLI::App app{"Sortie - a first-person shooter"};
    bool drive = false, headless = false, fullscreen = false, profile = false;
    std::string dataDir, sceneName, contentDir, logFile;
    uint64_t seed = 0;
    bool seedGiven = false;
    double frameTime = 0, runFor = 0;
    std::vector<std::string> settings;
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
    CLI11_PARSE(app, argc, argv);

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

    engine::Prefs prefs;
    std::string error;
    if (dataDir.empty()) dataDir = engine::Prefs::defaultDataDir(sortie::kDataFolderName);
    if (!prefs.open(dataDir, &error)) {
        std::cerr << "sortie: " << error << "\nProgress cannot be saved, so the game will not start.\n";
        return 1;
    }
    engine::Prefs::setActive(&prefs);
    Log::info("Progress is stored in " + prefs.filePath());

    sortie::registerAllTypes();
    engine::RuntimeOptions options;
    options.fixedFrameTime = frameTime > 0 ? frameTime : (drive ? 1.0 / 60.0 : 0.0);
    options.seed = seedGiven ? seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    int code = 0;
    try {
        engine::Runtime runtime(options);
        runtime.loadBuildList();
        int start = 0;
        if (!sceneName.empty()) {
            start = runtime.sceneIndex(sceneName);
            if (start < 0) {
                std::cerr << "sortie: no scene named '" << sceneName << "'\n";
                return 2;
            }
        }
        engine::Window* window = nullptr;
        if (!headless) {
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
        runtime.loadSceneNow(start);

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
            window->close();
            prefs.retryUnsaved();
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
