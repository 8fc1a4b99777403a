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

    // Builds one soldier now (when the limits allow); empty when it cannot.
    engine::Ref<NPCRecord> SpawnOne();
    void StartSpawning();
    void StopSpawning();
    void npcDied(NPCRecord& npc);
    int alive() const { return alive_; }
    int spawnedCount() const { return spawnedCount_; }

    void onFirstFrame() override;

private:
    engine::Routine spawnLoop();
    engine::GameObject& holder();

    int alive_ = 0;
    int spawnedCount_ = 0;
    int nextPoint_ = 0;
    engine::RoutineHandle loop_{};
    engine::Ref<engine::GameObject> holder_;
};

}  // namespace kit
