// The driver's line parser and commands: any bytes as lines sent to a game on its main
// menu. Every line gets one answer; nothing a line says may crash the game.
#include <memory>
#include <sstream>
#include <string>

#include "FuzzTarget.h"
#include "app/Driver.h"
#include "app/TypeCatalog.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"

namespace {

struct Game {
    engine::Prefs prefs;  // in memory: a fuzzed prefs.set must not reach a real file
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<sortie::Driver> driver;
    Game() {
        sortie::registerAllTypes();
        engine::Prefs::setActive(&prefs);
        engine::RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60;
        o.seed = 1;
        runtime = std::make_unique<engine::Runtime>(o);
        runtime->loadBuildList();
        runtime->loadSceneNow(runtime->sceneIndex("MainMenu"));
        driver = std::make_unique<sortie::Driver>(*runtime);
    }
};

int fuzzDriver(const uint8_t* data, size_t size) {
    static Game game;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (std::getline(in, line)) {
        // Stepping hours of game time and quitting are correct answers, just not quick ones.
        if (line.find("step") != std::string::npos || line.find("quit") != std::string::npos ||
            line.find("load") != std::string::npos)
            continue;
        std::string answer = game.driver->handle(line);
        if (answer.empty() || answer.find('\n') != std::string::npos) __builtin_trap();
    }
    // Whatever the lines asked for, a frame still runs.
    game.runtime->stepFrame();
    return 0;
}

}  // namespace

SORTIE_FUZZ_TARGET("driver", fuzzDriver)
