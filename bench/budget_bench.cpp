// The game's own budgets on the real content: heap allocations per steady frame in the
// menu and in a mission, and what a mission frame costs without drawing. bench/run prints
// them beside their goals (with the mission benchmark's load and autoplay figures).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/TypeCatalog.h"
#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "mission/MissionBot.h"
#include "platform/engine/Content.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/ui/UISystem.h"

// Every heap allocation of the process goes through malloc (operator new included).
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
// Aligned blocks too: the mixer library takes its own that way.
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void* memalign(size_t alignment, size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, n);
}
extern "C" void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
extern "C" int posix_memalign(void** out, size_t alignment, size_t n) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return 22;  // EINVAL
    void* p = memalign(alignment, n);
    if (!p && n) return 12;  // ENOMEM
    *out = p;
    return 0;
}

namespace {

constexpr int kMenuScene = 1;

struct Game {
    std::filesystem::path dir;
    engine::Prefs prefs;
    std::unique_ptr<engine::Runtime> rt;
    bool mixing = false;
    std::vector<float> mixed = std::vector<float>(735 * 2);
    Game() {
        dir = std::filesystem::temp_directory_path() / ("sortie-budget-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::string error;
        if (!prefs.open(dir.string(), &error)) {
            std::fprintf(stderr, "budget_bench: %s\n", error.c_str());
            std::exit(1);
        }
        engine::Prefs::setActive(&prefs);
        sortie::registerAllTypes();
        engine::Settings::load();
        engine::Log::echoToStderr(false);
        engine::RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60.0;
        rt = std::make_unique<engine::Runtime>(o);
        rt->loadBuildList();
        // Sounds through the real mixer, mixed a frame's worth at a time as a device would.
        mixing = rt->system<engine::Audio>().openLoopback(44100);
        // A returning player: the privacy notice and the name are behind them.
        sortie::GlobalValue::Onetime(1);
        sortie::GlobalValue::Privacy(1);
        sortie::GlobalValue::playername("Bench");
    }
    ~Game() {
        rt.reset();
        engine::Prefs::setActive(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // One frame as a windowed run has it, less the GL calls: the UI builds its quads.
    void frame() {
        rt->stepFrame();
        rt->system<engine::UISystem>().build();
        if (mixing) rt->system<engine::Audio>().renderLoopback(mixed.data(), 735);
    }
};

struct Steady {
    double allocationsPerFrame = 0, medianMs = 0, meanMs = 0;
};

Steady steady(Game& game, int warm, int frames) {
    for (int i = 0; i < warm; ++i) game.frame();
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        game.frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    g_counting = false;
    Steady s;
    s.allocationsPerFrame = double(g_allocations) / frames;
    double sum = 0;
    for (double v : ms) sum += v;
    s.meanMs = sum / double(ms.size());
    std::sort(ms.begin(), ms.end());
    s.medianMs = ms[ms.size() / 2];
    return s;
}

// The main menu standing open.
void MenuSteadyFrame(benchmark::State& state) {
    Game game;
    game.rt->loadSceneNow(kMenuScene);
    Steady s;
    for (auto _ : state) s = steady(game, 300, 240);
    state.counters["allocs_per_frame"] = s.allocationsPerFrame;
    state.counters["median_ms"] = s.medianMs;
}
BENCHMARK(MenuSteadyFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

int countOf(const engine::GameObject& o, std::string_view type) {
    int n = 0;
    for (auto& c : o.components()) n += c->type().name == type;
    for (auto& ch : o.children()) n += countOf(*ch, type);
    return n;
}

// The biggest mission under the bot, once its soldiers are up and fighting: allocations
// and the cost of a frame without drawing, and how many soldiers there were.
void MissionSteadyFrame(benchmark::State& state) {
    Game game;
    sortie::GlobalValue::TotalGernades(3);
    sortie::GlobalValue::TotalHealth(3);
    sortie::GlobalValue::Assaultmission(23);
    sortie::MissionBot::enableAutoplay(*game.rt);
    game.rt->loadSceneNow(sortie::GamesManeger::kGameplayScene);
    if (auto* g = sortie::GamesManeger::Instance.get()) g->isAssault = true;
    Steady s;
    for (auto _ : state) s = steady(game, 1200, 540);
    state.counters["allocs_per_frame"] = s.allocationsPerFrame;
    state.counters["median_ms"] = s.medianMs;
    state.counters["mean_ms"] = s.meanMs;
    int npcs = 0;
    for (auto& root : game.rt->activeScene().roots()) npcs += countOf(*root, "AI");
    state.counters["npcs"] = npcs;
}
BENCHMARK(MissionSteadyFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
