// What is built ahead goes with its scene: replaying a level (a mission restarted, the ladder
// played round) lays out no more records and keeps no more room than one play of it wanted.
#include "kit/KitFixture.h"
#include "platform/engine/physics/PhysicsWorld.h"

namespace {

TEST_F(KitScene, ReplayingALevelLaysOutNoMoreAhead) {
    rt->loadBuildList();
    const int yard = rt->sceneIndex("Sandbox");  // a patrol spawner and the player's grenades
    ASSERT_GE(yard, 0);
    auto& physics = rt->system<engine::PhysicsWorld>();
    size_t spare = 0, room = 0;
    for (int play = 0; play < 5; ++play) {
        SCOPED_TRACE("play " + std::to_string(play + 1));
        rt->loadSceneNow(yard);
        frames(3);
        EXPECT_GT(rt->roomKeptAhead(), 0u);
        // The first play fills what the level wants; the second meets what the first gave back.
        if (play == 1) {
            spare = physics.spareRecords();
            room = rt->roomKeptAhead();
        } else if (play > 1) {
            EXPECT_EQ(physics.spareRecords(), spare) << "collider records pile up";
            EXPECT_EQ(rt->roomKeptAhead(), room) << "the frame lists keep ever more room";
        }
    }
}

}  // namespace
