#include "platform/engine/nav/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#endif

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/RigidBody.h"

namespace engine {

namespace {

constexpr unsigned short kWalkFlag = 1;
constexpr uint32_t kCacheVersion = 1;
constexpr char kCacheMagic[8] = {'S', 'R', 'T', 'N', 'A', 'V', 'M', '1'};

struct CacheHeader {
    char magic[8];
    uint32_t version;
    uint32_t size;
    uint64_t hash;
    uint64_t checksum;
};

// A point on the edge two polygons share is over neither by Detour's test, yet it is
// on the mesh: the nearest point is right under it.
bool onEdge(Vec3 p, const float* nearest) { return std::hypot(p.x - nearest[0], p.z - nearest[2]) < 0.01f; }

uint64_t fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

struct RecastData {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastData() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// Recast's messages go to our log.
class BuildContext : public rcContext {
public:
    BuildContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        if (category == RC_LOG_ERROR) Log::error(std::string("Navmesh bake: ") + msg);
        else if (category == RC_LOG_WARNING) Log::warning(std::string("Navmesh bake: ") + msg);
    }
};

}  // namespace

namespace {

// The processors this process may run on (a container or an affinity mask may allow fewer
// than the machine has): a worker that spins would only take turns with the main thread.
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

// An agent held still steers nowhere, so avoidance could only choose standing still: it
// is not searched for (the search is most of a step's cost).
void holdStill(dtCrowdAgentParams& p) {
    p.maxSpeed = 0;
    p.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
}

// What an agent's state reads while the crowd steps on the worker: its state as of the
// last step taken in (and the commands given since).
struct AgentView {
    float vel[3], dvel[3], npos[3];
    unsigned char targetState = DT_CROWDAGENT_TARGET_NONE;
    bool partial = false;
    float remaining = 0;
};

// A command given while the crowd steps elsewhere, carried out when the step is taken in.
struct Command {
    enum Kind : unsigned char { Target, Reset, Params } kind;
    int index;
    dtPolyRef ref;
    float pos[3];
};

// An agent's braking: its inputs as they were when its step began, and what the step found.
struct Brake {
    bool on = false;  // has a destination and a stopping distance
    bool arrived = false, stopped = false;
    float stopping = 0, acceleration = 0, speed = 0;
    dtCrowdAgentParams params{};
    signed char arrivedOut = -1;  // -1 unchanged, else the new arrived flag
};

}  // namespace

struct NavigationWorld::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    const Scene* bakedFor = nullptr;
    bool baked = false;  // tried for bakedFor (even if nothing was walkable)
    float accumulator = 0;
    std::vector<Ref<NavAgent>> agents;
    std::vector<NavAgent*> byIndex;  // crowd index -> agent
    int used = 0;                    // no agent at this index or past it
    float extents[3] = {0.5f, 2, 0.5f};

    // A crowd step is started at one frame and taken in at the next (or when something
    // needs the crowd itself), on a worker thread when the machine has a core to spare.
    // The game sees the same thing either way: between the two, agents read the state
    // of the step before and commands wait for the step's end.
    bool inFlight = false;
    float flightTick = 0;
    int flightCount = 0;  // agent slots the step looks at
    std::vector<AgentView> views;
    std::vector<Command> commands;
    std::vector<Brake> brakes;
    bool threaded = false;
    std::thread worker;
    std::atomic<int> job{0};  // 0 none, 1 a step to take, 2 quit, 3 the worker takes it
    std::chrono::steady_clock::time_point postedAt{};
    std::atomic<bool> done{true};

    Impl() {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() {
        if (worker.joinable()) {
            finish();
            job.store(2, std::memory_order_release);
            job.notify_one();
            worker.join();
        }
        clear();
    }

    // The step itself and the braking after it: touches the crowd and nothing of the game's.
    int64_t stepNs = 0;  // the last step's length, for the frame profiler

    void step() {
        const auto start = std::chrono::steady_clock::now();
        crowd->update(flightTick, nullptr);
        for (int i = 0; i < flightCount; ++i) {
            Brake& b = brakes[size_t(i)];
            b.arrivedOut = -1;
            if (!b.on) continue;
            const dtCrowdAgent* ag = crowd->getAgent(i);
            if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
            // Brake so as to come to rest at the stopping distance, not past it.
            float left = remainingOf(*ag) - b.stopping;
            bool arrived = b.arrived ? left < 0.25f : left <= 0.01f;
            if (arrived != b.arrived) {
                b.arrivedOut = arrived ? 1 : 0;
                dtCrowdAgentParams p = b.params;
                if (arrived) holdStill(p);
                crowd->updateAgentParameters(i, &p);
            }
            if (!arrived && !b.stopped) {
                float cap = std::sqrt(2 * std::max(b.acceleration, 0.1f) * std::max(left, 0.f));
                float want = std::min(b.speed, std::max(cap, 0.2f));
                if (std::abs(want - ag->params.maxSpeed) > 0.01f) {
                    dtCrowdAgentParams p = ag->params;
                    p.maxSpeed = want;
                    crowd->updateAgentParameters(i, &p);
                }
            }
        }
        stepNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    }

    void run() {
        using Clock = std::chrono::steady_clock;
        bool eager = false;
        Clock::time_point lastPost{};
        for (;;) {
            // Played faster than real time the next step comes within microseconds, sooner
            // than a sleeping thread wakes: then it waits awake. At real time it sleeps.
            if (eager) {
                const Clock::time_point until = Clock::now() + std::chrono::microseconds(500);
                for (int spin = 1; job.load(std::memory_order_acquire) == 0; ++spin) {
                    pause();
                    if (spin % 64 == 0 && Clock::now() > until) break;
                }
            }
            job.wait(0, std::memory_order_acquire);
            int posted = 1;
            if (!job.compare_exchange_strong(posted, 3, std::memory_order_acq_rel)) {
                if (posted == 2) return;
                eager = true;  // woke too late: the main thread took the step itself
                continue;
            }
            // Steps coming fast, or this one waited for us to wake: wait awake next time.
            const Clock::time_point now = Clock::now();
            eager = postedAt - lastPost < std::chrono::milliseconds(1) || now - postedAt > std::chrono::microseconds(200);
            lastPost = postedAt;
            step();
            job.store(0, std::memory_order_relaxed);
            done.store(true, std::memory_order_release);
            done.notify_one();
        }
    }

    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void launch() {
        if (!threaded) {
            step();
            return;
        }
        if (!worker.joinable()) worker = std::thread([this] { run(); });
        done.store(false, std::memory_order_relaxed);
        postedAt = std::chrono::steady_clock::now();
        job.store(1, std::memory_order_release);
        job.notify_one();
    }

    // Waits for the worker's step (if one runs); the crowd is the caller's afterwards. A
    // step the worker has not picked up yet (it is still waking) is taken here instead.
    void finish() {
        if (done.load(std::memory_order_acquire)) return;
        int posted = 1;
        if (job.compare_exchange_strong(posted, 0, std::memory_order_acq_rel)) {
            step();
            done.store(true, std::memory_order_relaxed);
            return;
        }
        for (int spin = 0; spin < 100000 && !done.load(std::memory_order_acquire); ++spin) pause();
        done.wait(false, std::memory_order_acquire);
    }

    void clear() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        std::fill(byIndex.begin(), byIndex.end(), nullptr);
        used = 0;
    }
    NavAgent* agentAt(int idx) const { return idx >= 0 && idx < int(byIndex.size()) ? byIndex[idx] : nullptr; }
    static float remainingOf(const dtCrowdAgent& ag);
    static void see(const dtCrowdAgent& ag, AgentView& v) {
        dtVcopy(v.vel, ag.vel);
        dtVcopy(v.dvel, ag.dvel);
        dtVcopy(v.npos, ag.npos);
        v.targetState = ag.targetState;
        v.partial = ag.partial || ag.corridor.getLastPoly() != ag.targetRef;
        v.remaining = ag.targetState == DT_CROWDAGENT_TARGET_VALID ? remainingOf(ag) : 0;
    }
};

NavigationWorld::NavigationWorld() : impl_(std::make_unique<Impl>()) {
    // Next to the progress store (so --data-dir moves it too); none for a memory-only store.
    const std::string& dir = Prefs::active().dataDir();
    cacheDir_ = dir.empty() ? memoryStoreCache() : cacheFolderIn(dir);
}

std::string& NavigationWorld::memoryStoreCache() {
    static std::string dir;
    return dir;
}
void NavigationWorld::setCacheForMemoryStores(std::string dir) { memoryStoreCache() = std::move(dir); }

std::string NavigationWorld::cacheFolderIn(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "navmesh").string();
}

NavigationWorld::~NavigationWorld() {
    impl_->finish();  // the step is dropped: nobody is left to take it in
    for (auto& a : impl_->agents)
        if (a) a->crowdIndex_ = -1;
}

void NavigationWorld::setSettings(const NavMeshSettings& s) { settings_ = s; }
void NavigationWorld::setCacheDirectory(std::string dir) { cacheDir_ = std::move(dir); }
bool NavigationWorld::hasNavMesh() const { return impl_->mesh != nullptr; }

std::string NavigationWorld::cacheFile() const {
    if (cacheDir_.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "level-%016llx.nav", static_cast<unsigned long long>(hash_));
    return (std::filesystem::path(cacheDir_) / name).string();
}

// ---------------------------------------------------------------------------
// Bake

namespace {

struct LevelGeometry {
    ColliderGeometry geo;
    std::vector<float> verts;
};

void gather(const GameObject& o, ColliderGeometry& out) {
    if (!o.activeInHierarchy()) return;
    // What moves carries its children along (a soldier's hit boxes): none of it is level.
    if (o.getComponent<RigidBody>() || o.getComponent<NavAgent>()) return;
    for (auto& c : o.components()) {
        auto* col = dynamic_cast<Collider*>(c.get());
        if (!col || !col->isActiveAndEnabled() || col->isTrigger() || !col->affectsNavigation()) continue;
        if (dynamic_cast<CharacterMover*>(col)) continue;
        col->appendGeometry(out);
    }
    for (auto& ch : o.children()) gather(*ch, out);
}

uint64_t hashGeometry(const ColliderGeometry& g, const NavMeshSettings& s) {
    uint64_t h = fnv(&kCacheVersion, sizeof kCacheVersion);
    float settings[] = {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope, s.cellSize, s.cellHeight, s.minRegionArea};
    h = fnv(settings, sizeof settings, h);
    h = fnv(g.vertices.data(), g.vertices.size() * sizeof(Vec3), h);
    h = fnv(g.triangles.data(), g.triangles.size() * sizeof(int), h);
    for (auto& solid : g.solids) {
        h = fnv(solid.footprint.data(), solid.footprint.size() * sizeof(Vec2), h);
        h = fnv(&solid.minY, sizeof(float), h);
        h = fnv(&solid.maxY, sizeof(float), h);
    }
    return h;
}

// Runs Recast over the level; the Detour tile data, or null when nothing is walkable.
unsigned char* buildTile(const ColliderGeometry& g, const NavMeshSettings& s, int& size) {
    size = 0;
    if (g.triangles.empty()) return nullptr;
    BuildContext ctx;
    const float* verts = &g.vertices[0].x;
    int nv = int(g.vertices.size()), nt = int(g.triangles.size() / 3);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = int(20 / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    // Measured before Recast turns it into whole cells: a level wider than an int of cells
    // would overflow that conversion.
    const float cellsX = (cfg.bmax[0] - cfg.bmin[0]) / cfg.cs, cellsZ = (cfg.bmax[2] - cfg.bmin[2]) / cfg.cs;
    if (!(cellsX <= 8192 && cellsZ <= 8192)) {
        char size[64];
        std::snprintf(size, sizeof size, "%.0f x %.0f m", cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
        Log::error(std::string("Navmesh bake: the level is ") + size + ", over the " +
                   std::to_string(int(8192 * cfg.cs)) + " m one tile holds");
        return nullptr;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0 || cfg.width > 8192 || cfg.height > 8192) {
        Log::error("Navmesh bake: the level is " + std::to_string(cfg.width) + "x" + std::to_string(cfg.height) +
                   " cells, outside what one tile holds");
        return nullptr;
    }

    // Faces at the very bottom of the level (the underside of the ground) bound
    // nothing an agent could stand in, and the ground's underside costs as much
    // to rasterise as its top: leave them out.
    std::vector<int> tris;
    tris.reserve(g.triangles.size());
    for (size_t i = 0; i + 2 < g.triangles.size(); i += 3) {
        const Vec3 &a = g.vertices[size_t(g.triangles[i])], &b = g.vertices[size_t(g.triangles[i + 1])],
                   &c = g.vertices[size_t(g.triangles[i + 2])];
        bool lowest = std::max(a.y, std::max(b.y, c.y)) <= cfg.bmin[1] + 1e-4f;
        if (lowest && glm::cross(b - a, c - a).y < 0) continue;
        tris.insert(tris.end(), {g.triangles[i], g.triangles[i + 1], g.triangles[i + 2]});
    }
    nt = int(tris.size() / 3);

    RecastData d;
    d.hf = rcAllocHeightfield();
    if (!d.hf || !rcCreateHeightfield(&ctx, *d.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return nullptr;
    std::vector<unsigned char> areas(nt, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *d.hf, cfg.walkableClimb))
        return nullptr;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *d.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *d.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *d.hf);
    d.chf = rcAllocCompactHeightfield();
    if (!d.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *d.hf, *d.chf)) return nullptr;
    // Solids are rasterised as shells: the floor inside one would count as walkable.
    // Mark it out before erosion so agents keep their radius from it too.
    std::vector<float> poly;
    for (auto& solid : g.solids) {
        poly.clear();
        for (Vec2 p : solid.footprint) poly.insert(poly.end(), {p.x, 0, p.y});
        float hmin = solid.minY - s.agentClimb;
        float hmax = solid.maxY - 2 * cfg.ch;  // the top stays, to stand on
        if (hmax <= hmin) continue;
        rcMarkConvexPolyArea(&ctx, poly.data(), int(solid.footprint.size()), hmin, hmax, RC_NULL_AREA, *d.chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *d.chf)) return nullptr;
    if (!rcBuildDistanceField(&ctx, *d.chf)) return nullptr;
    if (!rcBuildRegions(&ctx, *d.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return nullptr;
    d.cset = rcAllocContourSet();
    if (!d.cset || !rcBuildContours(&ctx, *d.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *d.cset)) return nullptr;
    d.pmesh = rcAllocPolyMesh();
    if (!d.pmesh || !rcBuildPolyMesh(&ctx, *d.cset, cfg.maxVertsPerPoly, *d.pmesh)) return nullptr;
    d.dmesh = rcAllocPolyMeshDetail();
    if (!d.dmesh || !rcBuildPolyMeshDetail(&ctx, *d.pmesh, *d.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *d.dmesh))
        return nullptr;
    if (d.pmesh->npolys == 0) return nullptr;
    for (int i = 0; i < d.pmesh->npolys; ++i)
        d.pmesh->flags[i] = d.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = d.pmesh->verts;
    p.vertCount = d.pmesh->nverts;
    p.polys = d.pmesh->polys;
    p.polyAreas = d.pmesh->areas;
    p.polyFlags = d.pmesh->flags;
    p.polyCount = d.pmesh->npolys;
    p.nvp = d.pmesh->nvp;
    p.detailMeshes = d.dmesh->meshes;
    p.detailVerts = d.dmesh->verts;
    p.detailVertsCount = d.dmesh->nverts;
    p.detailTris = d.dmesh->tris;
    p.detailTriCount = d.dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, d.pmesh->bmin);
    rcVcopy(p.bmax, d.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        Log::error("Navmesh bake: Detour refused the polygon mesh");
        return nullptr;
    }
    return data;
}

// The cached tile for this hash, or null (with the reason) when absent or damaged.
unsigned char* readCache(const std::string& file, uint64_t hash, int& size, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;  // never baked: no problem to report
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
        problem = "too short";
        return nullptr;
    }
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.version != kCacheVersion) {
        problem = "not a navmesh cache of this version";
        return nullptr;
    }
    if (h.hash != hash) {
        problem = "made for other geometry";
        return nullptr;
    }
    if (h.size == 0 || h.size > (64u << 20)) {
        problem = "size out of range";
        return nullptr;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(h.size, DT_ALLOC_PERM));
    if (!data) return nullptr;
    if (!in.read(reinterpret_cast<char*>(data), h.size) || fnv(data, h.size) != h.checksum) {
        dtFree(data);
        problem = "truncated or corrupted";
        return nullptr;
    }
    size = int(h.size);
    return data;
}

// A cache write killed half way leaves its temporary file behind. The first bake of a run
// takes away those whose writer is gone, or that are far too old to be a write under way
// (a process id long since used again).
void sweepStaleWrites(const std::string& dir) {
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!swept.insert(dir).second) return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t dot = name.rfind(".nav.");
        if (dot == std::string::npos || name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const long pid = std::strtol(name.c_str() + dot + 5, nullptr, 10);
        const bool writerGone = pid > 0 && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        const auto mtime = fs::last_write_time(it->path(), fec);
        const bool old = !fec && now - mtime > std::chrono::minutes(10);
        if (writerGone || old) fs::remove(it->path(), fec);
    }
}

void writeCache(const std::string& file, uint64_t hash, const unsigned char* data, int size) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // A name of this writer's own: games sharing the folder (a balance run's processes)
    // never write into one file, and the rename puts whole files only, never half of one.
    static std::atomic<unsigned> serial{0};
    const std::string tmp = file + "." + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        CacheHeader h{};
        std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
        h.version = kCacheVersion;
        h.size = uint32_t(size);
        h.hash = hash;
        h.checksum = fnv(data, size_t(size));
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data), size);
        out.close();
        if (!out) {
            Log::warning("Navmesh cache: could not write " + tmp);
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        Log::warning("Navmesh cache: could not write " + file + ": " + ec.message());
        std::filesystem::remove(tmp, ec);
    }
}

}  // namespace

bool NavigationWorld::bake() {
    takeInStep();
    Impl& m = *impl_;
    auto start = std::chrono::steady_clock::now();
    // Agents come off the old mesh first; they are placed again below.
    for (auto& a : m.agents)
        if (a && a->crowdIndex_ >= 0) {
            a->crowdIndex_ = -1;
            a->pending_ = true;
        }
    m.clear();
    fromCache_ = false;

    Runtime* rt = runtime_ ? runtime_ : (Runtime::hasCurrent() ? &Runtime::current() : nullptr);
    ColliderGeometry geo;
    if (rt)
        for (auto& root : rt->activeScene().roots()) gather(*root, geo);
    m.bakedFor = rt ? &rt->activeScene() : nullptr;
    m.baked = true;
    dirty_ = false;
    hash_ = hashGeometry(geo, settings_);

    int size = 0;
    unsigned char* data = nullptr;
    std::string file = cacheFile();
    if (!file.empty()) sweepStaleWrites(cacheDir_);
    if (!file.empty() && !geo.triangles.empty()) {
        std::string problem;
        data = readCache(file, hash_, size, problem);
        if (data) {
            m.mesh = dtAllocNavMesh();
            if (!m.mesh || dtStatusFailed(m.mesh->init(data, size, DT_TILE_FREE_DATA))) {
                if (!m.mesh) dtFree(data);
                dtFreeNavMesh(m.mesh);  // frees data it took
                m.mesh = nullptr;
                data = nullptr;
                problem = "rejected by Detour";
            } else {
                fromCache_ = true;
            }
        }
        if (!problem.empty()) Log::error("Navmesh cache " + file + " is damaged (" + problem + "); baking again");
    }
    if (!m.mesh) {
        data = buildTile(geo, settings_, size);
        if (data) {
            if (!file.empty()) writeCache(file, hash_, data, size);
            m.mesh = dtAllocNavMesh();
            if (!m.mesh || dtStatusFailed(m.mesh->init(data, size, DT_TILE_FREE_DATA))) {
                if (!m.mesh) dtFree(data);
                dtFreeNavMesh(m.mesh);
                m.mesh = nullptr;
                Log::error("Navmesh bake: Detour could not load the baked mesh");
            }
        }
    }
    if (m.mesh) {
        m.query = dtAllocNavMeshQuery();
        m.crowd = dtAllocCrowd();
        if (!m.query || dtStatusFailed(m.query->init(m.mesh, 16384)) || !m.crowd ||
            !m.crowd->init(settings_.maxAgents, std::max(2.f, settings_.agentRadius * 4), m.mesh)) {
            Log::error("Navmesh: could not set up queries or the crowd");
            m.clear();
        } else {
            m.byIndex.assign(size_t(settings_.maxAgents), nullptr);
            // Laid out once: a step never allocates, nor do commands given during one.
            m.views.resize(size_t(settings_.maxAgents));
            m.brakes.resize(size_t(settings_.maxAgents));
            m.commands.reserve(size_t(settings_.maxAgents) * 4);
            m.threaded = settings_.crowdThread && usableCores() > 1;
            // Avoidance presets by quality, as the crowd sample tunes them.
            for (int q = 0; q < 4; ++q) {
                dtObstacleAvoidanceParams p = *m.crowd->getObstacleAvoidanceParams(0);
                p.velBias = 0.5f;
                p.adaptiveDivs = uint8_t(q < 2 ? 5 : 7);
                p.adaptiveRings = uint8_t(q < 2 ? 2 : (q == 2 ? 2 : 3));
                p.adaptiveDepth = uint8_t(q == 0 ? 1 : (q == 1 ? 1 : (q == 2 ? 2 : 3)));
                m.crowd->setObstacleAvoidanceParams(q, &p);
            }
            m.extents[0] = m.extents[2] = settings_.agentRadius;
            m.extents[1] = settings_.agentHeight;
        }
    }
    bakeMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (m.mesh)
        Log::info(std::string("Navmesh ") + (fromCache_ ? "loaded from cache" : "baked") + " in " +
                  std::to_string(int(bakeMs_ + 0.5)) + " ms");
    else if (!geo.triangles.empty())
        Log::warning("Navmesh: nothing walkable in this scene");
    for (auto& a : m.agents)
        if (a && a->pending_ && a->isActiveAndEnabled()) placeAgent(*a, a->transform().position());
    return m.mesh != nullptr;
}

bool NavigationWorld::refresh() {
    if (!dirty_) return hasNavMesh();
    Runtime* rt = runtime_ ? runtime_ : (Runtime::hasCurrent() ? &Runtime::current() : nullptr);
    ColliderGeometry geo;
    if (rt)
        for (auto& root : rt->activeScene().roots()) gather(*root, geo);
    if (impl_->baked && rt && impl_->bakedFor == &rt->activeScene() && hashGeometry(geo, settings_) == hash_) {
        // Same level as before (a wall toggled and back): keep the mesh, seat the waiting.
        dirty_ = false;
        for (auto& a : impl_->agents)
            if (a && a->pending_ && a->isActiveAndEnabled()) placeAgent(*a, a->transform().position());
        return hasNavMesh();
    }
    return bake();
}

// ---------------------------------------------------------------------------
// Queries

bool NavigationWorld::samplePosition(Vec3 point, float maxDistance, Vec3& onMesh) const {
    ProfileScope scope(ProfileSection::Crowd);
    if (!impl_->query) return false;
    float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest);
    if (!ref) return false;
    Vec3 p(nearest[0], nearest[1], nearest[2]);
    if (glm::length(p - point) > maxDistance) return false;
    onMesh = p;
    return true;
}

bool NavigationWorld::isOnNavMesh(Vec3 point, float height) const {
    if (!impl_->query) return false;
    float ext[3] = {0.05f, std::max(height, 0.1f), 0.05f};
    dtPolyRef ref = 0;
    float nearest[3];
    bool over = false;
    impl_->query->findNearestPoly(&point.x, ext, &impl_->filter, &ref, nearest, &over);
    return ref != 0 && (over || onEdge(point, nearest));
}

NavPathStatus NavigationWorld::calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) const {
    ProfileScope scope(ProfileSection::Crowd);
    Impl& m = *impl_;
    if (corners) corners->clear();
    if (!m.query) return NavPathStatus::Invalid;
    float ext[3] = {2, 4, 2};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    m.query->findNearestPoly(&from.x, ext, &m.filter, &a, pa);
    m.query->findNearestPoly(&to.x, ext, &m.filter, &b, pb);
    if (!a || !b) return NavPathStatus::Invalid;
    constexpr int kMax = 2048;  // long enough to cross the widest sniper field
    dtPolyRef path[kMax];
    int n = 0;
    dtStatus st = m.query->findPath(a, b, pa, pb, &m.filter, path, &n, kMax);
    if (dtStatusFailed(st) || n == 0) return NavPathStatus::Invalid;
    bool partial = path[n - 1] != b || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (corners) {
        float end[3];
        rcVcopy(end, pb);
        if (partial) m.query->closestPointOnPoly(path[n - 1], pb, end, nullptr);
        float straight[kMax * 3];
        int ns = 0;
        m.query->findStraightPath(pa, end, path, n, straight, nullptr, nullptr, &ns, kMax);
        for (int i = 0; i < ns; ++i) corners->emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    }
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// ---------------------------------------------------------------------------
// Agents

void NavigationWorld::addAgent(NavAgent& a) {
    Impl& m = *impl_;
    if (!a.listed_) {
        a.listed_ = true;
        m.agents.push_back(Ref<NavAgent>(a));
    }
    Runtime& rt = a.runtime();
    runtime_ = &rt;
    if (m.mesh && m.bakedFor == &rt.activeScene() && !dirty_) {
        placeAgent(a, a.transform().position());
    } else {
        // No mesh for this scene yet: placed when it is baked (at load or the next frame).
        a.pending_ = true;
    }
}

void NavigationWorld::removeAgent(NavAgent& a) {
    takeInStep();
    Impl& m = *impl_;
    if (a.crowdIndex_ >= 0 && m.crowd) {
        m.crowd->removeAgent(a.crowdIndex_);
        m.byIndex[a.crowdIndex_] = nullptr;
    }
    a.crowdIndex_ = -1;
    a.pending_ = false;
    if (!a.isActiveAndEnabled() || a.isBeingDestroyed()) {
        a.listed_ = false;
        std::erase_if(m.agents, [&](const Ref<NavAgent>& r) { return !r || r.get() == &a; });
    }
}

namespace {
dtCrowdAgentParams paramsOf(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius(), 0.05f);
    p.height = std::max(a.height(), 0.1f);
    p.maxAcceleration = std::max(a.acceleration(), 0.f);
    p.maxSpeed = std::max(a.speed(), 0.f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (a.avoidance() != AvoidanceQuality::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = uint8_t(std::max(int(a.avoidance()) - 1, 0));
    p.queryFilterType = 0;
    if (a.isStopped()) holdStill(p);
    return p;
}
}  // namespace

bool NavigationWorld::placeAgent(NavAgent& a, Vec3 at) {
    takeInStep();
    Impl& m = *impl_;
    if (a.crowdIndex_ >= 0 && m.crowd) {
        m.crowd->removeAgent(a.crowdIndex_);
        m.byIndex[a.crowdIndex_] = nullptr;
        a.crowdIndex_ = -1;
    }
    a.pending_ = false;
    a.hasDestination_ = false;
    a.arrived_ = false;
    if (!m.crowd) return false;
    float ext[3] = {0.05f, std::max(a.height(), 0.5f), 0.05f};
    dtPolyRef ref = 0;
    float nearest[3];
    bool over = false;
    m.query->findNearestPoly(&at.x, ext, &m.filter, &ref, nearest, &over);
    if (!ref || !(over || onEdge(at, nearest))) {
        Log::warning("NavAgent on '" + a.gameObject().name() + "' is not on the navmesh");
        return false;
    }
    dtCrowdAgentParams p = paramsOf(a);
    int idx = m.crowd->addAgent(nearest, &p);
    if (idx < 0) {
        Log::error("NavAgent on '" + a.gameObject().name() + "': the crowd is full (" +
                   std::to_string(settings_.maxAgents) + " agents)");
        return false;
    }
    a.crowdIndex_ = idx;
    m.byIndex[idx] = &a;
    m.used = std::max(m.used, idx + 1);
    Vec3 p3(nearest[0], nearest[1], nearest[2]);
    a.previous_ = a.current_ = p3;
    if (a.updatePosition()) a.transform().setPosition(p3);
    a.written_ = a.transform().position();
    return true;
}

bool NavigationWorld::requestDestination(NavAgent& a, Vec3 target) {
    Impl& m = *impl_;
    if (a.crowdIndex_ < 0 || !m.crowd) {
        Log::warning("setDestination on '" + a.gameObject().name() + "': the agent is not on the navmesh");
        return false;
    }
    float ext[3] = {2, 4, 2};
    dtPolyRef ref = 0;
    float nearest[3];
    m.query->findNearestPoly(&target.x, ext, &m.filter, &ref, nearest);
    if (!ref) return false;
    // Asked again for the destination it has, with a whole path there planned or on the way:
    // nothing changes. (Soldiers ask at every decision; a new plan each time was most of what
    // the crowd did.)
    if (a.hasDestination_ && !a.arrived_ && Vec3(nearest[0], nearest[1], nearest[2]) == a.destination_) {
        AgentView now;
        const AgentView* v = &now;
        if (m.inFlight) v = &m.views[size_t(a.crowdIndex_)];
        else Impl::see(*m.crowd->getAgent(a.crowdIndex_), now);
        const bool planning = v->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                              v->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                              v->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
        if (planning || (v->targetState == DT_CROWDAGENT_TARGET_VALID && !v->partial)) return true;
    }
    if (m.inFlight) {
        // Carried out when the step is taken in (arrival included).
        m.commands.push_back(Command{Command::Target, a.crowdIndex_, ref, {nearest[0], nearest[1], nearest[2]}});
        m.views[size_t(a.crowdIndex_)].targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    } else if (!m.crowd->requestMoveTarget(a.crowdIndex_, ref, nearest)) {
        return false;
    }
    a.destination_ = Vec3(nearest[0], nearest[1], nearest[2]);
    a.hasDestination_ = true;
    if (!m.inFlight && a.arrived_) {
        a.arrived_ = false;
        agentParamsChanged(a);
    }
    return true;
}

void NavigationWorld::resetPath(NavAgent& a) {
    Impl& m = *impl_;
    if (m.inFlight && a.crowdIndex_ >= 0) {
        m.commands.push_back(Command{Command::Reset, a.crowdIndex_, 0, {0, 0, 0}});
        AgentView& v = m.views[size_t(a.crowdIndex_)];
        v.targetState = DT_CROWDAGENT_TARGET_NONE;
        dtVset(v.dvel, 0, 0, 0);
        a.hasDestination_ = false;
        return;
    }
    if (a.crowdIndex_ >= 0 && m.crowd) m.crowd->resetMoveTarget(a.crowdIndex_);
    a.hasDestination_ = false;
    a.arrived_ = false;
    agentParamsChanged(a);
}

void NavigationWorld::agentParamsChanged(NavAgent& a) {
    if (a.crowdIndex_ < 0 || !impl_->crowd) return;
    if (impl_->inFlight) {
        impl_->commands.push_back(Command{Command::Params, a.crowdIndex_, 0, {0, 0, 0}});
        return;
    }
    applyParams(a);
}

void NavigationWorld::applyParams(NavAgent& a) {
    dtCrowdAgentParams p = paramsOf(a);
    if (a.arrived_) holdStill(p);  // within stopping distance: brake
    impl_->crowd->updateAgentParameters(a.crowdIndex_, &p);
}

float NavigationWorld::Impl::remainingOf(const dtCrowdAgent& ag) {
    float d = 0;
    const float* prev = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        d += dtVdist(prev, &ag.cornerVerts[i * 3]);
        prev = &ag.cornerVerts[i * 3];
    }
    // Beyond the known corners the rest is at least the straight line.
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) d += dtVdist(prev, ag.targetPos);
    return d;
}

void NavigationWorld::agentState(const NavAgent& a, AgentState& out) const {
    out = {};
    if (a.crowdIndex_ < 0 || !impl_->crowd) return;
    AgentView now;
    const AgentView* v = &now;
    if (impl_->inFlight) {
        v = &impl_->views[size_t(a.crowdIndex_)];
    } else {
        const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
        if (!ag || !ag->active) return;
        Impl::see(*ag, now);
    }
    out.velocity = Vec3(v->vel[0], v->vel[1], v->vel[2]);
    out.desiredVelocity = Vec3(v->dvel[0], v->dvel[1], v->dvel[2]);
    out.position = Vec3(v->npos[0], v->npos[1], v->npos[2]);
    if (!a.hasDestination_) return;
    switch (v->targetState) {
        case DT_CROWDAGENT_TARGET_REQUESTING:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
        case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
            out.pathPending = true;
            out.remaining = std::numeric_limits<float>::infinity();
            return;
        case DT_CROWDAGENT_TARGET_VALID:
            out.hasPath = true;
            out.status = v->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
            out.remaining = v->remaining;
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------------------
// Frames

void NavigationWorld::update(float dt) {
    ProfileScope scope(ProfileSection::Crowd);
    Impl& m = *impl_;
    Runtime* rt = runtime_ ? runtime_ : (Runtime::hasCurrent() ? &Runtime::current() : nullptr);
    bool anyPending = false;
    for (auto& a : m.agents) anyPending |= a && a->pending_;
    if (anyPending && rt && (!m.baked || m.bakedFor != &rt->activeScene())) bake();
    else if (dirty_) refresh();
    if (!m.crowd) return;
    const float tick = 1.f / std::max(settings_.crowdRate, 1.f);

    // Objects moved by other code take their agent along (on the mesh).
    for (auto& r : m.agents) {
        NavAgent* a = r.get();
        if (!a || a->crowdIndex_ < 0 || !a->updatePosition()) continue;
        Vec3 now = a->transform().position();
        if (glm::length(now - a->written_) > 1e-3f) {
            bool had = a->hasDestination_;
            Vec3 dest = a->destination_;
            if (placeAgent(*a, now) && had) requestDestination(*a, dest);
        }
    }

    m.accumulator += dt;
    int due = 0;
    while (m.accumulator >= tick) {
        m.accumulator -= tick;
        if (++due > 3) {  // far behind (a hitch): drop the backlog rather than spiral
            m.accumulator = 0;
            due = 3;
            break;
        }
    }
    // A step runs until the next is due; of several due at once, all but the last are
    // taken in straight away.
    for (int i = 0; i < due; ++i) {
        takeInStep();
        beginStep(tick);
    }

    float alpha = std::clamp(m.accumulator / tick, 0.f, 1.f);
    for (int i = 0; i < m.used; ++i) {
        NavAgent* a = m.byIndex[i];
        if (!a) continue;
        Transform& t = a->transform();
        if (a->updatePosition()) {
            t.setPosition(glm::mix(a->previous_, a->current_, alpha));
            a->written_ = t.position();
        }
        if (a->updateRotation() && dt > 0) {
            const float* vel = m.inFlight ? m.views[size_t(i)].vel : m.crowd->getAgent(i)->vel;
            Vec3 v(vel[0], 0, vel[2]);
            if (glm::length(v) > 0.1f) {
                float yaw = t.eulerAngles().y;
                float want = std::atan2(v.x, v.z) * math::kRad2Deg;
                float next = math::moveTowardsAngle(yaw, want, a->angularSpeed() * dt);
                t.setRotation(math::euler({0, next, 0}));
            }
        }
    }
}

void NavigationWorld::beginStep(float tick) {
    Impl& m = *impl_;
    const size_t n = size_t(m.used);
    m.flightCount = m.used;
    for (size_t i = 0; i < n; ++i) {
        NavAgent* a = m.byIndex[i];
        Brake& b = m.brakes[i];
        b.on = false;
        if (!a) continue;
        Impl::see(*m.crowd->getAgent(int(i)), m.views[i]);
        b.on = a->hasDestination_ && a->stoppingDistance() > 0;
        if (!b.on) continue;
        b.arrived = a->arrived_;
        b.stopped = a->isStopped();
        b.stopping = a->stoppingDistance();
        b.acceleration = a->acceleration();
        b.speed = a->speed();
        b.params = paramsOf(*a);
    }
    m.flightTick = tick;
    m.inFlight = true;
    m.launch();
}

void NavigationWorld::takeInStep() {
    Impl& m = *impl_;
    if (!m.inFlight) return;
    m.finish();
    m.inFlight = false;
    if (m.threaded)
        if (FrameProfiler* p = FrameProfiler::current()) p->addWorkerTime(ProfileSection::Crowd, m.stepNs);
    for (int i = 0; i < m.flightCount; ++i) {
        NavAgent* a = m.byIndex[i];
        if (!a) continue;
        const dtCrowdAgent* ag = m.crowd->getAgent(i);
        a->previous_ = a->current_;
        a->current_ = Vec3(ag->npos[0], ag->npos[1], ag->npos[2]);
        if (m.brakes[size_t(i)].arrivedOut >= 0) a->arrived_ = m.brakes[size_t(i)].arrivedOut == 1;
    }
    // What was asked meanwhile, in the order it was asked.
    for (const Command& c : m.commands) {
        NavAgent* a = m.agentAt(c.index);
        if (!a) continue;
        switch (c.kind) {
            case Command::Target:
                m.crowd->requestMoveTarget(c.index, c.ref, c.pos);
                if (a->arrived_) {
                    a->arrived_ = false;
                    applyParams(*a);
                }
                break;
            case Command::Reset:
                m.crowd->resetMoveTarget(c.index);
                a->arrived_ = false;
                applyParams(*a);
                break;
            case Command::Params:
                applyParams(*a);
                break;
        }
    }
    m.commands.clear();
}

void NavigationWorld::beforeFrame(Runtime& rt) {
    runtime_ = &rt;
    update(rt.time().deltaTime);
}

void NavigationWorld::sceneUnloading(Runtime&, Scene&) {
    takeInStep();
    Impl& m = *impl_;
    // Agents that survive the load go on the next scene's mesh.
    for (auto& a : m.agents)
        if (a) {
            a->crowdIndex_ = -1;
            a->pending_ = a->isActiveAndEnabled();
        }
    m.clear();
    m.baked = false;
    m.bakedFor = nullptr;
}

void NavigationWorld::sceneLoaded(Runtime& rt, Scene&) {
    runtime_ = &rt;
    bake();
}

}  // namespace engine
