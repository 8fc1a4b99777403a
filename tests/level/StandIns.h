/*
 * Gives level builds inert components whose fields can be set by name, so a level can be loaded
 * without soldier behaviour behind it. Each type exposes its members through reflect and adds no
 * logic of its own, so the values stay as the level or the defaults left them. registerTypes puts
 * the types in the shared registry and has to run before content naming them is loaded, as
 * LevelTest does in its constructor.
 */
#pragma once
// Stand-ins for the soldier and kit components a level sets fields on, for the suites
// and benchmarks to use while those components are missing from the build.
#include <vector>

#include "app/TypeCatalog.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"

namespace levelfix {

// Stand-ins with the fields a level sets by name; registered only where the real
// component is missing from the build.
class AI : public engine::Component {
    ENGINE_TYPE(AI)
    static void reflect(engine::TypeBuilder<AI>& t) {
        // A new member needs an entry here as well, since only listed fields can be reached by
        // name.
        t.ENGINE_FIELD(AI, factionNum)
            .ENGINE_FIELD(AI, huntPlayer)
            .ENGINE_FIELD(AI, standWatch)
            .ENGINE_FIELD(AI, walkOnPatrol)
            .ENGINE_FIELD(AI, patrolOnce)
            .ENGINE_FIELD(AI, followOnUse)
            .ENGINE_FIELD(AI, waypointGroup)
            .ENGINE_FIELD(AI, firstWaypoint)
            .ENGINE_FIELD(AI, attackRange);
    }
    int factionNum = 1;
    // Values a soldier keeps when the level sets nothing: he walks his patrol, and the other
    // switches are off.
    bool huntPlayer = false, standWatch = false, walkOnPatrol = true, patrolOnce = false, followOnUse = false;
    engine::Ref<engine::GameObject> waypointGroup;
    int firstWaypoint = 1;
    float attackRange = 30;
};

class WaypointGroup : public engine::Component {
    ENGINE_TYPE(WaypointGroup)
    static void reflect(engine::TypeBuilder<WaypointGroup>& t) { t.ENGINE_FIELD(WaypointGroup, wayPoints); }
    std::vector<engine::Ref<engine::GameObject>> wayPoints;
};

class MoveTrigger : public engine::Component {
    ENGINE_TYPE(MoveTrigger)
    static void reflect(engine::TypeBuilder<MoveTrigger>& t) {
        t.ENGINE_FIELD(MoveTrigger, npcs)
            .ENGINE_FIELD(MoveTrigger, destination)
            .ENGINE_FIELD(MoveTrigger, leadPlayer)
            .ENGINE_FIELD(MoveTrigger, runToDestination);
    }
    std::vector<engine::Ref<engine::GameObject>> npcs;
    engine::Ref<engine::GameObject> destination;
    bool leadPlayer = false, runToDestination = false;
};

class NPCSpawner : public engine::Component {
    ENGINE_TYPE(NPCSpawner)
    static void reflect(engine::TypeBuilder<NPCSpawner>& t) {
        t.ENGINE_FIELD(NPCSpawner, npcTemplate)
            .ENGINE_FIELD(NPCSpawner, totalToSpawn)
            .ENGINE_FIELD(NPCSpawner, maxAlive)
            .ENGINE_FIELD(NPCSpawner, spawnInterval)
            .ENGINE_FIELD(NPCSpawner, huntPlayer)
            .ENGINE_FIELD(NPCSpawner, waypointGroup);
    }
    // Refers to a template, unlike waypointGroup below, which refers to an object in the level.
    engine::TemplateRef npcTemplate;
    int totalToSpawn = 1, maxAlive = 1;
    float spawnInterval = 5;
    bool huntPlayer = false;
    engine::Ref<engine::GameObject> waypointGroup;
};

inline void registerTypes() {
    sortie::registerAllTypes();
    auto& reg = engine::TypeRegistry::instance();
    if (!reg.find("AI")) engine::registerTypes<AI>();
    if (!reg.find("WaypointGroup")) engine::registerTypes<WaypointGroup>();
    if (!reg.find("MoveTrigger")) engine::registerTypes<MoveTrigger>();
    if (!reg.find("NPCSpawner")) engine::registerTypes<NPCSpawner>();
}

}  // namespace levelfix
