// Soldiers a spawner builds ahead wait switched off, out of the fight, and come in as
// the ones it used to build at the spawn did; a spawner with no end builds more when its
// batch runs out.
#include "npc/NpcWorld.h"
#include "platform/engine/Content.h"
#include "platform/kit/NPCSpawner.h"

namespace npctest {
namespace {

bool registered(const NpcWorld& w, const kit::NPCRecord* ai) {
    for (auto& n : w.registry->Npcs)
        if (n.get() == ai) return true;
    return false;
}

TEST(SpawnerAhead, WaitingSoldiersStayOutOfTheFightAndComeInOneBySpawn) {
    struct Case {
        const char* what;
        int totalToSpawn, maxAlive, ahead, spawns;
    } cases[] = {
        {"a spawner with an end builds all it will release", 3, 1, 3, 3},
        {"one with no end builds twice its limit alive, then builds at the spawn", 0, 2, 4, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NpcWorld w(60, true);
        GameObject& s = w.rt.createObject("Spawner");
        s.transform().setPosition({-10, 0, 0});
        auto* spawner = s.addComponent<kit::NPCSpawner>();
        spawner->npcTemplate = ContentLoader::loadTemplate("templates/npc/Rifleman.json");
        spawner->totalToSpawn = c.totalToSpawn;
        spawner->maxAlive = c.maxAlive;
        spawner->spawnOnStart = false;
        auto& physics = w.rt.system<PhysicsWorld>();
        const int collidersBefore = physics.colliderCount();
        w.run(0.5f);
        ASSERT_EQ(spawner->builtAhead(), c.ahead);
        EXPECT_EQ(spawner->spawnedCount(), 0);
        EXPECT_EQ(w.rt.findObjectOfType<AI>(), nullptr) << "none is in the level";
        EXPECT_TRUE(w.registry->Npcs.empty()) << "none is a target";
        EXPECT_EQ(physics.colliderCount(), collidersBefore) << "none blocks a shot or a step";
        EXPECT_FALSE(physics.raycast({0, 1, -5}, {0, 0, 1}, 10)) << "a shot passes where they wait";

        spawner->maxAlive = 0;  // the limit alive is the loop's business; here every call spawns
        std::vector<Ref<kit::NPCRecord>> in;
        for (int i = 0; i < c.spawns; ++i) {
            Ref<kit::NPCRecord> ai = spawner->SpawnOne();
            ASSERT_TRUE(ai) << "spawn " << i;
            EXPECT_TRUE(ai->gameObject().activeInHierarchy());
            EXPECT_EQ(ai->gameObject().parent(), nullptr) << "it stands in the level on its own";
            EXPECT_EQ(spawner->builtAhead(), std::max(c.ahead - i - 1, 0));
            in.push_back(ai);
        }
        EXPECT_EQ(spawner->SpawnOne().get() == nullptr, c.totalToSpawn > 0) << "an end is an end";
        w.run(1);
        for (auto& ai : in) {
            ASSERT_TRUE(ai);
            EXPECT_TRUE(ai->spawned);
            EXPECT_TRUE(registered(w, ai.get())) << "every one that came in is in the fight";
            EXPECT_EQ(ai->SpawnerComponent.get(), spawner);
            ASSERT_TRUE(ai->vocalFx);
            EXPECT_EQ(&ai->vocalFx->gameObject(), &ai->gameObject());
        }
        EXPECT_GT(physics.colliderCount(), collidersBefore);
        // Each built its own body: no two share an object or a voice.
        for (size_t i = 0; i < in.size(); ++i)
            for (size_t k = i + 1; k < in.size(); ++k) {
                EXPECT_NE(&in[i]->gameObject(), &in[k]->gameObject());
                EXPECT_NE(in[i]->vocalFx.get(), in[k]->vocalFx.get());
            }
        // One that comes in and dies is reported to its spawner as before.
        const int alive = spawner->alive();
        kit::DamageInfo kill;
        kill.amount = 1000;
        in.front()->DamageComponent->takeDamage(kill);
        EXPECT_EQ(spawner->alive(), alive - 1);
    }
}

}  // namespace
}  // namespace npctest
