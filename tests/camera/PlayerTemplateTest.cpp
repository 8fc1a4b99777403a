// The camera on the real player template, driven through the engine's input as a player would.
#include <gtest/gtest.h>

#include <memory>

#include "app/TypeCatalog.h"
#include "camera/CameraControl.h"
#include "camera/PlayerCamera.h"
#include "platform/engine/Content.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/Layers.h"
#include "platform/kit/ThirdPersonCharacter.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WorldRecenter.h"

using engine::Vec3;

namespace {

// Each test gets its own runtime with the player template standing on a ground box. The raw
// pointers lead into objects that runtime owns, so they are good only from SetUp until TearDown
// resets it.
class PlayerTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        // The store becomes active before the runtime and the template exist, so preferences used
        // while they are built already go to this fixture's own store.
        engine::Prefs::setActive(&store);
        sortie::registerAllTypes();
        // A fixed step makes the timing independent of the machine: stepSeconds(1.5) is about 90
        // frames of 1/60 s.
        rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.fixedFrameTime = 1.0 / 60.0});
        auto& ground = rt->createObject("Ground");
        ground.setLayer(kit::layers::kGround);
        // A box 1 high centred at -0.5 has its top at y = 0, and the player is placed 0.02 above
        // that.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<engine::BoxCollider>()->setSize({80, 1, 80});
        auto tmpl = engine::ContentLoader::loadTemplate("templates/player/Player.json");
        player = &rt->instantiate(*tmpl);
        player->transform().setPosition({0, 0.02f, 0});
        camObj = player->find("CameraPivot/MainCamera");
        // A fatal failure here leaves SetUp at once; googletest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(camObj);
        cam = camObj->getComponent<sortie::CameraControl>();
        ASSERT_TRUE(cam);
        walker = player->find("FPSPlayer")->getComponent<kit::Walker>();
    }
    void TearDown() override {
        // The runtime goes first, so components being destroyed still find an active preference
        // store.
        rt.reset();
        engine::Prefs::setActive(nullptr);
    }
    // Holds the action for one frame and releases it for one, so a second tap is a new press. Each
    // call moves the game on by two frames.
    void tap(const char* action) {
        in().setAction(action, true);
        rt->stepFrames(1);
        in().setAction(action, false);
        rt->stepFrames(1);
    }
    engine::Input& in() { return rt->system<engine::Input>(); }

    engine::Prefs store;
    std::unique_ptr<engine::Runtime> rt;
    engine::GameObject *player = nullptr, *camObj = nullptr;
    sortie::CameraControl* cam = nullptr;
    kit::Walker* walker = nullptr;
};

TEST_F(PlayerTemplate, WiresFollowsTheEyesAndOrbitsOnTheToggle) {
    rt->stepSeconds(1.5);
    ASSERT_TRUE(cam->rigReady());
    EXPECT_EQ(cam->weaponObj.get(), player->find("Weapons"));
    EXPECT_TRUE(cam->RecenterComponent) << "the template's player recentres the world";
    EXPECT_TRUE(cam->CharacterComponent) << "the visible body registered itself";
    // The eye point is the walker's position raised by midPos. It is worked out again after every
    // move, because it is a copy and does not follow the walker.
    Vec3 eye = walker->transform().position() + Vec3(0, walker->midPos, 0);
    EXPECT_NEAR(glm::length(camObj->transform().position() - eye), 0, 0.02f);

    // The three cameras the match manager switches.
    auto* cameras = player->getComponent<sortie::PlayerCamera>();
    ASSERT_TRUE(cameras);
    EXPECT_EQ(cameras->MainCamer.get(), camObj);
    EXPECT_EQ(cameras->FpsCamer.get(), player->find("CameraPivot"));
    EXPECT_EQ(cameras->WeaponCamer.get(), player->find("CameraPivot/MainCamera/WeaponCamera"));

    // Walk forward in first person: the eyes come along.
    in().setAxis("moveY", 1);
    rt->stepSeconds(1);
    in().setAxis("moveY", 0);
    // Half a second without input lets the walker and the camera settle before they are compared;
    // the tolerance is still wider than at rest, 0.05 against 0.02.
    rt->stepSeconds(0.5);
    EXPECT_GT(walker->transform().position().z, 2);
    eye = walker->transform().position() + Vec3(0, walker->midPos, 0);
    EXPECT_NEAR(glm::length(camObj->transform().position() - eye), 0, 0.05f);

    // Third person: behind the player, the body drawn, the weapon view off.
    tap("toggleCamera");
    rt->stepSeconds(1.5);
    ASSERT_TRUE(cam->thirdPersonActive);
    // This vector runs from the camera to the player. The player walked along +z and has not
    // turned, so a positive z means the camera is behind.
    Vec3 behind = walker->transform().position() - camObj->transform().position();
    EXPECT_GT(behind.z, 5) << "the camera sits behind the player";
    auto* view = camObj->getComponent<engine::Camera>();
    // The mask holds one bit per layer, so only the body's bit is tested and the other layers may
    // be set or not.
    EXPECT_TRUE(view->cullingMask & int(kit::layers::bit(kit::layers::kPlayerBody)));
    EXPECT_FALSE(player->find("CameraPivot/MainCamera/WeaponCamera")->getComponent<engine::Camera>()->enabled());

    // A tap brings it back to the eyes.
    tap("toggleCamera");
    rt->stepSeconds(1.5);
    EXPECT_FALSE(cam->thirdPersonActive);
    eye = walker->transform().position() + Vec3(0, walker->midPos, 0);
    EXPECT_NEAR(glm::length(camObj->transform().position() - eye), 0, 0.05f);
}

// The visible body tells its animator what the legs do: still, walking or running.
TEST_F(PlayerTemplate, TheBodysAnimatorFollowsStillWalkAndRun) {
    rt->stepSeconds(1.0);
    auto* body = player->getComponentInChildren<kit::ThirdPersonCharacter>();
    ASSERT_TRUE(body);
    auto* anim = body->animator.get();
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->getInteger("AnimState"), 0) << "standing";
    in().setAxis("moveY", 1);
    rt->stepSeconds(0.5);
    EXPECT_EQ(anim->getInteger("AnimState"), 1) << "walking";
    // moveY is still 1 here, so sprint is added to a walk already under way and the state goes
    // from 1 to 2.
    in().setAction("sprint", true);
    rt->stepSeconds(0.5);
    EXPECT_EQ(anim->getInteger("AnimState"), 2) << "running";
    in().setAction("sprint", false);
    in().setAxis("moveY", 0);
    rt->stepSeconds(1.0);
    EXPECT_EQ(anim->getInteger("AnimState"), 0) << "stopped again";
}

}  // namespace
