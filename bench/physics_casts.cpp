// Casts against a level of 300 colliders: a floor and 299 crates and walls.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/engine/Runtime.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Times the physics world's ray, line and sphere queries against one fixed, seeded scene. Level
// builds the colliders and a table of 1024 origins and directions up front, so random numbers cost
// nothing inside the timed loops. The benchmarks share a single Level through level() and walk its
// table by iteration number. The last one also moves a collider before each ray, to include the
// cost of picking up the change.
constexpr uint32_t kSight = 1059841u;

struct Level {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    PhysicsWorld& world = rt.system<PhysicsWorld>();
    std::vector<Vec3> origins, directions;
    Level() {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-28, 28), size(0.5f, 4), unit(-1, 1);
        // Dealt out by i % 6, so 299 crates give the first five layers 50 each and the last one
        // 49.
        const int layers[] = {0, 10, 11, 13, 20, 5};
        GameObject& floor = rt.createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>()->setSize({60, 1, 60});
        for (int i = 0; i < 299; ++i) {
            GameObject& o = rt.createObject("Crate");
            o.setLayer(layers[i % 6]);
            Vec3 s(size(rng), size(rng), size(rng));
            o.transform().setPosition({pos(rng), s.y / 2, pos(rng)});
            o.transform().setEulerAngles({0, unit(rng) * 180, 0});
            o.addComponent<BoxCollider>()->setSize(s);
        }
        for (int i = 0; i < 1024; ++i) {
            origins.push_back({pos(rng), 1.5f, pos(rng)});
            // Scaling y by 0.1 keeps most rays close to horizontal, and normalizing makes the cast
            // length a true distance.
            directions.push_back(glm::normalize(Vec3(unit(rng), unit(rng) * 0.1f, unit(rng))));
        }
        // One step here keeps the new objects' first-frame work out of the first benchmark.
        rt.step(1.0 / 60);
    }
};

Level& level() {
    // Built on the first call and kept until exit, so a change made by one benchmark stays for
    // those after it.
    static Level l;
    return l;
}

void RaycastClosest(benchmark::State& state) {
    Level& l = level();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        // The mask wraps the index because 1024 is a power of two: 1023 is followed by 0.
        hits += l.world.raycast(l.origins[i & 1023], l.directions[i & 1023], 50, hit, QueryFilter(kSight, true));
        ++i;
    }
    state.counters["hit%"] = 100.0 * double(hits) / double(i);
    state.SetItemsProcessed(int64_t(i));
}
BENCHMARK(RaycastClosest);

void RaycastAll(benchmark::State& state) {
    Level& l = level();
    // Lives outside the loop so that its storage can be reused from cast to cast.
    std::vector<RaycastHit> hits;
    size_t i = 0;
    for (auto _ : state) {
        l.world.raycastAll(l.origins[i & 1023], l.directions[i & 1023], 50, hits);
        ++i;
    }
    state.SetItemsProcessed(int64_t(i));
}
BENCHMARK(RaycastAll);

void Linecast(benchmark::State& state) {
    Level& l = level();
    size_t i = 0;
    for (auto _ : state) {
        // Joins neighbouring origins, the last one back to the first, so each line is level at a
        // height of 1.5.
        benchmark::DoNotOptimize(l.world.linecast(l.origins[i & 1023], l.origins[(i + 1) & 1023], QueryFilter(kSight, true)));
        ++i;
    }
    state.SetItemsProcessed(int64_t(i));
}
BENCHMARK(Linecast);

void SphereCast(benchmark::State& state) {
    Level& l = level();
    size_t i = 0;
    for (auto _ : state) {
        RaycastHit hit;
        benchmark::DoNotOptimize(l.world.sphereCast(l.origins[i & 1023], 0.3f, l.directions[i & 1023], 8, hit));
        ++i;
    }
    state.SetItemsProcessed(int64_t(i));
}
BENCHMARK(SphereCast);

// A ray after one collider moved: the query re-reads moved transforms first.
void RaycastAfterAMove(benchmark::State& state) {
    Level& l = level();
    GameObject& mover = *l.rt.activeScene().roots()[5];
    Vec3 home = mover.transform().position();
    size_t i = 0;
    for (auto _ : state) {
        // Switches between home and home + 0.01, so from the second pass on the position really
        // changes. Offsets start from home and do not add up.
        mover.transform().setPosition(home + Vec3(0, 0, float(i & 1) * 0.01f));
        RaycastHit hit;
        benchmark::DoNotOptimize(l.world.raycast(l.origins[i & 1023], l.directions[i & 1023], 50, hit));
        ++i;
    }
    state.SetItemsProcessed(int64_t(i));
}
BENCHMARK(RaycastAfterAMove);

}  // namespace

BENCHMARK_MAIN();
