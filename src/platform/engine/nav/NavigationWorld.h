#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Runtime.h"

namespace engine {

class NavAgent;

struct NavMeshSettings {
    float agentRadius = 0.4f;  // the mesh keeps this far from walls
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;  // steps
    float maxSlope = 45;       // degrees
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    float minRegionArea = 2;  // square metres; smaller islands are dropped
    int maxAgents = 256;
    // The crowd steps at this rate; agents are drawn between its steps.
    float crowdRate = 30;
    // Steps the crowd on a worker thread while the frame goes on (when a core is spare).
    // Off or on, agents move exactly alike.
    bool crowdThread = true;
};

enum class NavPathStatus { Complete, Partial, Invalid };

// The runtime's navigation: a navmesh baked with Recast from the active scene's
// static colliders when a scene loads (or on the first need), cached on disk by
// a hash of the geometry, and a DetourCrowd that moves the NavAgents.
class NavigationWorld final : public RuntimeSystem {
public:
    NavigationWorld();
    ~NavigationWorld() override;

    void setSettings(const NavMeshSettings& settings);  // takes effect at the next bake
    const NavMeshSettings& settings() const { return settings_; }
    // Where baked meshes are kept; the user's data directory unless set. Empty: no cache.
    void setCacheDirectory(std::string dir);
    const std::string& cacheDirectory() const { return cacheDir_; }
    // The cache's folder inside a data directory.
    static std::string cacheFolderIn(const std::string& dataDir);
    // Where worlds made while the store is in memory only keep their cache (default: none).
    static void setCacheForMemoryStores(std::string dir);

    // Bakes (or loads from the cache) the mesh of the active scene and places
    // every enabled agent on it. False when the scene has nothing walkable.
    bool bake();
    // Static geometry came or went (a level switched on, a wall enabled): the mesh is
    // rebaked before the next frame if the geometry's hash changed. Agents enabled
    // meanwhile wait for that mesh instead of landing on the old one.
    void geometryChanged() { dirty_ = true; }
    bool geometryDirty() const { return dirty_; }
    // Rebakes (or loads from the cache) now if the geometry changed since the last bake;
    // true when a mesh is there afterwards.
    bool refresh();
    bool hasNavMesh() const;
    bool lastBakeFromCache() const { return fromCache_; }
    double lastBakeMilliseconds() const { return bakeMs_; }
    uint64_t geometryHash() const { return hash_; }
    std::string cacheFile() const;  // of the current mesh

    // Nearest point on the mesh within maxDistance (any axis).
    bool samplePosition(Vec3 point, float maxDistance, Vec3& onMesh) const;
    // Standing on the mesh: over a polygon, within a height above or below it.
    bool isOnNavMesh(Vec3 point, float height) const;
    // A path from one point to another; corners (optional) get the way points.
    NavPathStatus calculatePath(Vec3 from, Vec3 to, std::vector<Vec3>* corners = nullptr) const;

    // Called by NavAgent.
    void addAgent(NavAgent& agent);
    void removeAgent(NavAgent& agent);
    bool placeAgent(NavAgent& agent, Vec3 at);
    bool requestDestination(NavAgent& agent, Vec3 target);
    void resetPath(NavAgent& agent);
    void agentParamsChanged(NavAgent& agent);
    struct AgentState {
        bool pathPending = false, hasPath = false;
        NavPathStatus status = NavPathStatus::Invalid;
        float remaining = 0;
        Vec3 velocity{0}, desiredVelocity{0}, position{0};
    };
    void agentState(const NavAgent& agent, AgentState& out) const;

    // Steps the crowd by dt (beforeFrame does it with the frame's time).
    void update(float dt);

    void beforeFrame(Runtime& rt) override;
    void sceneUnloading(Runtime& rt, Scene& scene) override;
    void sceneLoaded(Runtime& rt, Scene& scene) override;

private:
    // A crowd step starts in one frame and is taken in at the next frame's update, or
    // sooner when an agent comes, goes or jumps.
    void beginStep(float tick);
    void takeInStep();
    // Out of the crowd it is in, if there is one; with no crowd its index is left as it was.
    void leaveCrowd(NavAgent& agent);
    void applyParams(NavAgent& agent);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    NavMeshSettings settings_;
    std::string cacheDir_;
    static std::string& memoryStoreCache();
    Runtime* runtime_ = nullptr;  // the one it serves, once a hook or an agent told it
    bool fromCache_ = false;
    bool dirty_ = false;
    double bakeMs_ = 0;
    uint64_t hash_ = 0;
};

}  // namespace engine
