/*
 * Forwards a component's requests to the runtime and its scheduler, which do the timing and the
 * bookkeeping. Most calls need a reachable runtime: the owning object's, or else the current one.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"

namespace engine {

Component::~Component() = default;

// Needs an attached component, as there is no fallback for a missing object.
Transform& Component::transform() const { return gameObject_->transform(); }

Runtime& Component::runtime() const {
    Runtime* r = gameObject_ ? gameObject_->runtime() : nullptr;
    return r ? *r : Runtime::current();
}

const Time& Component::time() const { return runtime().time(); }

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    // The runtime makes the switch when there is one; otherwise only the flag is stored.
    if (gameObject_ && gameObject_->runtime()) gameObject_->runtime()->setComponentEnabled(*this, enabled);
    else enabled_ = enabled;
}

void Component::removeSelf() { runtime().destroy(*this); }
// Keeps the whole game object, while removeSelf() gives up just this component.
void Component::surviveSceneLoads() { runtime().keepAcrossLoads(*gameObject_); }

void Component::invoke(std::string_view method, float delay) { runtime().scheduler().invoke(*this, method, delay); }

void Component::invokeRepeating(std::string_view method, float delay, float repeatRate) {
    runtime().scheduler().invoke(*this, method, delay, repeatRate);
}

// Nothing is searched or erased here; calls queued under the old number are dropped by the
// scheduler.
void Component::cancelInvoke() { ++invokeEpoch_; }

bool Component::isInvoking() const { return runtime().scheduler().isInvoking(*this); }

RoutineHandle Component::startRoutine(Routine routine) {
    // An empty handle comes back and the routine is discarded unstarted. The enabled flag isn't
    // tested, so a disabled component on an active object can still start one.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroying_) return {};  // as on an inactive object
    return runtime().scheduler().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle routine) { runtime().scheduler().stop(routine); }

void Component::stopAllRoutines() { runtime().scheduler().stopAll(*this); }

}  // namespace engine
