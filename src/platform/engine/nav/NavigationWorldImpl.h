#pragma once
// The navigation world's insides, shared by its three parts: the bake and its cache
// (NavigationBake.cpp), the queries and scene hooks (NavigationWorld.cpp), and the crowd
// with its worker thread (NavigationCrowd.cpp).
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"

namespace engine {

namespace navdetail {

constexpr unsigned short kWalkFlag = 1;

// A point on the edge two polygons share is over neither by Detour's test, yet it is
// on the mesh: the nearest point is right under it.
inline bool onEdge(Vec3 p, const float* nearest) { return std::hypot(p.x - nearest[0], p.z - nearest[2]) < 0.01f; }

// The processors this process may run on (a container or an affinity mask may allow fewer
// than the machine has): a worker that spins would only take turns with the main thread.
unsigned usableCores();

// An agent held still steers nowhere, so avoidance could only choose standing still: it
// is not searched for (the search is most of a step's cost).
inline void holdStill(dtCrowdAgentParams& p) {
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

// What the main thread has posted to the crowd's worker.
enum class CrowdJob : int {
    None,   // nothing to do
    Step,   // a step to take
    Quit,   // the world is going
    Taken,  // the worker is taking the step
};

}  // namespace navdetail

struct NavigationWorld::Impl {
    using AgentView = navdetail::AgentView;
    using Command = navdetail::Command;
    using Brake = navdetail::Brake;
    using CrowdJob = navdetail::CrowdJob;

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
    std::atomic<CrowdJob> job{CrowdJob::None};
    std::chrono::steady_clock::time_point postedAt{};
    std::atomic<bool> done{true};

    Impl() {
        filter.setIncludeFlags(navdetail::kWalkFlag);
        filter.setExcludeFlags(0);
    }
    ~Impl() {
        if (worker.joinable()) {
            finish();
            job.store(CrowdJob::Quit, std::memory_order_release);
            job.notify_one();
            worker.join();
        }
        clear();
    }

    // The step itself and the braking after it: touches the crowd and nothing of the game's.
    int64_t stepNs = 0;  // the last step's length, for the frame profiler
    void step();
    // The worker's loop: takes the steps posted to it until told to quit.
    void run();
    static void pause();
    // Starts a step: on the worker when there is one, else here and now.
    void launch();
    // Waits for the worker's step (if one runs); the crowd is the caller's afterwards. A
    // step the worker has not picked up yet (it is still waking) is taken here instead.
    void finish();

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

}  // namespace engine
