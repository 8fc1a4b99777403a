/*
 * Builds soldiers from a template under an inactive holder, keeps them waiting in ready_ and lets
 * them in one at a time. StartSpawning fills that stock through BuildAhead and runs spawnLoop,
 * which calls SpawnOne until the total is reached. A spawn raises both alive_ and spawnedCount_,
 * but npcDied lowers only alive_: a death makes room under maxAlive, never under totalToSpawn.
 */
#include "platform/kit/NPCSpawner.h"

#include <algorithm>

#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/WaypointGroup.h"

namespace kit {

using namespace engine;

void NPCSpawner::reflect(TypeBuilder<NPCSpawner>& t) {
    t.ENGINE_FIELD(NPCSpawner, npcTemplate)
        .ENGINE_FIELD(NPCSpawner, spawnPoints)
        .ENGINE_FIELD(NPCSpawner, totalToSpawn, 0, kMaxCount)
        .ENGINE_FIELD(NPCSpawner, maxAlive, 0, kMaxCount)
        .ENGINE_FIELD(NPCSpawner, spawnDelay)
        .ENGINE_FIELD(NPCSpawner, spawnInterval)
        .ENGINE_FIELD(NPCSpawner, huntPlayer)
        .ENGINE_FIELD(NPCSpawner, waypointGroup)
        .ENGINE_FIELD(NPCSpawner, firstWaypoint)
        .ENGINE_FIELD(NPCSpawner, moveTarget)
        .ENGINE_FIELD(NPCSpawner, runToTarget)
        .ENGINE_FIELD(NPCSpawner, spawnOnStart)
        .property("alive", &NPCSpawner::alive)
        .property("spawnedCount", &NPCSpawner::spawnedCount)
        .property("builtAhead", &NPCSpawner::builtAhead)
        .method("BuildAhead", &NPCSpawner::BuildAhead)
        .method("StartSpawning", &NPCSpawner::StartSpawning)
        .method("StopSpawning", &NPCSpawner::StopSpawning);
}

void NPCSpawner::onFirstFrame() {
    if (!npcTemplate) Log::error("NPCSpawner on '" + gameObject().name() + "' has no npcTemplate");
    BuildAhead();
    if (spawnOnStart) StartSpawning();
}

void NPCSpawner::StartSpawning() {
    BuildAhead();
    // A loop already running is replaced, so two never spawn side by side. The new one waits
    // spawnDelay again, but spawnedCount_ carries on, so a spawner that has reached its total
    // brings in nobody more.
    if (loop_) stopRoutine(loop_);
    loop_ = startRoutine(spawnLoop());
}

void NPCSpawner::StopSpawning() {
    if (loop_) stopRoutine(loop_);
    loop_ = {};
}

void NPCSpawner::npcDied(NPCRecord&) {
    // Held at zero, since a negative count would let in more than maxAlive.
    if (alive_ > 0) --alive_;
}

GameObject& NPCSpawner::holder() {
    // Soldiers are built under this inactive object, filled in, then set free, so that
    // their enabling sees the spawner's values and their spawn routine starts once. It
    // stands apart from the spawner's own tree: what is done to a team's soldiers there
    // is not done to those still waiting.
    if (!holder_) {
        GameObject& h = runtime().createObject("SpawnHolder");
        h.setActive(false);
        holder_ = Ref<GameObject>(h);
    }
    return *holder_;
}

NPCRecord* NPCSpawner::build() {
    GameObject& o = runtime().instantiate(*npcTemplate, &holder());
    NPCRecord* ai = o.getComponent<NPCRecord>();
    if (!ai) {
        Log::error("NPCSpawner on '" + gameObject().name() + "': template '" + npcTemplate->path +
                   "' has no soldier behaviour");
        runtime().destroy(o);
    }
    return ai;
}

void NPCSpawner::BuildAhead() {
    if (!npcTemplate) return;
    // Soldiers destroyed while waiting leave empty references, which would otherwise count as
    // stock.
    std::erase_if(ready_, [](const Ref<NPCRecord>& r) { return !r; });
    // One with no end keeps as many in hand as may be alive at once, and as many again.
    const int want = totalToSpawn > 0 ? totalToSpawn - spawnedCount_ : 2 * std::max(maxAlive, 1);
    int built = 0, colliders = 0;
    // Only the shortfall is built, so a repeated call with a full stock adds nothing. A total of 4
    // with 1 spawned wants 3 in hand; an endless spawner with maxAlive 2 wants 4.
    while (int(ready_.size()) < want) {
        NPCRecord* ai = build();
        if (!ai) return;  // reported; SpawnOne tries (and reports) again
        ai->prepare();
        runtime().makeRoomFor(ai->gameObject());
        colliders += int(ai->gameObject().getComponentsInChildren<Collider>(true).size());
        ready_.push_back(Ref<NPCRecord>(ai));
        ++built;
    }
    if (colliders > 0) runtime().system<PhysicsWorld>().reserve(colliders);
    // Only the new ones are announced, because the registry adds each number to what it already
    // expects.
    if (built > 0)
        if (GameObject* manager = runtime().find(NPCRegistry::kObjectName))
            if (auto* registry = manager->getComponent<NPCRegistry>()) registry->expect(built);
}

Ref<NPCRecord> NPCSpawner::SpawnOne() {
    if (!npcTemplate) return {};
    if (totalToSpawn > 0 && spawnedCount_ >= totalToSpawn) return {};
    if (maxAlive > 0 && alive_ >= maxAlive) return {};
    Transform* at = &transform();
    if (!spawnPoints.empty()) {
        // Points are used in turn across calls: with three points, a nextPoint_ of 4 gives index
        // 1. Empty entries are passed over, and if a whole round finds none, the spawner's own
        // place stands.
        for (size_t tries = 0; tries < spawnPoints.size(); ++tries) {
            Transform* p = spawnPoints[size_t(nextPoint_++) % spawnPoints.size()].get();
            if (p) {
                at = p;
                break;
            }
        }
    }
    // The next one built ahead, else one built now.
    NPCRecord* ai = nullptr;
    // A waiting soldier that has since been destroyed comes out null and is dropped, and the next
    // is tried.
    while (!ai && !ready_.empty()) {
        ai = ready_.front().get();
        ready_.erase(ready_.begin());
    }
    if (!ai) ai = build();
    if (!ai) return {};
    GameObject& o = ai->gameObject();
    o.transform().setPosition(at->position());
    o.transform().setRotation(at->rotation());
    ai->comeInFrom(*this, waypointGroup, firstWaypoint, huntPlayer);
    // Leaving the inactive holder lets the soldier become active, so its place, route and spawner
    // must be set before this.
    o.setParent(nullptr, true);
    ++alive_;
    ++spawnedCount_;
    ai->startSpawn();
    ai->GoToPosition(moveTarget ? moveTarget->position() : at->position(), runToTarget);
    return Ref<NPCRecord>(ai);
}

Routine NPCSpawner::spawnLoop() {
    co_await WaitSeconds{spawnDelay};
    while (totalToSpawn <= 0 || spawnedCount_ < totalToSpawn) {
        // A refused spawn, for instance with maxAlive reached, is retried after a quarter of a
        // second, so a freed place is filled without waiting out another spawnInterval.
        if (SpawnOne()) co_await WaitSeconds{spawnInterval};
        else co_await WaitSeconds{0.25f};
    }
    // The routine is ending by itself, so the handle is cleared to keep StartSpawning and
    // StopSpawning from stopping a finished one.
    loop_ = {};
}

}  // namespace kit
