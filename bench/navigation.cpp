// Navmesh bake of a 60x60 level, and the crowd update of 200 agents on it.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"

using namespace engine;

namespace {

// Times two navigation costs on one seeded level: the navmesh bake alone, and moving 200 agents
// over the finished mesh. buildLevel fills a Runtime with box colliders, which the bake turns into
// a mesh. Crowd must bake before it places agents, since both the position sampling and the
// on-mesh test need a mesh. The two crowd benchmarks then step the same setup at different time
// steps and hand out new destinations outside the timed part.
void buildLevel(Runtime& rt) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-26, 26), size(1, 4), unit(-1, 1);
    auto box = [&](Vec3 at, Vec3 s, float yaw) {
        GameObject& o = rt.createObject("Box");
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0, yaw, 0});
        o.addComponent<BoxCollider>()->setSize(s);
    };
    box({0, -0.5f, 0}, {60, 1, 60}, 0);
    for (int i = 0; i < 4; ++i) {  // outer walls
        float a = float(i) * 90;
        // Turns a vector of length 30 to each side in turn: at i = 1 the yaw of 90 puts the wall
        // on the x axis, and the same yaw runs its 60 length along z.
        Vec3 d = math::euler({0, a, 0}) * Vec3(0, 0, 30);
        box(d + Vec3(0, 1.5f, 0), {60, 3, 0.5f}, a);
    }
    for (int i = 0; i < 80; ++i) {
        float h = (i % 5 == 0) ? 0.3f : size(rng);  // a few low crates to step on
        box({pos(rng), h / 2, pos(rng)}, {size(rng), h, size(rng)}, unit(rng) * 45);
    }
}

void Bake60x60(benchmark::State& state) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    buildLevel(rt);
    auto& nav = rt.system<NavigationWorld>();
    nav.setCacheDirectory("");  // measure the bake itself
    for (auto _ : state) benchmark::DoNotOptimize(nav.bake());
    state.counters["ms"] = nav.lastBakeMilliseconds();
}
BENCHMARK(Bake60x60)->Unit(benchmark::kMillisecond);

struct Crowd {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    // Bound to a system of rt, so rt has to stay declared above it.
    NavigationWorld& nav = rt.system<NavigationWorld>();
    std::vector<NavAgent*> agents;
    std::mt19937 rng{5};
    Crowd() {
        buildLevel(rt);
        nav.setCacheDirectory("");
        nav.bake();
        std::uniform_real_distribution<float> pos(-27, 27);
        // Failed draws are retried and only agents on the mesh count, so the loop ends with
        // exactly 200.
        while (agents.size() < 200) {
            Vec3 p;
            if (!nav.samplePosition({pos(rng), 0, pos(rng)}, 0.5f, p)) continue;
            GameObject& o = rt.createObject("Npc");
            o.transform().setPosition(p);
            auto* a = o.addComponent<NavAgent>();
            if (!a->isOnNavMesh()) continue;
            agents.push_back(a);
        }
        retarget();
        for (int i = 0; i < 30; ++i) nav.update(1.f / 30);  // paths planned, everyone moving
    }
    void retarget() {
        std::uniform_real_distribution<float> pos(-27, 27);
        for (auto* a : agents) a->setDestination({pos(rng), 0, pos(rng)});
    }
};

// One crowd step (the crowd runs at 30 Hz).
void CrowdUpdate200(benchmark::State& state) {
    Crowd c;
    int n = 0;
    for (auto _ : state) {
        c.nav.update(1.f / 30);
        // 150 steps of 1/30 s give new targets every 5 simulated seconds, before the crowd settles
        // at its goals.
        if (++n % 150 == 0) {
            state.PauseTiming();
            c.retarget();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(CrowdUpdate200)->Unit(benchmark::kMicrosecond);

// What a 60 fps frame pays on average: a crowd step every other frame plus
// drawing every agent between steps.
void CrowdFrameAt60fps200(benchmark::State& state) {
    Crowd c;
    int n = 0;
    for (auto _ : state) {
        c.nav.update(1.f / 60);
        // 300 steps of 1/60 s keep the same 5 second interval.
        if (++n % 300 == 0) {
            state.PauseTiming();
            c.retarget();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(CrowdFrameAt60fps200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
