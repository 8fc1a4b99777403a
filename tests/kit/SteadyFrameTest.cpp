// A player running, turning, firing and reloading in the practice yard allocates nothing
// once warmed up.
#include "KitFixture.h"
#include "platform/kit/ImpactMarks.h"
#include "support/AllocationCounter.h"

TEST_F(KitScene, PlayerFramesAllocateNothingInSteadyState) {
    rt->loadBuildList();
    rt->loadSceneNow(rt->sceneIndex("Sandbox"));
    auto* w = rt->find("Player/Weapons")->getComponent<kit::PlayerWeapons>();
    // Only the player: the yard's soldiers stand down (their own frames are measured on their side).
    for (const char* npc : {"Level/Rifleman1", "Level/Rifleman2", "Level/Heavy", "Level/Ally", "Level/PatrolSpawner"})
        if (auto* o = rt->find(npc)) o->setActive(false);
    frames(2);
    auto* gun = w->CurrentWeaponBehaviour.get();
    ASSERT_NE(gun, nullptr);
    gun->ammo = 100000;
    // The sound device's own voices are the audio system's business, measured elsewhere.
    for (int i = 0; i < w->weaponCount(); ++i)
        if (auto* g = w->weaponAt(i)) g->fireSound = g->shellSound = g->reloadSound = g->readySound = nullptr;
    in().setAxis("moveY", 0.8f);
    in().setAxis("moveX", 0.3f);
    in().setAxis("lookX", 0.5f);
    in().setAction("fire", true);
    seconds(6);  // through a reload and back to firing: every pool and buffer has grown
    int shots = gun->shotsFired;
    g_allocations = 0;
    g_counting = true;
    rt->stepFrames(120);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(gun->shotsFired, shots);
    EXPECT_GT(rt->find("ImpactMarks")->getComponent<kit::ImpactMarks>()->activeCount(), 0) << "the shots left marks";
}
