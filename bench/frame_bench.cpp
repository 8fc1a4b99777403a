// What the frame pays besides the crowd: soldiers' hit boxes brought along after they walk
// (the physics re-reads only what moved), and a HUD nobody reads in a headless frame.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "CrateYard.h"
#include "app/TypeCatalog.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Rect.h"

using namespace engine;

namespace {

// A level of 300 static boxes and `soldiers` soldiers of three hit boxes each, a third of
// them walking; every frame the walkers step on and one sight line is cast.
void ColliderSync(benchmark::State& state) {
    const int soldiers = int(state.range(0));
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    PhysicsWorld& world = rt.system<PhysicsWorld>();
    std::mt19937 rng(11);
    bench::crateYard(rt, rng, false);
    std::uniform_real_distribution<float> pos(-28, 28), unit(-1, 1);
    std::vector<Transform*> walkers;
    std::vector<Vec3> headings;
    for (int i = 0; i < soldiers; ++i) {
        GameObject& root = rt.createObject("Soldier");
        root.setLayer(13);
        root.transform().setPosition({pos(rng), 0, pos(rng)});
        GameObject& head = rt.createObject("Head", &root);
        head.transform().setLocalPosition({0, 1.65f, 0});
        head.addComponent<SphereCollider>()->setRadius(0.15f);
        GameObject& torso = rt.createObject("Torso", &root);
        torso.transform().setLocalPosition({0, 1.2f, 0});
        torso.addComponent<BoxCollider>()->setSize({0.5f, 0.6f, 0.3f});
        GameObject& legs = rt.createObject("Legs", &root);
        legs.transform().setLocalPosition({0, 0.45f, 0});
        legs.addComponent<BoxCollider>()->setSize({0.4f, 0.9f, 0.3f});
        if (i % 3 == 0) {
            walkers.push_back(&root.transform());
            headings.push_back(glm::normalize(Vec3(unit(rng), 0, unit(rng))) * (3.5f / 60));
        }
    }
    rt.step(1.0 / 60);
    size_t frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < walkers.size(); ++i) {
            // Back and forth along a line, a second each way.
            const float way = (frame / 60) % 2 ? -1.f : 1.f;
            walkers[i]->setPosition(walkers[i]->position() + headings[i] * way);
        }
        benchmark::DoNotOptimize(world.raycast({0, 1.6f, -29}, {0, 0, 1}, 60));
        ++frame;
    }
    state.counters["movedColliders"] = double(3 * walkers.size());
    state.SetItemsProcessed(int64_t(frame));
}
BENCHMARK(ColliderSync)->Arg(33)->Arg(100);

// A HUD of 300 rects and pictures stepped headless: nobody draws or taps it.
void UnreadHudFrame(benchmark::State& state) {
    sortie::registerAllTypes();
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    GameObject& canvas = rt.createObject("Canvas");
    canvas.addComponent<Rect>();
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 300; ++i) {
        GameObject& o = rt.createObject("Bar", &canvas);
        Rect* r = o.addComponent<Rect>();
        r->size = {float(20 + i % 50), 10};
        r->position = {float(i % 40) * 30, float(i / 40) * 20};
        o.addComponent<Image>();
    }
    rt.stepFrames(2);
    for (auto _ : state) rt.step(1.0 / 60);
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(UnreadHudFrame);

}  // namespace

BENCHMARK_MAIN();
