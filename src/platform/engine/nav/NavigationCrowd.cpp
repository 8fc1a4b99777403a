// The crowd: agents on the mesh, the fixed-rate steps and the worker thread that takes them.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Log.h"
#include "platform/engine/nav/NavigationWorldImpl.h"

namespace engine {

using namespace navdetail;

// ---------------------------------------------------------------------------
// The step and its worker

void NavigationWorld::Impl::step() {
    // Runs on the worker or on the main thread, whichever took the job. It works from the crowd
    // and the brakes copied in beginStep and does not touch a NavAgent; results go back through
    // arrivedOut and stepNs.
    const auto start = std::chrono::steady_clock::now();
    crowd->update(flightTick, nullptr);
    for (int i = 0; i < flightCount; ++i) {
        Brake& b = brakes[size_t(i)];
        // -1 means no change; 1 and 0 tell takeInStep to set or clear the agent's arrived mark.
        b.arrivedOut = -1;
        if (!b.on) continue;
        const dtCrowdAgent* ag = crowd->getAgent(i);
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        // Brake so as to come to rest at the stopping distance, not past it.
        float left = remainingOf(*ag) - b.stopping;
        // Two thresholds keep an agent at the edge from flickering. With a stopping distance of 2
        // it arrives at 2.01 left and sets off again at 2.25, so a small push from a neighbour
        // does not restart it.
        bool arrived = b.arrived ? left < 0.25f : left <= 0.01f;
        if (arrived != b.arrived) {
            b.arrivedOut = arrived ? 1 : 0;
            dtCrowdAgentParams p = b.params;
            // On arrival the copied parameters are held still; on leaving they go back unchanged,
            // with the full speed.
            if (arrived) holdStill(p);
            crowd->updateAgentParameters(i, &p);
        }
        if (!arrived && !b.stopped) {
            // The highest speed from which the agent can still stop in the distance left, the root
            // of 2ad. With acceleration 8 and 0.25 m left that is 2 m/s. The floor of 0.2 on the
            // next line keeps it creeping, so it does reach the stopping distance.
            float cap = std::sqrt(2 * std::max(b.acceleration, 0.1f) * std::max(left, 0.f));
            float want = std::min(b.speed, std::max(cap, 0.2f));
            // Small differences are ignored to spare an update per step. The crowd has already
            // moved for this step, so a new limit acts from the next one.
            if (std::abs(want - ag->params.maxSpeed) > 0.01f) {
                dtCrowdAgentParams p = ag->params;
                p.maxSpeed = want;
                crowd->updateAgentParameters(i, &p);
            }
        }
    }
    stepNs = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

void NavigationWorld::Impl::run() {
    using Clock = std::chrono::steady_clock;
    bool eager = false;
    Clock::time_point lastPost{};
    for (;;) {
        // Played faster than real time the next step comes within microseconds, sooner
        // than a sleeping thread wakes: then it waits awake. At real time it sleeps.
        if (eager) {
            const Clock::time_point until = Clock::now() + std::chrono::microseconds(500);
            // The clock is read every 64 turns, since reading it costs more than a pause. After
            // about half a millisecond without work the thread goes to sleep below.
            for (int spin = 1; job.load(std::memory_order_acquire) == CrowdJob::None; ++spin) {
                pause();
                if (spin % 64 == 0 && Clock::now() > until) break;
            }
        }
        job.wait(CrowdJob::None, std::memory_order_acquire);
        CrowdJob posted = CrowdJob::Step;
        // The worker and finish() both try to move the job away from Step, and just one can
        // succeed, so a step is not taken twice. On failure, posted holds what was really there:
        // Quit, or None when the main thread won.
        if (!job.compare_exchange_strong(posted, CrowdJob::Taken, std::memory_order_acq_rel)) {
            if (posted == CrowdJob::Quit) return;
            eager = true;  // woke too late: the main thread took the step itself
            continue;
        }
        // Steps coming fast, or this one waited for us to wake: wait awake next time.
        const Clock::time_point now = Clock::now();
        // Reading postedAt without a lock is fine because launch() writes it before the release
        // store of the job, which was acquired above.
        eager = postedAt - lastPost < std::chrono::milliseconds(1) || now - postedAt > std::chrono::microseconds(200);
        lastPost = postedAt;
        step();
        // The job has to be emptied before done is raised. The other way round, the main thread
        // could post the next step in between and this store would wipe it out. The release on
        // done makes both this and the step's results visible.
        job.store(CrowdJob::None, std::memory_order_relaxed);
        done.store(true, std::memory_order_release);
        done.notify_one();
    }
}

void NavigationWorld::Impl::pause() {
#if defined(__x86_64__) || defined(__i386__)
    // Tells the processor this is a spin loop; on other architectures the function does nothing.
    __builtin_ia32_pause();
#endif
}

void NavigationWorld::Impl::launch() {
    if (!threaded) {
        step();
        return;
    }
    // The thread is started by the first threaded step, so a world without one does not create it.
    if (!worker.joinable()) worker = std::thread([this] { run(); });
    // Lowered before the job is posted; later, it could erase the worker's own signal and leave
    // finish() waiting forever.
    done.store(false, std::memory_order_relaxed);
    postedAt = std::chrono::steady_clock::now();
    job.store(CrowdJob::Step, std::memory_order_release);
    job.notify_one();
}

void NavigationWorld::Impl::finish() {
    if (done.load(std::memory_order_acquire)) return;
    CrowdJob posted = CrowdJob::Step;
    // If the worker has not picked the step up yet, taking it back and running it here is quicker
    // than waiting for it to wake.
    if (job.compare_exchange_strong(posted, CrowdJob::None, std::memory_order_acq_rel)) {
        step();
        done.store(true, std::memory_order_relaxed);
        return;
    }
    // The worker is in the middle of the step, so spin for a while before paying for a sleep.
    for (int spin = 0; spin < 100000 && !done.load(std::memory_order_acquire); ++spin) pause();
    done.wait(false, std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// Agents

void NavigationWorld::addAgent(NavAgent& a) {
    Impl& m = *impl_;
    // An agent enabled again while still listed must not be added twice.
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

void NavigationWorld::leaveCrowd(NavAgent& a) {
    Impl& m = *impl_;
    // The callers take in the running step first, since the crowd must not change under the
    // worker.
    if (a.crowdIndex_ >= 0 && m.crowd) {
        m.crowd->removeAgent(a.crowdIndex_);
        m.byIndex[a.crowdIndex_] = nullptr;
        a.crowdIndex_ = -1;
    }
    a.pending_ = false;
}

void NavigationWorld::removeAgent(NavAgent& a) {
    takeInStep();
    leaveCrowd(a);
    a.crowdIndex_ = -1;  // gone for good, crowd or none
    Impl& m = *impl_;
    // An agent that is still enabled stays listed. When one does leave, references whose agent is
    // gone are swept out with it.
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
    // Ranges scale with the agent: a radius of 0.5 looks 6 m around for neighbours and 15 m ahead
    // for path shortcuts.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // With None an agent neither samples velocities around others nor keeps its distance from
    // them.
    if (a.avoidance() != AvoidanceQuality::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = uint8_t(std::max(int(a.avoidance()) - 1, 0));
    p.queryFilterType = 0;
    if (a.isStopped()) holdStill(p);
    return p;
}
}  // namespace

bool NavigationWorld::placeAgent(NavAgent& a, Vec3 at) {
    takeInStep();
    leaveCrowd(a);
    Impl& m = *impl_;
    // Placing starts afresh. A caller who wants the walk to go on must request the destination
    // again, as update() does for moved objects.
    a.hasDestination_ = false;
    a.arrived_ = false;
    if (!m.crowd) return false;
    // Half sizes of the search box: almost nothing sideways, so the agent is not pulled onto a
    // floor beside it, but a body height up and down for an origin above or below the floor.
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
    // One past the highest index handed out, so loops can stop there; freed places below it are
    // null in byIndex and skipped.
    m.used = std::max(m.used, idx + 1);
    Vec3 p3(nearest[0], nearest[1], nearest[2]);
    // Both the same, so the drawn position does not slide over from the old place.
    a.previous_ = a.current_ = p3;
    if (a.updatePosition()) a.transform().setPosition(p3);
    // Read back rather than copied from p3, so update() compares against what the transform really
    // returns, also when the position is not ours to write.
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
    // The target is snapped to the nearest walkable point within 2 m sideways and 4 m up or down.
    // The crowd has a query object of its own, so this may run while a step is under way.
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
        // Changes the copy as well, so the agent reports a pending path at once and an identical
        // request is not queued twice.
        m.views[size_t(a.crowdIndex_)].targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    } else if (!m.crowd->requestMoveTarget(a.crowdIndex_, ref, nearest)) {
        return false;
    }
    a.destination_ = Vec3(nearest[0], nearest[1], nearest[2]);
    a.hasDestination_ = true;
    // During a step the arrived mark is left alone, as that step may still report a change to it.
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
        // The view is what callers read until the step is taken in, so it must already show an
        // agent without a wish to move.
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
        // The command carries no values: they are read from the agent when it is carried out, so
        // the latest settings win.
        impl_->commands.push_back(Command{Command::Params, a.crowdIndex_, 0, {0, 0, 0}});
        return;
    }
    applyParams(a);
}

void NavigationWorld::applyParams(NavAgent& a) {
    // This puts back the full speed, replacing any braking limit; the next step works that limit
    // out again.
    dtCrowdAgentParams p = paramsOf(a);
    if (a.arrived_) holdStill(p);  // within stopping distance: brake
    impl_->crowd->updateAgentParameters(a.crowdIndex_, &p);
}

float NavigationWorld::Impl::remainingOf(const dtCrowdAgent& ag) {
    float d = 0;
    const float* prev = ag.npos;
    // Adds up the corners the crowd knows, which are just the next few. Corners 3 m and then 4 m
    // further on, with the target 10 m beyond the last, give 17.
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
        // The worker may be writing to the crowd, so the state is read from the copy made when the
        // step began.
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
            // Infinity keeps a test such as "remaining below 1" from succeeding before there is a
            // path.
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
    // A full bake when agents wait for a scene without a mesh; otherwise a changed level goes
    // through the cheaper hash check.
    if (anyPending && rt && (!m.baked || m.bakedFor != &rt->activeScene())) bake();
    else if (dirty_) refresh();
    if (!m.crowd) return;
    const float tick = 1.f / std::max(settings_.crowdRate, 1.f);

    // Objects moved by other code take their agent along (on the mesh).
    for (auto& r : m.agents) {
        NavAgent* a = r.get();
        if (!a || a->crowdIndex_ < 0 || !a->updatePosition()) continue;
        Vec3 now = a->transform().position();
        // More than a millimetre from what we last wrote means somebody else moved the object. Its
        // agent is placed there anew and sent on to its old destination.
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
        // With ticks of 0.02 s, a frame of 0.1 s finds a fourth step due, runs three and forgets
        // the rest, so slow frames do not cause ever more work.
        if (++due > 3) {  // far behind (a hitch): drop the backlog rather than spiral
            m.accumulator = 0;
            due = 3;
            break;
        }
    }
    // A step runs until the next is due; of several due at once, all but the last are
    // taken in straight away.
    for (int i = 0; i < due; ++i) {
        // With no step due this frame the loop is skipped and the running step goes on
        // undisturbed.
        takeInStep();
        beginStep(tick);
    }

    // How far to draw between the last two positions taken in: 0.005 s left over from a 0.02 s
    // tick gives a quarter of the way.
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
            // Below 0.1 m/s the direction is mostly noise and would make a standing agent twitch.
            if (glm::length(v) > 0.1f) {
                float yaw = t.eulerAngles().y;
                float want = std::atan2(v.x, v.z) * math::kRad2Deg;
                // Yaw 0 faces +z, so a velocity along +x asks for 90 degrees. At 120 degrees a
                // second and a frame of 0.02 s the agent turns at most 2.4 degrees.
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
        // With a stopping distance of 0 the agent gets no braking from us and the crowd handles
        // the approach.
        b.on = a->hasDestination_ && a->stoppingDistance() > 0;
        if (!b.on) continue;
        b.arrived = a->arrived_;
        b.stopped = a->isStopped();
        b.stopping = a->stoppingDistance();
        b.acceleration = a->acceleration();
        b.speed = a->speed();
        // All the step needs is copied here, so game code may change the agent while the worker
        // runs.
        b.params = paramsOf(*a);
    }
    m.flightTick = tick;
    // Set even when launch() runs the step on the spot, so commands are queued and results taken
    // in the same way with or without a worker.
    m.inFlight = true;
    m.launch();
}

void NavigationWorld::takeInStep() {
    Impl& m = *impl_;
    if (!m.inFlight) return;
    m.finish();
    // Cleared before the commands below, which act on the crowd directly.
    m.inFlight = false;
    if (m.threaded)
        if (FrameProfiler* p = FrameProfiler::current()) p->addWorkerTime(ProfileSection::Crowd, m.stepNs);
    for (int i = 0; i < m.flightCount; ++i) {
        // Indexes still match the agents the step began with, because placing and removing both
        // take the step in first.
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
                // A new target ends the arrival, so the agent needs its speed back or it would
                // stand still with a path.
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

}  // namespace engine
