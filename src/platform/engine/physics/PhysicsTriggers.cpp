// Triggers: who is inside which, and the enter and exit calls when that changes.
#include "platform/engine/physics/PhysicsWorldImpl.h"
#include "platform/engine/physics/TriggerListener.h"

namespace engine {

// Listeners are walked by index and the size is reread on each pass, because fn runs hooks that
// may add components and so move the list's storage.
template <class Fn>
void PhysicsWorld::Impl::forListeners(Collider& on, Fn fn) {
    GameObject& o = on.gameObject();
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* comp = o.components()[i].get();
        if (!comp->isActiveAndEnabled()) continue;
        if (auto* l = dynamic_cast<TriggerListener*>(comp)) fn(*l);
    }
}

// Handles are looked up afresh, so a pair with a collider that no longer exists is dropped without
// a call. The trigger's listeners hear first, then the other collider's.
void PhysicsWorld::Impl::dispatch(const TriggerPair& p, bool enter) {
    auto* trig = static_cast<Collider*>(ObjectTable::get(p.trigger));
    auto* other = static_cast<Collider*>(ObjectTable::get(p.other));
    if (!trig || !other) return;
    Ref<Collider> otherRef(other);
    forListeners(*trig, [&](TriggerListener& l) {
        if (otherRef) enter ? l.onTriggerEnter(*other) : l.onTriggerExit(*other);
    });
    Ref<Collider> trigRef(trig);
    if (!otherRef || !trigRef) return;
    forListeners(*other, [&](TriggerListener& l) {
        if (trigRef) enter ? l.onTriggerEnter(*trig) : l.onTriggerExit(*trig);
    });
}

void PhysicsWorld::Impl::triggers() {
    nextTouching.clear();
    for (Body* t : live) {
        if (!t->collider->isTrigger()) continue;
        bool tReacts = t->reactsToTriggers();
        overlaps(
            t->object.get(),
            [&](const Body& o) { return (tReacts || o.reactsToTriggers()) && pairAllowed(*t, o); },
            [&](const Body& o, float, Vec3) {
                TriggerPair p{t->handle, o.handle};
                // A repeat would survive the difference below: listed twice now and once before, a
                // pair would count as newly entered.
                if (std::find(nextTouching.begin(), nextTouching.end(), p) == nextTouching.end())
                    nextTouching.push_back(p);
            });
    }
    // set_difference needs both lists sorted; touching already is, being an earlier nextTouching.
    std::sort(nextTouching.begin(), nextTouching.end());
    entered.clear();
    left.clear();
    std::set_difference(nextTouching.begin(), nextTouching.end(), touching.begin(), touching.end(),
                        std::back_inserter(entered));
    std::set_difference(touching.begin(), touching.end(), nextTouching.begin(), nextTouching.end(),
                        std::back_inserter(left));
    // With A, B before and B, C now, left holds A and entered holds C. Swapping before the hooks
    // run lets leaveTriggers, if called from one, edit the current list.
    touching.swap(nextTouching);
    dispatching = true;
    for (auto& p : left) dispatch(p, false);
    for (auto& p : entered) dispatch(p, true);
    dispatching = false;
}

// A collider leaving the world leaves every trigger it was in.
void PhysicsWorld::Impl::leaveTriggers(const Collider& c) {
    Handle h = c.handle();
    for (size_t i = 0; i < touching.size();) {
        TriggerPair p = touching[i];
        if (p.trigger == h || p.other == h) {
            // Erased before the hooks run, so a nested call for the same collider can't send this
            // exit twice. Erasing also keeps the list sorted.
            touching.erase(touching.begin() + long(i));
            dispatch(p, false);
            i = 0;  // a hook may have changed the list
            continue;
        }
        ++i;
    }
}

}  // namespace engine
