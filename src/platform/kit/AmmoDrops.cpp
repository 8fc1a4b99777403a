/*
 * Keeps a fixed ring of switched-off AmmoPickup objects and lays one wherever Drop() is told to. A
 * pickup returns to the pool just by switching itself off, so the active flag alone tells free
 * from used.
 */
#include "platform/kit/AmmoDrops.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/kit/AmmoPickup.h"

namespace kit {

engine::Ref<AmmoDrops> AmmoDrops::Instance;

void AmmoDrops::reflect(engine::TypeBuilder<AmmoDrops>& t) {
    t.ENGINE_FIELD(AmmoDrops, magazine)
        .ENGINE_FIELD(AmmoDrops, poolSize)
        .method("Drop", &AmmoDrops::Drop)
        .method("onTheGround", &AmmoDrops::onTheGround);
}

void AmmoDrops::onCreated() { Instance = this; }

void AmmoDrops::onDestroyed() {
    // Cleared only if it still points here; a newer AmmoDrops may have taken its place.
    if (Instance.get() == this) Instance.reset();
}

void AmmoDrops::onFirstFrame() { build(); }

// Built with the scene, so a death in the middle of a fight only moves one and shows it.
void AmmoDrops::build() {
    // Drop() calls this too, so a drop before the first frame still finds a pool.
    if (!pool_.empty() || !magazine) return;
    pool_.reserve(size_t(std::max(poolSize, 0)));
    for (int i = 0; i < poolSize; ++i) {
        engine::GameObject& o = runtime().instantiate(*magazine, &gameObject());
        AmmoPickup* p = o.getComponent<AmmoPickup>();
        o.setActive(false);
        if (p) pool_.emplace_back(p);
    }
}

bool AmmoDrops::Drop(engine::Vec3 at) {
    build();
    if (pool_.empty()) return false;
    // A free one first; with every one on the ground, the oldest laid makes way.
    AmmoPickup* pick = nullptr;
    // The search starts at next_ and wraps: in a pool of 16 with next_ at 15, slot 0 is tried
    // second.
    for (size_t k = 0; k < pool_.size() && !pick; ++k) {
        AmmoPickup* p = pool_[(next_ + k) % pool_.size()].get();
        if (p && !p->gameObject().activeSelf()) pick = p, next_ = (next_ + k) % pool_.size();
    }
    if (!pick) pick = pool_[next_ % pool_.size()].get();
    next_ = (next_ + 1) % pool_.size();
    if (!pick) return false;
    engine::GameObject& o = pick->gameObject();
    // Switched off before the move and on after it, so that onEnabled() restarts the lifetime even
    // for one already lying out.
    o.setActive(false);
    o.transform().setPosition(at);
    pick->taken = false;
    o.setActive(true);
    return true;
}

int AmmoDrops::onTheGround() const {
    int n = 0;
    for (const auto& p : pool_)
        if (p && p->gameObject().activeSelf()) ++n;
    return n;
}

}  // namespace kit
