// Mission play: headless autoplay speed (game seconds per wall second), the game logic's
// share of a 120 Hz frame at the busiest moment of the biggest mission, and the gameplay
// scene's load with its navmesh already cached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "app/Autoplay.h"
#include "app/TypeCatalog.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "mission/LevelManager.h"
#include "mission/MissionBot.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/nav/NavigationWorld.h"

namespace {

struct Quiet {
    Quiet() {
        engine::Log::echoToStderr(false);
        sortie::registerAllTypes();
        engine::Settings::load();
    }
};

// A fresh store in memory with the autoplay run's stock, and a fixed-step runtime.
struct World {
    Quiet quiet;
    engine::Prefs prefs;
    std::unique_ptr<engine::Runtime> rt;
    explicit World(double frame = 1.0 / 60) {
        engine::Prefs::setActive(&prefs);
        sortie::GlobalValue::TotalGernades(3);
        sortie::GlobalValue::TotalHealth(3);
        rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.fixedFrameTime = frame, .seed = 7});
        rt->loadBuildList();
        rt->system<engine::NavigationWorld>().setCacheDirectory(cacheDir());
    }
    ~World() {
        rt.reset();
        engine::Prefs::setActive(nullptr);
    }
    static std::string cacheDir() {
        static std::string dir = [] {
            auto d = std::filesystem::temp_directory_path() / "sortie-mission-bench-navmesh";
            std::filesystem::create_directories(d);
            return d.string();
        }();
        return dir;
    }
};

void AutoplayMission(benchmark::State& state) {
    const int mission = int(state.range(0));
    double game = 0, wall = 0;
    int wins = 0, runs = 0;
    for (auto _ : state) {
        World w;
        sortie::AutoplayOptions o;
        o.mission = mission;
        sortie::AutoplayResult r = sortie::playMission(*w.rt, o);
        if (r.outcome == "error") state.SkipWithError(r.error.c_str());
        game += r.gameSeconds;
        wall += r.wallSeconds;
        wins += r.outcome == "win";
        ++runs;
    }
    state.counters["gameSecondsPerWallSecond"] = wall > 0 ? game / wall : 0;
    state.counters["shareOfGoal1000x"] = wall > 0 ? game / wall / 1000.0 : 0;
    state.counters["winRate"] = runs ? double(wins) / runs : 0;
}
BENCHMARK(AutoplayMission)->Arg(0)->Arg(11)->Arg(23)->Unit(benchmark::kMillisecond)->Iterations(3);

// The biggest mission, played by the bot until most of its soldiers are awake and fighting,
// then single frames of everything but drawing.
void HeaviestMomentFrame(benchmark::State& state) {
    World w;
    sortie::MissionBot::enableAutoplay(*w.rt);
    sortie::GlobalValue::Assaultmission(23);
    w.rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);
    auto* g = sortie::GamesManeger::Instance.get();
    if (!g || !sortie::LevelManager::Instence) {
        state.SkipWithError("no gameplay scene");
        return;
    }
    g->isAssault = true;
    w.rt->stepSeconds(state.range(0));
    for (auto _ : state) w.rt->stepFrame();
    state.counters["frameMs"] = benchmark::Counter(double(state.iterations()) / 1000.0,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["shareOf8.3ms"] = benchmark::Counter(double(state.iterations()) * 0.0083,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(HeaviestMomentFrame)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Load and first frame of the gameplay scene on mission 12, its navmesh in the cache.
void GameplaySceneLoad(benchmark::State& state) {
    World w;
    sortie::GlobalValue::Assaultmission(11);
    w.rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);  // fills the cache
    w.rt->stepFrame();
    bool cached = true;
    for (auto _ : state) {
        w.rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);
        if (auto* g = sortie::GamesManeger::Instance.get()) g->isAssault = true;
        w.rt->stepFrame();
        cached = cached && w.rt->system<engine::NavigationWorld>().lastBakeFromCache();
    }
    state.counters["navmeshFromCache"] = cached ? 1 : 0;
    state.counters["shareOf100ms"] = benchmark::Counter(double(state.iterations()) * 0.1,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(GameplaySceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
