// N soldiers patrolling an 80 x 80 m yard of crates, built from the engine's own parts:
// box and capsule colliders, navmesh paths, character movers, sight rays through the
// physics world and the closest-hostile query of the game's NPC registry (a spatial grid
// inside). One iteration runs
// the whole 600-frame scene; the figures cover frames 61..600.
//
//   patrol_bench                              every N in one process
//   patrol_bench --benchmark_filter='Patrol/200$'   one N (peak RSS is per process)
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/NPCRegistry.h"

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

using namespace engine;

namespace {

// Layers as the game has them: crates on the default layer, the floor on the
// ground layer, the player on the player layer, soldiers on the enemy layer.
constexpr int kDefaultLayer = 0, kGroundLayer = 10, kPlayerLayer = 11, kEnemyLayer = 13;
constexpr uint32_t kSightMask = layerBit(kDefaultLayer) | layerBit(kGroundLayer) | layerBit(kPlayerLayer);
constexpr float kBodyY = 0.92f, kSpeed = 1.f, kReach = 0.1f, kSightRange = 30.f;
constexpr int kFrames = 600, kWarmup = 60;

struct Layout {
    struct Box {
        Vec3 center, half;
    };
    struct Route {
        int faction;
        Vec3 points[4];
    };
    std::vector<Box> boxes;
    std::vector<Route> routes;
};

const Layout& layout() {
    static Layout l = [] {
        Layout out;
        std::ifstream in(std::string(SORTIE_BENCH_DATA) + "/patrol-layout.txt");
        if (!in) {
            std::fprintf(stderr, "patrol_bench: cannot read %s/patrol-layout.txt\n", SORTIE_BENCH_DATA);
            std::exit(1);
        }
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            s >> kind;
            if (kind == "box") {
                Layout::Box b;
                s >> b.center.x >> b.center.y >> b.center.z >> b.half.x >> b.half.y >> b.half.z;
                out.boxes.push_back(b);
            } else if (kind == "soldier") {
                int index;
                Layout::Route r;
                s >> index >> r.faction;
                for (auto& p : r.points) {
                    s >> p.x >> p.z;
                    p.y = 0;
                }
                out.routes.push_back(r);
            }
        }
        return out;
    }();
    return l;
}

struct Counters {
    long paths = 0, rays = 0, seen = 0, found = 0, skipped = 0;
};

// What every soldier shares: the world's services, the player and the grid of soldiers.
struct Yard {
    PhysicsWorld* physics = nullptr;
    NavigationWorld* nav = nullptr;
    Collider* player = nullptr;
    Vec3 playerCenter{0, kBodyY, 0};
    kit::NPCRegistry* registry = nullptr;
    Counters counts;
};

// A soldier as the registry knows it: the kit's record with a patrol for a behaviour.
class PatrolSoldier final : public kit::NPCRecord {
    ENGINE_TYPE(PatrolSoldier)
public:
    // What the registry's query may call back; the rest of a soldier's life is not on test here.
    void GoToPosition(Vec3, bool) override {}
    void RotateTowards(Vec3, float, float, bool) override {}
    void CommandNPC() override {}
    void startSpawn() override {}
    bool targetValid() const override { return TargetAIComponent.get() != nullptr; }
    void targetPlayerBody() override {}
    // Soldiers only look for each other here; the player is the sight ray's business.
    kit::PlayerStance playerStance() const override { return kit::PlayerStance::Absent; }

    Yard* yard = nullptr;
    int index = 0, waypoint = 0;
    Vec3 route[4];
    std::vector<Vec3> corners;
    size_t corner = 0;
    float stuck = 0;
    CharacterMover* mover = nullptr;

    void nextWaypoint() {
        waypoint = (waypoint + 1) % 4;
        Vec3 feet = transform().position() - Vec3(0, kBodyY, 0);
        yard->nav->calculatePath(feet, route[waypoint], &corners);
        ++yard->counts.paths;
        corner = corners.empty() ? 0 : 1;  // the first corner is where it stands
        stuck = 0;
    }

    void onFrame() override {
        Yard& y = *yard;
        const float dt = time().deltaTime;
        Vec3 pos = transform().position();
        // Walking.
        for (int tries = 0; tries < 2; ++tries) {
            while (corner < corners.size()) {
                Vec3 d = corners[corner] - pos;
                if (d.x * d.x + d.z * d.z > kReach * kReach) break;
                ++corner;
            }
            if (corner < corners.size()) break;
            nextWaypoint();
        }
        if (corner < corners.size() && dt > 0) {
            Vec3 d = corners[corner] - pos;
            d.y = 0;
            float dist = glm::length(d);
            float step = std::min(kSpeed * dt, dist);
            mover->move(d / dist * step);
            Vec3 now = transform().position();
            Vec3 moved = now - pos;
            moved.y = 0;
            if (glm::length(moved) < 0.25f * step) {
                stuck += dt;
                if (stuck >= 2) {
                    ++y.counts.skipped;
                    nextWaypoint();
                }
            } else {
                stuck = 0;
            }
            pos = now;
        }
        // Perception, every 18th frame, staggered.
        int f = int(time().frameCount) - 1;
        if ((f + index) % 18 != 0) return;
        ProfileScope ai(ProfileSection::AI);
        Vec3 toPlayer = y.playerCenter - pos;
        if (glm::dot(toPlayer, toPlayer) < kSightRange * kSightRange) {
            QueryFilter filter(kSightMask, true);
            filter.ignore = mover;
            RaycastHit hit;
            ++y.counts.rays;
            if (y.physics->linecast(pos + Vec3(0, 0.4f, 0), y.playerCenter + Vec3(0, 0.45f, 0), hit, filter) &&
                hit.collider.get() == y.player)
                ++y.counts.seen;
        }
        TargetAIComponent.reset();  // the query leaves an earlier target standing when it finds none
        y.registry->closestTarget(gameObject(), *this, pos, kSightRange, factionNum);
        if (TargetAIComponent) ++y.counts.found;
    }
};

struct Figures {
    double median = 0, mean = 0, p99 = 0, bakeMs = 0, cpu = 0;
    long allocations = 0;
    Counters counts;
    FrameProfiler::Summary profile;  // of extra frames run with the profiler on
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Figures runPatrol(int n) {
    const Layout& l = layout();
    Runtime rt({.fixedFrameTime = 1.0 / 60, .seed = 1});
    Yard yard;
    yard.physics = &rt.system<PhysicsWorld>();
    yard.nav = &rt.system<NavigationWorld>();
    NavMeshSettings s;
    s.cellSize = 0.2f;
    s.cellHeight = 0.1f;
    s.agentRadius = 0.4f;
    s.agentHeight = 1.8f;
    s.agentClimb = 0.3f;
    s.maxSlope = 45;
    yard.nav->setSettings(s);
    yard.nav->setCacheDirectory("");

    GameObject& floor = rt.createObject("Floor");
    floor.setLayer(kGroundLayer);
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->setSize({80, 1, 80});
    for (auto& b : l.boxes) {
        GameObject& o = rt.createObject("Crate");
        o.transform().setPosition(b.center);
        o.addComponent<BoxCollider>()->setSize(b.half * 2.f);
    }
    GameObject& player = rt.createObject("Player");
    player.setLayer(kPlayerLayer);
    player.transform().setPosition(yard.playerCenter);
    auto* body = player.addComponent<CapsuleCollider>();
    body->setRadius(0.3f);
    body->setHeight(1.8f);
    yard.player = body;
    yard.nav->bake();
    GameObject& manager = rt.createObject(kit::NPCRegistry::kObjectName);
    yard.registry = manager.addComponent<kit::NPCRegistry>();

    Figures fig;
    fig.bakeMs = yard.nav->lastBakeMilliseconds();
    for (int i = 0; i < n; ++i) {
        const auto& r = l.routes[size_t(i) % l.routes.size()];
        GameObject& o = rt.createObject("Soldier");
        o.setLayer(kEnemyLayer);
        Vec3 spawn = r.points[0] + Vec3(0, kBodyY, 0);
        o.transform().setPosition(spawn);
        auto* mover = o.addComponent<CharacterMover>();
        mover->setRadius(0.3f);
        mover->setHeight(1.8f);
        auto* soldier = o.addComponent<PatrolSoldier>();
        soldier->yard = &yard;
        soldier->index = i;
        soldier->factionNum = r.faction;
        soldier->myTransform = Ref<Transform>(o.transform());
        soldier->RegistryComponent = Ref<kit::NPCRegistry>(*yard.registry);
        soldier->mover = mover;
        for (int k = 0; k < 4; ++k) soldier->route[k] = r.points[k];
        soldier->waypoint = 0;
        soldier->corners.reserve(64);
        yard.registry->Register(*soldier);
    }

    std::vector<double> ms;
    ms.reserve(kFrames);
    double cpu0 = 0;
    for (int f = 1; f <= kFrames; ++f) {
        if (f == kWarmup + 1) {
            cpu0 = processCpuSeconds();
            g_allocations = 0;
            g_counting = true;
        }
        auto t0 = std::chrono::steady_clock::now();
        rt.step(1.0 / 60);
        auto t1 = std::chrono::steady_clock::now();
        if (f > kWarmup) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    g_counting = false;
    fig.cpu = processCpuSeconds() - cpu0;
    fig.counts = yard.counts;
    // The same split a player sees on F2, from frames after the measured ones.
    rt.profiler().setEnabled(true);
    rt.stepFrames(120);
    fig.profile = rt.profiler().summary();
    fig.allocations = g_allocations;
    double sum = 0;
    for (double v : ms) sum += v;
    fig.mean = sum / double(ms.size());
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    size_t mid = sorted.size() / 2;
    fig.median = sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
    fig.p99 = sorted[std::min(sorted.size() - 1, size_t(double(sorted.size()) * 0.99))];
    return fig;
}

long peakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void Patrol(benchmark::State& state) {
    int n = int(state.range(0));
    Figures fig;
    for (auto _ : state) {
        fig = runPatrol(n);
        state.SetIterationTime(fig.median / 1000.0);
    }
    state.counters["median_ms"] = fig.median;
    state.counters["mean_ms"] = fig.mean;
    state.counters["p99_ms"] = fig.p99;
    state.counters["cpu_s"] = fig.cpu;
    state.counters["rss_MiB"] = double(peakRssKiB()) / 1024.0;
    state.counters["allocs_per_frame"] = double(fig.allocations) / double(kFrames - kWarmup);
    state.counters["paths"] = double(fig.counts.paths);
    state.counters["rays"] = double(fig.counts.rays);
    state.counters["seen"] = double(fig.counts.seen);
    state.counters["found"] = double(fig.counts.found);
    state.counters["skips"] = double(fig.counts.skipped);
    state.counters["bake_ms"] = fig.bakeMs;
    // Shares of the frame by subsystem (percent), and the frame with the profiler on.
    const auto& p = fig.profile;
    for (ProfileSection s : {ProfileSection::AI, ProfileSection::Crowd, ProfileSection::Physics, ProfileSection::Other}) {
        float ms = p.meanSectionMs[size_t(s)];
        state.counters[std::string(profileSectionName(s)) + "_pct"] = p.meanWorkMs > 0 ? 100.0 * ms / p.meanWorkMs : 0;
    }
    state.counters["profiled_median_ms"] = p.medianMs;
}
BENCHMARK(Patrol)->Arg(0)->Arg(10)->Arg(50)->Arg(200)->Arg(500)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
