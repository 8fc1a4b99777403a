#pragma once
// Brings soldiers into a level from a template: a number at once or one by one, up to
// a limit alive at a time, optionally hunting the player or walking a route.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"

namespace kit {

class WaypointGroup;
class NPCRecord;

class NPCSpawner : public engine::Component {
    ENGINE_TYPE(NPCSpawner)
    static void reflect(engine::TypeBuilder<NPCSpawner>& t);

    // Each soldier to come is built ahead: content asking for more is refused.
    static constexpr int kMaxCount = 1000;

    engine::TemplateRef npcTemplate;
    std::vector<engine::Ref<engine::Transform>> spawnPoints;  // the spawner's own place when empty
    int totalToSpawn = 4;   // 0: no end
    int maxAlive = 2;
    float spawnDelay = 0.5f;     // before the first
    float spawnInterval = 3;     // between spawns
    bool huntPlayer = false;
    engine::Ref<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    engine::Ref<engine::Transform> moveTarget;  // home point given to each spawned soldier
    bool runToTarget = false;
    bool spawnOnStart = true;

    // Brings one soldier in now (when the limits allow); empty when it cannot.
    engine::Ref<NPCRecord> SpawnOne();
    // Builds, switched off, the soldiers still to come (all of them, or a batch for a spawner
    // with no end), so that a spawn mid-fight only sets one up and lets it in.
    void BuildAhead();
    int builtAhead() const { return int(ready_.size()); }
    void StartSpawning();
    void StopSpawning();
    void npcDied(NPCRecord& npc);
    int alive() const { return alive_; }
    int spawnedCount() const { return spawnedCount_; }

    void onFirstFrame() override;

private:
    engine::Routine spawnLoop();
    engine::GameObject& holder();
    NPCRecord* build();

    int alive_ = 0;
    int spawnedCount_ = 0;
    int nextPoint_ = 0;
    engine::RoutineHandle loop_{};
    engine::Ref<engine::GameObject> holder_;
    std::vector<engine::Ref<NPCRecord>> ready_;  // built ahead, switched off, in spawn order
};

}  // namespace kit
