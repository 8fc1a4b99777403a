/*
 * Answers navmesh queries through Detour's query object and ties the mesh's lifetime to the scene
 * hooks. Positions are first snapped to the nearest polygon inside a search box, and a query fails
 * when there is no mesh or no such polygon. Unloading a scene ends the crowd step in flight, marks
 * enabled agents as pending and frees the mesh; loading the next scene bakes again.
 */
#include "platform/engine/nav/NavigationWorld.h"

#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/nav/NavigationWorldImpl.h"

namespace engine {

namespace navdetail {

// The processors this process may run on (a container or an affinity mask may allow fewer
// than the machine has): a worker that spins would only take turns with the main thread.
unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(CPU_COUNT(&set));
#endif
    // The standard lets this return 0 when the count is unknown, so a caller must not assume at
    // least one.
    return std::thread::hardware_concurrency();
}

}  // namespace navdetail

using namespace navdetail;

NavigationWorld::NavigationWorld() : impl_(std::make_unique<Impl>()) {
    // Next to the progress store (so --data-dir moves it too); none for a memory-only store.
    const std::string& dir = Prefs::active().dataDir();
    cacheDir_ = dir.empty() ? memoryStoreCache() : cacheFolderIn(dir);
}

std::string& NavigationWorld::memoryStoreCache() {
    static std::string dir;
    return dir;
}
// The constructor copies this value, so worlds already made keep the folder they have.
void NavigationWorld::setCacheForMemoryStores(std::string dir) { memoryStoreCache() = std::move(dir); }

std::string NavigationWorld::cacheFolderIn(const std::string& dataDir) {
    return (std::filesystem::path(dataDir) / "navmesh").string();
}

NavigationWorld::~NavigationWorld() {
    impl_->finish();  // the step is dropped: nobody is left to take it in
    // Agents are held by Ref and may outlive the world, so none may keep an index into the crowd
    // that is about to be freed.
    for (auto& a : impl_->agents)
        if (a) a->crowdIndex_ = -1;
}

void NavigationWorld::setSettings(const NavMeshSettings& s) { settings_ = s; }
void NavigationWorld::setCacheDirectory(std::string dir) { cacheDir_ = std::move(dir); }
bool NavigationWorld::hasNavMesh() const { return impl_->mesh != nullptr; }

std::string NavigationWorld::cacheFile() const {
    if (cacheDir_.empty()) return {};
    char name[40];
    // Zero-padded to 16 hex digits: hash 0x2a gives level-000000000000002a.nav, 26 characters,
    // which fits the buffer.
    std::snprintf(name, sizeof name, "level-%016llx.nav", static_cast<unsigned long long>(hash_));
    return (std::filesystem::path(cacheDir_) / name).string();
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
    // The search box reaches further at its corners than maxDistance: with 1, a point off by 0.8
    // in both x and z is 1.13 away and is refused. onMesh is then left untouched.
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
    // A polygon in the box may merely lie beside the point: 3 cm off the mesh finds one, but is
    // neither over it nor within onEdge's 1 cm.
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
    // When the goal can't be reached, Detour still succeeds with a path to the polygon nearest to
    // it, so the last polygon has to be compared with b.
    bool partial = path[n - 1] != b || dtStatusDetail(st, DT_PARTIAL_RESULT);
    if (corners) {
        float end[3];
        rcVcopy(end, pb);
        // The path stops short of pb, so the corners end at the closest point on its last polygon.
        if (partial) m.query->closestPointOnPoly(path[n - 1], pb, end, nullptr);
        float straight[kMax * 3];
        int ns = 0;
        m.query->findStraightPath(pa, end, path, n, straight, nullptr, nullptr, &ns, kMax);
        for (int i = 0; i < ns; ++i) corners->emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    }
    return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

// ---------------------------------------------------------------------------
// Scene hooks

void NavigationWorld::beforeFrame(Runtime& rt) {
    runtime_ = &rt;
    update(rt.time().deltaTime);
}

void NavigationWorld::sceneUnloading(Runtime&, Scene&) {
    // Must come before clear(), which frees the crowd the worker may still be stepping.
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
    // A kept pointer would dangle, and a new scene at the same address would pass for one already
    // baked.
    m.bakedFor = nullptr;
}

void NavigationWorld::sceneLoaded(Runtime& rt, Scene&) {
    runtime_ = &rt;
    bake();
}

}  // namespace engine
