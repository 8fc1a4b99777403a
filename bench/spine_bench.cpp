// Costs of the engine core the whole game leans on: preference reads and
// committed writes, the scheduler with many routines and delayed calls in
// flight, and loading a large scene from JSON.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "app/TypeCatalog.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"

namespace {

// mkdtemp replaces the X's inside tmpl and returns a pointer to that same local array, so the
// return into std::string must copy the name before the array goes out of scope. The directory
// stays on disk until the caller removes it.
std::string tempDir() {
    char tmpl[] = "/tmp/sortie-bench-XXXXXX";
    return mkdtemp(tmpl);
}

void PrefsRead(benchmark::State& state) {
    engine::Prefs p;
    // Two hundred other keys go in first, so the timed lookup has to pick its key out of 201. The
    // store is not opened here, so this measures reads without a directory behind them.
    for (int i = 0; i < 200; ++i) p.setInt("Key_" + std::to_string(i), i);
    std::string_view key = "Total_Gernades";
    p.setInt(key, 4);
    for (auto _ : state) benchmark::DoNotOptimize(p.getInt(key));
}
BENCHMARK(PrefsRead);

void PrefsCommittedWrite(benchmark::State& state) {
    std::string dir = tempDir();
    engine::Prefs p;
    // After SkipWithError the loop below runs no iterations, but the close and the directory
    // removal still happen.
    if (!p.open(dir, nullptr)) state.SkipWithError("cannot open a store");
    int v = 0;
    // The value goes up on each pass, so no write repeats the number already stored.
    for (auto _ : state) p.setInt("Total_Daimonds", ++v);
    p.close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(PrefsCommittedWrite)->Unit(benchmark::kMicrosecond);

class Busy : public engine::Component {
    ENGINE_TYPE(Busy)
    long ticks = 0;
    void Tick() { ++ticks; }
    static void reflect(engine::TypeBuilder<Busy>& t) { t.method("Tick", &Busy::Tick); }
    engine::Routine everyFrame() {
        // The loop has no exit. It gives up control at the co_await on each pass, so one resume
        // costs one increment and one new wait.
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
    // A million seconds is about 60 million frames at 1/60 s, so this wait does not end while a
    // benchmark runs.
    engine::Routine sleeper() { co_await engine::WaitSeconds{1e6f}; }
};

// A fixed-step runtime with one object doing the scheduled work.
struct BusyWorld {
    engine::Runtime rt{engine::RuntimeOptions{.fixedFrameTime = 1.0 / 60}};
    // Initialised from rt, so it must stay declared after it: members are built in declaration
    // order.
    Busy* busy = rt.createObject("o").addComponent<Busy>();
};

// Per frame with N routines that resume every frame; the figure per routine
// is the time divided by N.
void RoutinesResumingEveryFrame(benchmark::State& state) {
    BusyWorld world;
    Busy* b = world.busy;
    engine::Runtime& rt = world.rt;
    for (int i = 0; i < state.range(0); ++i) b->startRoutine(b->everyFrame());
    // One frame runs outside the timing, so first-frame work does not count towards the mean.
    rt.stepFrame();
    for (auto _ : state) rt.stepFrame();
    // The rate is routines times iterations over elapsed time, and kInvert turns it into seconds
    // per routine. A 200 microsecond frame with 10000 routines gives 2e-8, which is 20 ns.
    state.counters["ns_per_routine"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RoutinesResumingEveryFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

void RoutinesAndCallsWaiting(benchmark::State& state) {
    BusyWorld world;
    Busy* b = world.busy;
    engine::Runtime& rt = world.rt;
    for (int i = 0; i < state.range(0); ++i) {
        b->startRoutine(b->sleeper());
        b->invoke("Tick", 1e6f + float(i));
    }
    rt.stepFrame();
    for (auto _ : state) rt.stepFrame();
}
BENCHMARK(RoutinesAndCallsWaiting)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Delayed calls that come due all the time: 10 000 in flight, each re-armed when it runs.
void DelayedCallsFiring(benchmark::State& state) {
    BusyWorld world;
    Busy* b = world.busy;
    engine::Runtime& rt = world.rt;
    rt.stepFrame();
    // The first delays are spread over the 60 frames of one second and each call repeats after one
    // second, so about 10000 / 60 = 167 calls come due per frame.
    for (int i = 0; i < 10000; ++i) b->invokeRepeating("Tick", float(i % 60) / 60.0f, 1.0f);
    for (auto _ : state) rt.stepFrame();
    state.counters["calls_per_frame"] = benchmark::Counter(double(b->ticks) / double(state.iterations()));
}
BENCHMARK(DelayedCallsFiring)->Unit(benchmark::kMicrosecond);

void LoadThousandObjectScene(benchmark::State& state) {
    sortie::registerAllTypes();
    std::string dir = tempDir();
    std::filesystem::create_directories(dir + "/scenes");
    {
        // The stream lives in its own block, so the file is flushed and closed before the scene is
        // loaded from it.
        std::ofstream f(dir + "/scenes/Big.json");
        f << "{\"objects\":[";
        // 100 groups with 9 children each make 100 * (1 + 9) = 1000 objects, the figure reported
        // by the counter below. Change both together.
        for (int i = 0; i < 100; ++i) {
            f << (i ? "," : "") << "{\"name\":\"Group" << i << "\",\"position\":[" << i << ",0,0],\"children\":[";
            for (int k = 0; k < 9; ++k)
                f << (k ? "," : "") << "{\"name\":\"Item\",\"position\":[0," << k
                  << ",0],\"components\":[{\"type\":\"Label\",\"fields\":{\"text\":\"row " << k
                  << "\"}},{\"type\":\"Button\",\"fields\":{\"onClick\":[{\"target\":\"Group" << i
                  << "\",\"component\":\"Button\",\"method\":\"Press\"}]}}]}";
            f << "],\"components\":[{\"type\":\"Button\"}]}";
        }
        f << "]}";
    }
    engine::ContentLoader::setRoot(dir);
    engine::Log::setEchoLevel(engine::LogLevel::Error);
    engine::Runtime rt;
    rt.setBuildList({{"Big", "scenes/Big.json"}});
    for (auto _ : state) rt.loadSceneNow(0);
    state.counters["objects"] = 1000;
    std::filesystem::remove_all(dir);
}
BENCHMARK(LoadThousandObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
