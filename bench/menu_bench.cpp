// Main menu costs: loading the menu scene to its first interactive frame, and
// rebuilding the store's assault page and the 24-button mission list (destroys
// of the old rows included, as they land at the end of the frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/TypeCatalog.h"
#include "core/GlobalValue.h"
#include "menu/MainMenuUI.h"
#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "store/StoreScript.h"

namespace {

struct Game {
    engine::Prefs prefs;
    std::unique_ptr<engine::Runtime> rt;
    explicit Game(bool returning) {
        engine::Prefs::setActive(&prefs);
        sortie::registerAllTypes();
        engine::Settings::load();
        engine::Log::echoToStderr(false);
        engine::RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60.0;
        rt = std::make_unique<engine::Runtime>(o);
        rt->loadBuildList();
        if (returning) {
            sortie::GlobalValue::Onetime(1);
            sortie::GlobalValue::Privacy(1);
            sortie::GlobalValue::playername("Bench");
        }
    }
    ~Game() {
        rt.reset();
        engine::Prefs::setActive(nullptr);
    }
    void openMenu() {
        rt->loadSceneNow(1);
        rt->stepFrame();
    }
};

// Scene load to the end of the first frame, where the menu has set itself up.
void MenuSceneReady(benchmark::State& state) {
    Game game(state.range(0) == 1);
    for (auto _ : state) {
        if (state.range(0) == 0) game.prefs.setInt(sortie::GlobalValue::FirstRun, 0);
        if (state.range(1) == 1) engine::ContentLoader::clearCache();  // templates read from disk again
        game.openMenu();
        benchmark::DoNotOptimize(sortie::MainMenuUI::Instence.get());
    }
}
BENCHMARK(MenuSceneReady)->Args({0, 1})->Args({1, 1})->Args({1, 0})->ArgNames({"returning", "cold"})->Unit(benchmark::kMillisecond);

void StoreAssaultPageRebuild(benchmark::State& state) {
    Game game(true);
    game.openMenu();
    sortie::MainMenuUI::Instence->ChangePanel(6);
    game.rt->stepFrame();
    for (auto _ : state) {
        sortie::StoreScript::Instence->AssaultBtn();
        game.rt->stepFrame();
    }
}
BENCHMARK(StoreAssaultPageRebuild)->Unit(benchmark::kMicrosecond);

void MissionListRebuild(benchmark::State& state) {
    Game game(true);
    game.openMenu();
    sortie::MainMenuUI::Instence->ChangePanel(4);
    game.rt->stepFrame();
    for (auto _ : state) {
        sortie::MainMenuUI::Instence->ModesSelect(0);
        game.rt->stepFrame();
    }
}
BENCHMARK(MissionListRebuild)->Unit(benchmark::kMicrosecond);

// One frame of the idle menu, for reference against the two rebuilds.
void IdleMenuFrame(benchmark::State& state) {
    Game game(true);
    game.openMenu();
    for (auto _ : state) game.rt->stepFrame();
}
BENCHMARK(IdleMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
