// The stress yard: the gameplay scene with 10, 50 or 200 soldiers patrolling one walled
// yard (content/levels/stress), the bot fighting them, every frame timed (all but drawing).
// The cost per soldier at 200 against 10 shows whether it grows linearly.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "MissionWorld.h"
#include "core/GamesManeger.h"
#include "level/LevelLoader.h"
#include "mission/LevelManager.h"
#include "mission/MissionBot.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/kit/NPCRegistry.h"

namespace {

constexpr int kHeaviestMission = 23;

void StressYard(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const int soldiers = int(state.range(0));
    char path[64];
    std::snprintf(path, sizeof path, "levels/stress/stress%03d.lvl", soldiers);
    double total = 0, worst = 0;
    long frames = 0;
    int alive = 0, built = 0;
    engine::FrameProfiler::Summary split;
    for (auto _ : state) {
        bench::MissionWorld w;
        sortie::MissionBot::enableAutoplay(*w.rt);
        sortie::GlobalValue::Assaultmission(kHeaviestMission);
        w.rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);
        auto* g = sortie::GamesManeger::Instance.get();
        auto* lm = sortie::LevelManager::Instence.get();
        if (!g || !lm || int(lm->Levels.size()) <= kHeaviestMission || !lm->Levels[kHeaviestMission].get()) {
            state.SkipWithError("no gameplay scene");
            return;
        }
        g->isAssault = true;
        // The mission's level slot plays the stress yard instead: built when switched on.
        auto* loader = lm->Levels[kHeaviestMission].get()->getComponent<sortie::LevelLoader>();
        if (!loader) {
            state.SkipWithError("the level slot has no loader");
            return;
        }
        loader->level = path;
        w.rt->stepFrames(60);  // build, bake or read the navmesh, soldiers spawn
        if (!loader->built()) {
            state.SkipWithError(("the stress yard did not build: " + loader->error()).c_str());
            return;
        }
        auto* npcs = w.rt->find(kit::NPCRegistry::kObjectName);
        auto* reg = npcs ? npcs->getComponent<kit::NPCRegistry>() : nullptr;
        built = reg ? reg->liveCount() : 0;
        w.rt->profiler().setEnabled(true);
        w.rt->profiler().clear();
        // Twenty seconds of the fight, or until the bot has met the objective.
        long f = 0;
        for (; f < 60L * 20; ++f) {
            auto t0 = Clock::now();
            w.rt->stepFrame();
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            total += ms;
            worst = std::max(worst, ms);
            if (lm->resultsShown()) break;
        }
        frames += f;
        split = w.rt->profiler().summary();
        alive = reg ? reg->liveCount() : 0;
    }
    const double mean = frames ? total / double(frames) : 0;
    state.counters["frame_ms"] = mean;
    state.counters["worst_ms"] = worst;
    state.counters["per_soldier_us"] = soldiers ? 1000 * mean / soldiers : 0;
    state.counters["ai_ms"] = split.meanSectionMs[size_t(engine::ProfileSection::AI)];
    state.counters["crowd_ms"] = split.meanSectionMs[size_t(engine::ProfileSection::Crowd)];
    state.counters["physics_ms"] = split.meanSectionMs[size_t(engine::ProfileSection::Physics)];
    state.counters["anim_ms"] = split.meanSectionMs[size_t(engine::ProfileSection::Animation)];
    state.counters["soldiers_at_start"] = built;
    state.counters["soldiers_at_end"] = alive;
    state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(StressYard)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
