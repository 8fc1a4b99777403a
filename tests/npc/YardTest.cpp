// The practice yard as a player meets it: soldiers that have started looking around still
// take the player's orders and bullets.
#include <gtest/gtest.h>

#include "ai/AI.h"
#include "app/TypeCatalog.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/kit/Look.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMover.h"
#include "platform/engine/input/Input.h"

namespace {

using namespace engine;

// Loads the real Sandbox scene instead of building a level from parts. The component pointers
// belong to objects owned by rt and are valid only while it lives.
struct YardRun {
    Runtime rt{{.fixedFrameTime = 1.0 / 60, .seed = 5}};
    kit::Look* look = nullptr;
    kit::PlayerCharacter* pc = nullptr;
    YardRun() {
        sortie::registerAllTypes();
        Random::seed(5);
        rt.system<NavigationWorld>().setCacheDirectory("");
        rt.loadBuildList();
        rt.loadSceneNow(rt.sceneIndex("Sandbox"));
        look = rt.find("Player/CameraPivot")->getComponent<kit::Look>();
        pc = rt.find("Player/FPSPlayer")->getComponent<kit::PlayerCharacter>();
        // Soldiers in the yard may shoot during the stepped seconds, and the player has to outlast
        // them.
        pc->invulnerable = true;
    }
    // Only stores the angles; callers step frames afterwards so that the view has turned before
    // they use or fire.
    void face(float yaw, float pitch = 0) {
        look->yaw = yaw;
        look->pitch = pitch;
    }
};

TEST(PracticeYard, TheAllyTakesTheUseActionAfterItHasLookedAround) {
    YardRun y;
    auto* ally = y.rt.find("Level/Ally")->getComponent<sortie::AI>();
    // Long enough to pass the first second after spawning, in which a soldier's sense call changes
    // nothing.
    y.rt.stepSeconds(1.5);
    ASSERT_TRUE(ally->collisionState);  // its hit boxes no longer touch the player's capsule
    y.face(128.66f);  // towards it, beside the start
    y.rt.stepFrames(2);
    EXPECT_TRUE(y.pc->UseAction());
    EXPECT_TRUE(ally->followPlayer);
}

TEST(PracticeYard, ThePlayersBulletsHitASoldier) {
    YardRun y;
    auto* target = y.rt.find("Level/Rifleman1");
    auto* damage = target->getComponent<kit::NPCDamage>();
    y.rt.find("Player/FPSPlayer")->getComponent<kit::PlayerMover>()->MovePlayer({-6, 0.05f, 24}, 0);
    y.face(0, 2);
    y.rt.stepSeconds(1.5);
    ASSERT_TRUE(target->getComponent<sortie::AI>()->collisionState);
    auto& in = y.rt.system<Input>();
    // The action is held for 0.6 s, or 36 frames, and then released, so the shots go through the
    // normal input path.
    in.setAction("fire", true);
    y.rt.stepSeconds(0.6);
    in.setAction("fire", false);
    y.rt.stepFrames(2);
    // The number of hits is left open: any loss of hit points shows that bullets still reach a
    // soldier whose collisionState is set.
    EXPECT_LT(damage->hitPoints, damage->initialHitPoints);
}

}  // namespace
