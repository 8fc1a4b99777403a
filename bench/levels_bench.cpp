// Levels: loading the largest ones with their navmesh in the cache, baking the largest
// navmesh, and frames of the busiest view with and without the sun's shadows, drawn
// through SDL's offscreen GL driver (run with LP_NUM_THREADS=1 for fair figures).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/TypeCatalog.h"
#include "level/StandIns.h"
#include "level/LevelLoader.h"
#include "level/LevelView.h"
#include "platform/engine/Content.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/window/Window.h"

namespace {

using namespace engine;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    levelfix::registerTypes();  // the game's, and stand-ins for soldiers not yet in it
    Log::echoToStderr(false);
    bool real = std::filesystem::exists(std::string(SORTIE_CONTENT_DIR) + "/templates/npc/Rifleman.json");
    ContentLoader::setRoot(real ? SORTIE_CONTENT_DIR : std::string(SORTIE_TEST_DATA) + "/levelcontent");
    // Another content folder (an older release's) to hold today's figures against.
    if (const char* other = std::getenv("SORTIE_BENCH_CONTENT")) ContentLoader::setRoot(other);
}

std::string cacheDir() {
    auto d = std::filesystem::temp_directory_path() / "sortie-levels-bench";
    std::filesystem::create_directories(d);
    return d.string();
}

GameObject& levelRoot(Runtime& rt, const std::string& file) {
    GameObject& o = rt.createObject("Level");
    o.setActive(false);
    o.addComponent<sortie::LevelLoader>()->level = file;
    return o;
}

// Parse, place, build and switch on, the navmesh read from the cache.
void LevelLoadCached(benchmark::State& state, const char* file) {
    setUp();
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    auto& nav = rt.system<NavigationWorld>();
    nav.setCacheDirectory(cacheDir());
    {
        GameObject& warm = levelRoot(rt, file);  // bakes once into the cache
        warm.setActive(true);
        rt.destroy(warm);
        rt.stepFrames(1);
    }
    int objects = 0;
    bool cached = true;
    double navMs = 0;
    for (auto _ : state) {
        GameObject& o = levelRoot(rt, file);
        o.setActive(true);
        cached = cached && nav.lastBakeFromCache();
        navMs = nav.lastBakeMilliseconds();
        state.PauseTiming();
        objects = int(o.getComponentsInChildren<Transform>(true).size());
        rt.destroy(o);
        rt.stepFrames(2);  // the level gone, the mesh goes too: the next load reads the cache
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    state.counters["fromCache"] = cached ? 1 : 0;
    state.counters["navMs"] = navMs;  // of the load: the mesh read back from the cache
}
BENCHMARK_CAPTURE(LevelLoadCached, assault24, "levels/assault24.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LevelLoadCached, sniper10, "levels/sniper10.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LevelLoadCached, assault17, "levels/assault17.lvl")->Unit(benchmark::kMillisecond);

// Recast over the whole of the largest level, no cache.
void NavmeshBake(benchmark::State& state, const char* file) {
    setUp();
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    auto& nav = rt.system<NavigationWorld>();
    nav.setCacheDirectory("");
    levelRoot(rt, file).setActive(true);
    for (auto _ : state) {
        if (!nav.bake()) state.SkipWithError("nothing walkable");
    }
    state.counters["ms"] = nav.lastBakeMilliseconds();
}
BENCHMARK_CAPTURE(NavmeshBake, sniper10, "levels/sniper10.lvl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NavmeshBake, assault24, "levels/assault24.lvl")->Unit(benchmark::kMillisecond);

// A whole frame of the busiest view: the final base from its gate, every soldier in.
void BusiestView(benchmark::State& state, bool shadows) {
    setUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    rt.system<NavigationWorld>().setCacheDirectory(cacheDir());
    auto& window = rt.system<Window>();
    WindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.hidden = true;
    o.audio = false;
    o.vsync = false;
    o.frameCap = 0;
    std::string error;
    if (!window.open(rt, o, &error)) return state.SkipWithError(error.c_str());
    window.renderer().setShadows(shadows);
    levelRoot(rt, "levels/assault24.lvl").setActive(true);
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto* c = cam.addComponent<Camera>();
    c->farClip = 900;
    cam.addComponent<sortie::LevelView>()->view = 1;
    rt.stepFrames(10);
    rt.profiler().setEnabled(true);
    rt.profiler().clear();
    // The process's CPU (this thread and llvmpipe's): steadier than the wall clock on a busy machine.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) rt.stepFrame();
    getrusage(RUSAGE_SELF, &after);
    auto seconds = [](const rusage& u) {
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    state.counters["process_cpu_ms"] = 1000 * (seconds(after) - seconds(before)) / double(std::max<int64_t>(1, state.iterations()));
    // The frame as drawn, to hold one change's picture against another's.
    if (const char* shot = std::getenv("SORTIE_BENCH_SHOT")) {
        std::string error;
        std::string path = std::string(shot) + (shadows ? "-shadows.png" : "-noshadows.png");
        if (!window.renderer().screenshot(path, &error)) state.SkipWithError(error.c_str());
    }
    // Animating the soldiers and posing their skins (the renderer's share counts as animation).
    state.counters["anim_ms"] = rt.profiler().summary().meanSectionMs[size_t(ProfileSection::Animation)];
    int skinned = 0;
    for (ModelRenderer* r : rt.system<RenderWorld>().modelRenderers())
        skinned += r->model && r->model->skinned() && r->skinFrame > 0;
    state.counters["soldiers_drawn"] = skinned;
    const RenderStats& s = window.renderer().stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["shadowDrawCalls"] = s.shadowDrawCalls;
    state.counters["shadowCasters"] = s.shadowCasters;
    state.counters["triangles"] = s.triangles;
    state.counters["culled"] = s.culled;
}
// Timed by the wall clock: the drawing is done on llvmpipe's thread, not this one.
BENCHMARK_CAPTURE(BusiestView, shadows, true)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK_CAPTURE(BusiestView, noShadows, false)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
