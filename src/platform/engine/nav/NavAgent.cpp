/*
 * Gives game code and scripts a handle on one crowd agent: settings live in the component, while
 * paths and motion are worked out by NavigationWorld. Enabling registers the agent, and calls pass
 * through to the world until disabling removes it. Setters store a value before notifying the
 * world, which reads the fields back, possibly only once a running crowd step is taken in.
 */
#include "platform/engine/nav/NavAgent.h"

#include <algorithm>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"

namespace engine {

// Properties given without a setter are results from the crowd, so they can only be read.
void NavAgent::reflect(TypeBuilder<NavAgent>& t) {
    t.property("speed", &NavAgent::speed, &NavAgent::setSpeed)
        .property("acceleration", &NavAgent::acceleration, &NavAgent::setAcceleration)
        .property("angularSpeed", &NavAgent::angularSpeed, &NavAgent::setAngularSpeed)
        .property("radius", &NavAgent::radius, &NavAgent::setRadius)
        .property("height", &NavAgent::height, &NavAgent::setHeight)
        .property("stoppingDistance", &NavAgent::stoppingDistance, &NavAgent::setStoppingDistance)
        .property("avoidance", &NavAgent::avoidance, &NavAgent::setAvoidance)
        .property("updatePosition", &NavAgent::updatePosition, &NavAgent::setUpdatePosition)
        .property("updateRotation", &NavAgent::updateRotation, &NavAgent::setUpdateRotation)
        .property("isStopped", &NavAgent::isStopped, &NavAgent::setStopped)
        .property("isOnNavMesh", &NavAgent::isOnNavMesh)
        .property("hasPath", &NavAgent::hasPath)
        .property("remainingDistance", &NavAgent::remainingDistance)
        .property("velocity", &NavAgent::velocity)
        .method("SetDestination", &NavAgent::setDestination)
        .method("ResetPath", &NavAgent::resetPath)
        .method("Warp", &NavAgent::warp);
}

namespace {
// Null when the object is in no scene or no navigation world exists, so callers check it.
NavigationWorld* worldOf(const NavAgent& a) {
    return a.gameObject().scene() ? a.runtime().findSystem<NavigationWorld>() : nullptr;
}
}  // namespace

void NavAgent::onEnabled() { runtime().system<NavigationWorld>().addAgent(*this); }

void NavAgent::onDisabled() {
    if (auto* w = worldOf(*this)) w->removeAgent(*this);
    // removeAgent leaves this flag alone, so it is cleared here.
    hasDestination_ = false;
}

bool NavAgent::setDestination(Vec3 target) {
    auto* w = worldOf(*this);
    // The enabled check comes first, so a disabled agent gets false without requestDestination's
    // warning.
    return w && isActiveAndEnabled() && w->requestDestination(*this, target);
}

void NavAgent::resetPath() {
    if (auto* w = worldOf(*this)) w->resetPath(*this);
}

bool NavAgent::warp(Vec3 position) {
    auto* w = worldOf(*this);
    if (!w || !isActiveAndEnabled()) return false;
    // placeAgent gives up the old crowd slot before looking up the new point, so a false from it
    // leaves the agent off the mesh.
    return w->placeAgent(*this, position);
}

bool NavAgent::isOnNavMesh() const { return crowdIndex_ >= 0; }

namespace {
// Without a world the defaults stand. During a crowd step the values are those from before it
// began.
NavigationWorld::AgentState stateOf(const NavAgent& a) {
    NavigationWorld::AgentState s;
    if (auto* w = worldOf(a)) w->agentState(a, s);
    return s;
}
}  // namespace

bool NavAgent::hasPath() const { return stateOf(*this).hasPath; }
bool NavAgent::pathPending() const { return stateOf(*this).pathPending; }
NavPathStatus NavAgent::pathStatus() const { return stateOf(*this).status; }
float NavAgent::remainingDistance() const { return stateOf(*this).remaining; }
Vec3 NavAgent::velocity() const { return stateOf(*this).velocity; }
Vec3 NavAgent::desiredVelocity() const { return stateOf(*this).desiredVelocity; }
Vec3 NavAgent::nextPosition() const {
    // Off the mesh agentState fills in no position.
    return crowdIndex_ >= 0 ? stateOf(*this).position : transform().position();
}

void NavAgent::setStopped(bool stopped) {
    // An unchanged value would still queue a command during a step.
    if (stopped == stopped_) return;
    stopped_ = stopped;
    if (auto* w = worldOf(*this)) w->agentParamsChanged(*this);
}
void NavAgent::setSpeed(float s) {
    speed_ = std::max(s, 0.f);
    if (auto* w = worldOf(*this)) w->agentParamsChanged(*this);
}
void NavAgent::setAcceleration(float a) {
    acceleration_ = std::max(a, 0.f);
    if (auto* w = worldOf(*this)) w->agentParamsChanged(*this);
}
void NavAgent::setRadius(float r) {
    // setRadius(0) stores 0.01, which paramsOf raises to 0.05 for the crowd.
    radius_ = std::max(r, 0.01f);
    if (auto* w = worldOf(*this)) w->agentParamsChanged(*this);
}
void NavAgent::setHeight(float h) {
    height_ = std::max(h, 0.1f);
    if (auto* w = worldOf(*this)) w->agentParamsChanged(*this);
}
void NavAgent::setAvoidance(AvoidanceQuality q) {
    // None turns off separation as well as obstacle avoidance.
    avoidance_ = q;
    if (auto* w = worldOf(*this)) w->agentParamsChanged(*this);
}

}  // namespace engine
