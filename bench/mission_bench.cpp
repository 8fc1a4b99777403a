// Mission play: headless autoplay speed (game seconds per wall second), the game logic's
// share of a 120 Hz frame at the busiest moment of the biggest mission, and the gameplay
// scene's load with its navmesh already cached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "MissionWorld.h"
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
#include "platform/kit/NPCRegistry.h"

namespace {

using World = bench::MissionWorld;

// Game seconds per wall second: the game time stepped through (up to the results, which
// come a few seconds after the outcome) over the wall time of the load and those frames.
// The mission's own length (to the outcome) over the same wall time is given beside it.
void AutoplayMission(benchmark::State& state) {
    const int mission = int(state.range(0));
    double game = 0, wall = 0, toOutcome = 0;
    int wins = 0, runs = 0;
    for (auto _ : state) {
        World w;
        sortie::AutoplayOptions o;
        o.mission = mission;
        sortie::AutoplayResult r = sortie::playMission(*w.rt, o);
        if (r.outcome == "error") state.SkipWithError(r.error.c_str());
        game += r.simulatedSeconds;
        toOutcome += r.gameSeconds;
        wall += r.wallSeconds;
        wins += r.outcome == "win";
        ++runs;
    }
    state.counters["gameSecondsPerWallSecond"] = wall > 0 ? game / wall : 0;
    state.counters["shareOfGoal1000x"] = wall > 0 ? game / wall / 1000.0 : 0;
    state.counters["missionSecondsPerWallSecond"] = wall > 0 ? toOutcome / wall : 0;
    state.counters["winRate"] = runs ? double(wins) / runs : 0;
}
BENCHMARK(AutoplayMission)->Arg(0)->Arg(11)->Arg(23)->Unit(benchmark::kMillisecond)->Iterations(3);

// The biggest mission, played by the bot to its end, every frame timed (everything but
// drawing): the busiest second of the mission (its mean frame) and its worst frame.
void HeaviestMomentFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double busiest = 0, worst = 0;
    long frames = 0;
    for (auto _ : state) {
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
        std::vector<double> window(60, 0.0);
        double sum = 0;
        for (long f = 0; f < 60L * 600; ++f) {
            auto t0 = Clock::now();
            w.rt->stepFrame();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (f > 0) worst = std::max(worst, ms);  // the first frame builds the level
            sum += ms - window[size_t(f % 60)];
            window[size_t(f % 60)] = ms;
            if (f >= 60) busiest = std::max(busiest, sum / 60);
            ++frames;
            auto* lm = sortie::LevelManager::Instence.get();
            if (!lm || lm->resultsShown()) break;
        }
    }
    state.counters["busiestSecondFrameMs"] = busiest;
    state.counters["busiestShareOf8.3ms"] = busiest / 8.3;
    state.counters["worstFrameMs"] = worst;
    state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(HeaviestMomentFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

// Load and first frame of the gameplay scene on mission 12, its navmesh in the cache.
void GameplaySceneLoad(benchmark::State& state) {
    World w;
    sortie::GlobalValue::Assaultmission(11);
    w.rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);  // fills the cache
    w.rt->stepFrame();
    bool cached = true;
    using Clock = std::chrono::steady_clock;
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);
        if (auto* g = sortie::GamesManeger::Instance.get()) g->isAssault = true;
        w.rt->stepFrame();
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        cached = cached && w.rt->system<engine::NavigationWorld>().lastBakeFromCache();
    }
    if (auto* npcs = w.rt->find(kit::NPCRegistry::kObjectName))
        if (auto* reg = npcs->getComponent<kit::NPCRegistry>()) state.counters["soldiers"] = reg->liveCount();
    state.counters["navmeshFromCache"] = cached ? 1 : 0;
    state.counters["loadMs"] = total / double(state.iterations());
    state.counters["shareOf100ms"] = total / double(state.iterations()) / 100.0;
}
BENCHMARK(GameplaySceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
