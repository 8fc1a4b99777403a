// A spawner whose soldier is taken away by its spawn-chance roll before it fights.
#include "FightWorld.h"

#include "platform/kit/NPCSpawner.h"

namespace fight {
namespace {

// The shipped rifleman with its chance of turning up set to `chance`.
TemplateRef rifleman(float chance) {
    // The chance is written into a Template of this test's own, made from the loaded one, not into
    // the object the loader hands back.
    auto t = std::make_shared<Template>(*ContentLoader::loadTemplate("templates/npc/Rifleman.json"));
    // Goes down from the root to its "components" list, then to the entry typed "AI", then to that
    // entry's "fields". If no entry matches, nothing is set and the template keeps its own chance.
    for (auto& c : t->root.asMap())
        if (c.first == "components")
            for (Value& comp : c.second.asList())
                if (comp.find("type")->asString() == "AI")
                    for (auto& f : comp.asMap())
                        if (f.first == "fields") f.second.set("randomSpawnChance", double(chance));
    return t;
}

TEST(SpawnRoll, ASoldierRolledAwayIsNotCountedAliveAndTheSpawnerGoesOn) {
    struct Case {
        float chance;
        bool stays;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chance);
        FightWorld w("size 60 60\nplayer 0 -25 yaw=0\n");
        GameObject& s = w.rt.createObject("Gate", w.level);
        s.transform().setPosition({0, 0, 20});
        auto* spawner = s.addComponent<kit::NPCSpawner>();
        spawner->npcTemplate = rifleman(c.chance);
        // Zero does not mean no spawns here: the rolled-away case below expects at least four.
        spawner->totalToSpawn = 0;
        spawner->maxAlive = 1;
        spawner->spawnDelay = 0.5f;
        spawner->spawnInterval = 1;
        // With a 0.5 s delay and a 1 s interval, six seconds has room for about six spawns, so
        // asking for four leaves slack.
        w.run(6);
        if (c.stays) {
            EXPECT_EQ(spawner->spawnedCount(), 1) << "one alive at most";
            EXPECT_EQ(spawner->alive(), 1);
        } else {
            EXPECT_GE(spawner->spawnedCount(), 4) << "each one rolled away makes room for the next";
            EXPECT_EQ(spawner->alive(), 0);
            EXPECT_EQ(w.rt.findObjectOfType<AI>(), nullptr);
        }
    }
}

}  // namespace
}  // namespace fight
