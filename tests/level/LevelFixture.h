#pragma once
// Shared set-up of the level suites: the game's types, stand-ins for the soldier and
// kit components while those are not in the build, and where NPC templates come from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/TypeCatalog.h"
#include "platform/engine/Component.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavigationWorld.h"

namespace levelfix {

// Stand-ins with the fields a level sets by name; registered only where the real
// component is missing from the build.
class AI : public engine::Component {
    ENGINE_TYPE(AI)
    static void reflect(engine::TypeBuilder<AI>& t) {
        t.field("factionNum", &AI::factionNum)
            .field("huntPlayer", &AI::huntPlayer)
            .field("standWatch", &AI::standWatch)
            .field("walkOnPatrol", &AI::walkOnPatrol)
            .field("patrolOnce", &AI::patrolOnce)
            .field("followOnUse", &AI::followOnUse)
            .field("waypointGroup", &AI::waypointGroup)
            .field("firstWaypoint", &AI::firstWaypoint)
            .field("attackRange", &AI::attackRange);
    }
    int factionNum = 1;
    bool huntPlayer = false, standWatch = false, walkOnPatrol = true, patrolOnce = false, followOnUse = false;
    engine::Ref<engine::GameObject> waypointGroup;
    int firstWaypoint = 1;
    float attackRange = 30;
};

class WaypointGroup : public engine::Component {
    ENGINE_TYPE(WaypointGroup)
    static void reflect(engine::TypeBuilder<WaypointGroup>& t) { t.field("wayPoints", &WaypointGroup::wayPoints); }
    std::vector<engine::Ref<engine::GameObject>> wayPoints;
};

class MoveTrigger : public engine::Component {
    ENGINE_TYPE(MoveTrigger)
    static void reflect(engine::TypeBuilder<MoveTrigger>& t) {
        t.field("npcs", &MoveTrigger::npcs)
            .field("destination", &MoveTrigger::destination)
            .field("leadPlayer", &MoveTrigger::leadPlayer)
            .field("runToDestination", &MoveTrigger::runToDestination);
    }
    std::vector<engine::Ref<engine::GameObject>> npcs;
    engine::Ref<engine::GameObject> destination;
    bool leadPlayer = false, runToDestination = false;
};

class NPCSpawner : public engine::Component {
    ENGINE_TYPE(NPCSpawner)
    static void reflect(engine::TypeBuilder<NPCSpawner>& t) {
        t.field("npcTemplate", &NPCSpawner::npcTemplate)
            .field("totalToSpawn", &NPCSpawner::totalToSpawn)
            .field("maxAlive", &NPCSpawner::maxAlive)
            .field("spawnInterval", &NPCSpawner::spawnInterval)
            .field("huntPlayer", &NPCSpawner::huntPlayer)
            .field("waypointGroup", &NPCSpawner::waypointGroup);
    }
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

// The shipped soldiers once they exist; until then the suite's own stand-ins,
// in a content folder that otherwise shows the real one.
inline bool realSoldiers() {
    return std::filesystem::exists(std::string(SORTIE_CONTENT_DIR) + "/templates/npc/Rifleman.json");
}
inline std::string contentRoot() {
    return realSoldiers() ? std::string(SORTIE_CONTENT_DIR) : std::string(SORTIE_TEST_DATA) + "/levelcontent";
}

class LevelTest : public ::testing::Test {
protected:
    LevelTest() {
        registerTypes();
        engine::Log::echoToStderr(false);
        engine::ContentLoader::setRoot(contentRoot());
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        cache = std::filesystem::path(::testing::TempDir()) / ("levels-" + name);
        std::filesystem::remove_all(cache);
        rt.system<engine::NavigationWorld>().setCacheDirectory(cache.string());
    }
    ~LevelTest() override {
        std::filesystem::remove_all(cache);
        engine::ContentLoader::setRoot(SORTIE_CONTENT_DIR);
    }
    engine::Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    std::filesystem::path cache;
};

}  // namespace levelfix
