// Loading a level of many soldiers: the level text of N riflemen on one wide ground is read,
// placed, built and switched on, its navmesh made, and its first frame run (every soldier's
// first-frame hook). The shipped templates and the real level loader; fromCache says whether
// the mesh came from the cache or was baked in the load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/TypeCatalog.h"
#include "camera/CameraControl.h"
#include "level/LevelLoader.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/NPCRegistry.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

fs::path scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("sortie-load-bench-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d / "content" / "levels");
        // The shipped content, with a levels folder that also holds the generated ones.
        for (auto& e : fs::directory_iterator(SORTIE_CONTENT_DIR))
            if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), d / "content" / e.path().filename());
        for (auto& e : fs::directory_iterator(fs::path(SORTIE_CONTENT_DIR) / "levels"))
            fs::create_symlink(e.path(), d / "content" / "levels" / e.path().filename());
        fs::create_directories(d / "navcache");
        return d;
    }();
    return dir;
}

// N riflemen on a square grid 2.5 m apart, the player to the south.
std::string levelOf(int n) {
    const int side = int(std::ceil(std::sqrt(double(n))));
    const float spacing = 2.5f, half = side * spacing / 2 + 10;
    std::string text = "title \"Crowd " + std::to_string(n) + "\"\nsize " + std::to_string(int(2 * half + 20)) + " " +
                       std::to_string(int(2 * half + 20)) + "\nplayer 0 " + std::to_string(int(-half - 5)) + "\n";
    for (int i = 0; i < n; ++i) {
        const float x = (i % side) * spacing - side * spacing / 2, z = (i / side) * spacing - side * spacing / 2;
        char line[96];
        std::snprintf(line, sizeof line, "npc Rifleman %.1f %.1f yaw=180 watch\n", x, z);
        text += line;
    }
    return text;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    sortie::registerAllTypes();
    Log::echoToStderr(false);
    ContentLoader::setRoot((scratch() / "content").string());
}

void LevelLoad(benchmark::State& state) {
    setUp();
    const int n = int(state.range(0));
    const std::string file = "levels/crowd" + std::to_string(n) + ".lvl";
    std::ofstream(scratch() / "content" / file) << levelOf(n);
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    auto& nav = rt.system<NavigationWorld>();
    nav.setCacheDirectory((scratch() / "navcache").string());
    // The gameplay scene's order: the levels first, then what every soldier looks for.
    GameObject& levels = rt.createObject("Levels");
    rt.createObject("NPC Manager").addComponent<kit::NPCRegistry>();
    GameObject& player = rt.createObject("Player");  // a body of its own would move the mesh's geometry
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    cam.addComponent<sortie::CameraControl>()->playerObj = Ref<GameObject>(player);
    rt.stepFrames(1);
    auto load = [&] {
        GameObject& o = rt.createObject("Level", &levels);
        o.setActive(false);
        auto* loader = o.addComponent<sortie::LevelLoader>();
        loader->level = file;
        o.setActive(true);
        rt.stepFrames(1);  // every soldier's first frame
        return std::pair<GameObject*, bool>(&o, loader->built());
    };
    {
        auto [warm, built] = load();  // the first load, with whatever it leaves in the cache
        if (!built) state.SkipWithError("the level was not built");
        rt.destroy(*warm);
        rt.stepFrames(2);
    }
    double firstFrameMs = 0;
    for (auto _ : state) {
        GameObject& o = rt.createObject("Level", &levels);
        o.setActive(false);
        o.addComponent<sortie::LevelLoader>()->level = file;
        o.setActive(true);
        const auto built = std::chrono::steady_clock::now();
        rt.stepFrames(1);
        firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
        state.PauseTiming();
        rt.destroy(o);
        rt.stepFrames(2);
        state.ResumeTiming();
    }
    state.counters["soldiers"] = n;
    state.counters["firstFrameMs"] = firstFrameMs;
    state.counters["fromCache"] = nav.lastBakeFromCache() ? 1 : 0;
}
BENCHMARK(LevelLoad)->Arg(1000)->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    return 0;
}
