// The bake: the level's colliders through Recast into one Detour tile, kept in a cache
// file keyed by the geometry and the settings.
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "platform/engine/Log.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/nav/NavigationWorldImpl.h"

namespace engine {

using namespace navdetail;

namespace {

// Turns the active scene's colliders into a walkable mesh and sets up path queries and the crowd
// on it. The bake gathers geometry, hashes it with the settings, tries the cache, and otherwise
// builds the tile and stores it; then it seats the waiting agents. A refresh repeats just the
// gathering and hashing, and bakes when the scene or the hash differs. Tile bytes come from
// Detour's allocator throughout, because the mesh takes them over and frees them. A running crowd
// step has to be taken in before the old mesh and crowd are cleared.
constexpr uint32_t kCacheVersion = 1;
constexpr char kCacheMagic[8] = {'S', 'R', 'T', 'N', 'A', 'V', 'M', '1'};

// Written and read as raw memory, so a change of field order or type changes the file format and
// needs a new kCacheVersion. The fields add up to 32 bytes without padding; size and checksum
// describe the tile bytes that follow, not the header.
struct CacheHeader {
    char magic[8];
    uint32_t version;
    uint32_t size;
    uint64_t hash;
    uint64_t checksum;
};

// Each byte is xored in and then multiplied, so order matters. Passing an earlier result as h
// chains several blocks into one hash, which is how hashGeometry combines its inputs.
uint64_t fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Owns the intermediate Recast results so that each early return in buildTile frees what exists by
// then. Pointers not yet filled stay null, which the Recast free functions accept.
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
    // True switches on the context's logging and timers; doLog then passes on errors and warnings
    // and drops progress messages.
    BuildContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int) override {
        if (category == RC_LOG_ERROR) Log::error(std::string("Navmesh bake: ") + msg);
        else if (category == RC_LOG_WARNING) Log::warning(std::string("Navmesh bake: ") + msg);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Bake

namespace {

struct LevelGeometry {
    ColliderGeometry geo;
    std::vector<float> verts;
};

void gather(const GameObject& o, ColliderGeometry& out) {
    // An inactive object ends the walk here, so its whole subtree is left out as well.
    if (!o.activeInHierarchy()) return;
    // What moves carries its children along (a soldier's hit boxes): none of it is level.
    if (o.getComponent<RigidBody>() || o.getComponent<NavAgent>()) return;
    for (auto& c : o.components()) {
        auto* col = dynamic_cast<Collider*>(c.get());
        if (!col || !col->isActiveAndEnabled() || col->isTrigger() || !col->affectsNavigation()) continue;
        // A CharacterMover is itself a Collider and would pass the tests above, but it belongs to
        // something that walks, not to the level.
        if (dynamic_cast<CharacterMover*>(col)) continue;
        col->appendGeometry(out);
    }
    for (auto& ch : o.children()) gather(*ch, out);
}

// Covers the settings that shape the tile; the crowd's size, rate and threading do not alter it
// and stay out. The fixed numbers inside buildTile are not hashed, so changing one needs a new
// kCacheVersion or old files will still match. Vertices are hashed in gathering order, so the same
// level visited in another order gives another hash.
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
    // Recast wants a flat float array, so this relies on Vec3 being three packed floats. Triangles
    // exist at this point, hence so does a first vertex.
    const float* verts = &g.vertices[0].x;
    int nv = int(g.vertices.size()), nt = int(g.triangles.size() / 3);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounding leans to the cautious side: height and radius go up, climb goes down. With cells
    // 0.2 high, a 1.9 m agent needs 9.5, so 10 cells of headroom, and a 0.5 m climb becomes 2
    // cells, not 3.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are turned from square metres into cell counts, hence the division by the cell size
    // squared. With 0.25 m cells, a minimum of 2 becomes 32 cells and the merge limit of 20 below
    // becomes 320.
    cfg.minRegionArea = int(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = int(20 / (cfg.cs * cfg.cs));
    // Six is the most vertices a Detour polygon can hold by default; a larger value would make the
    // tile creation below fail.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
    // Measured before Recast turns it into whole cells: a level wider than an int of cells
    // would overflow that conversion.
    const float cellsX = (cfg.bmax[0] - cfg.bmin[0]) / cfg.cs, cellsZ = (cfg.bmax[2] - cfg.bmin[2]) / cfg.cs;
    // Written as a negated "fits" test so that NaN bounds, for which each comparison is false, are
    // refused too. With 0.25 m cells the limit is 2048 m a side.
    if (!(cellsX <= 8192 && cellsZ <= 8192)) {
        char size[64];
        std::snprintf(size, sizeof size, "%.0f x %.0f m", cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
        Log::error(std::string("Navmesh bake: the level is ") + size + ", over the " +
                   std::to_string(int(8192 * cfg.cs)) + " m one tile holds");
        return nullptr;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The grid size is rounded to whole cells, so a level thinner than half a cell comes out as 0
    // and is refused here.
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
        // A negative y in the cross product means the face looks down. Vertical faces give 0 and
        // stay, and the small tolerance above absorbs rounding in the vertex heights. The bounds
        // were taken from all vertices before this, so dropping faces does not shrink the grid.
        if (lowest && glm::cross(b - a, c - a).y < 0) continue;
        tris.insert(tris.end(), {g.triangles[i], g.triangles[i + 1], g.triangles[i + 2]});
    }
    nt = int(tris.size() / 3);

    RecastData d;
    d.hf = rcAllocHeightfield();
    if (!d.hf || !rcCreateHeightfield(&ctx, *d.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return nullptr;
    // Starts at zero because the marking call writes just the triangles within the slope limit and
    // leaves the others alone. Steep ones are still rasterised, as obstacles nobody can stand on.
    std::vector<unsigned char> areas(nt, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *d.hf, cfg.walkableClimb))
        return nullptr;
    // The order of the three filters matters. This one makes low obstacles such as kerbs walkable
    // again, and the next two take away ledges and places without headroom; run last, it could
    // bring back what they removed.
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
        // With a climb of 0.4 and cells 0.2 high, a solid from 0 to 3 is blocked from -0.4 to 2.6:
        // the floor under it goes, its roof at 3 stays. A solid so flat that the range turns empty
        // is skipped.
        if (hmax <= hmin) continue;
        rcMarkConvexPolyArea(&ctx, poly.data(), int(solid.footprint.size()), hmin, hmax, RC_NULL_AREA, *d.chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *d.chf)) return nullptr;
    // The region builder splits the floor by distance from its borders, so this has to come after
    // erosion and before the regions.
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
    // Recast leaves the polygon flags at zero, and a Detour query filter passes no polygon without
    // a flag. Without this loop the mesh would load but no search would find anything on it.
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
    // These three are in world units, unlike the cell counts given to Recast above.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, d.pmesh->bmin);
    rcVcopy(p.bmax, d.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    // Detour copies its inputs into one new block, so the Recast data can go when this function
    // returns. The caller owns the block and must hand it to a mesh or release it with dtFree.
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
    // The header is checked before anything else in it is used: first that the file is ours, then
    // the hash, then the size.
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.version != kCacheVersion) {
        problem = "not a navmesh cache of this version";
        return nullptr;
    }
    if (h.hash != hash) {
        problem = "made for other geometry";
        return nullptr;
    }
    // Checked before allocating, so a damaged header cannot ask for gigabytes. The 64 MiB cap also
    // keeps the later conversion to int in range.
    if (h.size == 0 || h.size > (64u << 20)) {
        problem = "size out of range";
        return nullptr;
    }
    // Allocated with Detour's allocator because the mesh will free it the same way.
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
        // insert reports false for a folder already seen, so the scan runs once per folder and
        // process. The lock covers just this test, not the scan.
        if (!swept.insert(dir).second) return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // A missing folder sets ec at once and the loop does not run; an error on the way ends it
    // quietly.
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t dot = name.rfind(".nav.");
        if (dot == std::string::npos || name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        // Skips the five characters of ".nav." and reads digits up to the dash:
        // "level.nav.4211-0.tmp" gives 4211. A name without a number there gives 0, which the next
        // line rules out.
        const long pid = std::strtol(name.c_str() + dot + 5, nullptr, 10);
        // Signal 0 sends nothing and just asks whether the process exists. ESRCH alone counts as
        // gone; a refusal for lack of permission means it is alive. The id must be positive
        // because zero and negative values address process groups.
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
        // Closed before the check, so an error while flushing the last bytes shows up in the
        // stream state too.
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
            // Their indexes belong to the crowd that is about to be cleared. Placing them again
            // also drops their destinations, so whoever sent them must ask anew after a bake.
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
    // Set even when nothing turns out walkable; otherwise a waiting agent would make update() bake
    // again each frame.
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
                // Without a mesh nobody has taken the bytes over, so they are still ours to free.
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
    // Reached with no mesh after a missing, damaged or rejected cache, and also when caching is
    // off.
    if (!m.mesh) {
        data = buildTile(geo, settings_, size);
        if (data) {
            // Must come before the mesh gets the data: Detour writes its links into the tile in
            // place, and it owns the memory from then on.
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
        // 16384 is the number of nodes one search may visit. The crowd's second argument is the
        // largest agent radius it is laid out for, at least 2.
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
            // With a single usable core a worker would just compete with the main thread, so steps
            // then run inside launch().
            m.threaded = settings_.crowdThread && usableCores() > 1;
            // Avoidance presets by quality, as the crowd sample tunes them.
            for (int q = 0; q < 4; ++q) {
                // Each round starts from preset 0, which the first round has already overwritten.
                // That does no harm because every field changed below is set again in each round.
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
    // Placing clears the waiting mark even if it fails, so an agent off the mesh is warned about
    // once and not retried each frame. Disabled agents keep the mark.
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
    // The agents already walking keep their crowd places and paths on this branch, which a full
    // bake would cost them.
    if (impl_->baked && rt && impl_->bakedFor == &rt->activeScene() && hashGeometry(geo, settings_) == hash_) {
        // Same level as before (a wall toggled and back): keep the mesh, seat the waiting.
        dirty_ = false;
        for (auto& a : impl_->agents)
            if (a && a->pending_ && a->isActiveAndEnabled()) placeAgent(*a, a->transform().position());
        return hasNavMesh();
    }
    return bake();
}

}  // namespace engine
