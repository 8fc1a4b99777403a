// Third-person camera: the toggle, free orbit, zoom, scope-forced first person, the wall pull-in
// and the switch back.
#include "camera/RigFixture.h"
#include "platform/engine/input/Input.h"

using engine::Vec3;

namespace {

// Checks how the camera enters, behaves in and leaves third person, on a rig that has already run
// for 1.5 s in first person. Tests go in through enterThirdPerson, change the look, input, weapon
// or scene, step some frames and read the camera's public state. Leaving by a tap takes several
// frames, which framesToFirstPerson counts, while a scope switches within one frame. Timings are
// expressed as frame counts at 60 a second, so changing the rig's frame time would shift the
// thresholds these tests rely on.
class ThirdPerson : public Rig {
protected:
    void SetUp() override {
        Rig::SetUp();
        build();
        start(90);
    }
    // The switch itself happens on the press frame; the further 60 frames give the eased distance
    // a second to settle. The hold flag is down again by then, so no press is pending.
    void enterThirdPerson() {
        pressToggle(false);
        ASSERT_TRUE(cam->thirdPersonActive);
        frames(60);
    }
    // Frames until the camera is back in first person; -1 when it never gets there.
    int framesToFirstPerson(int limit = 240) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (!cam->thirdPersonActive) return i;
        }
        return -1;
    }
};

TEST_F(ThirdPerson, PressInFirstPersonSwitchesAtOnceAndIsSpent) {
    pressToggle(false);
    EXPECT_TRUE(cam->thirdPersonActive) << "on the frame of the press";
    EXPECT_TRUE(cam->tpPressState);
    EXPECT_TRUE(cam->tpState) << "the entry set-up ran on that frame";
    // Entry starts at 65 percent of the largest zoom, which leaves room to zoom both ways.
    EXPECT_FLOAT_EQ(cam->zoomDistance, cam->maxZoom * 0.65f);
    EXPECT_FALSE(sway->enabled());
    releaseToggle();  // released at once: no tap back
    frames(120);
    EXPECT_TRUE(cam->thirdPersonActive);
    EXPECT_FALSE(cam->tpSwitching);
    EXPECT_TRUE(look->thirdPerson);
}

TEST_F(ThirdPerson, ThirdPersonShowsTheBodyAndHidesTheWeaponView) {
    namespace layers = kit::layers;
    // Kept from before the switch, because leaving must restore this exact mask and not merely
    // clear the body layer.
    const int firstPerson = view->cullingMask;
    EXPECT_TRUE(weaponView->enabled());
    enterThirdPerson();
    EXPECT_TRUE(view->cullingMask & int(layers::bit(layers::kPlayerBody)));
    EXPECT_FALSE(view->cullingMask & int(layers::bit(layers::kWeaponView)));
    EXPECT_TRUE(view->cullingMask & 1) << "the world is still drawn";
    EXPECT_FALSE(weaponView->enabled());
    pressToggle(false);
    releaseToggle();
    ASSERT_GT(framesToFirstPerson(), 0);
    EXPECT_EQ(view->cullingMask, firstPerson);
    EXPECT_TRUE(weaponView->enabled());
}

TEST_F(ThirdPerson, TapSwitchesBackAndLeavingRestoresLookAndSway) {
    enterThirdPerson();
    look->yaw = 30;
    look->pitch = 10;
    frames(30);
    pressToggle(false);
    EXPECT_FALSE(cam->tpPressState);
    releaseToggle();
    EXPECT_TRUE(cam->tpSwitching);
    int n = framesToFirstPerson();
    ASSERT_GT(n, 0);
    EXPECT_FALSE(cam->tpSwitching);
    EXPECT_EQ(cam->zoomDistance, 0);
    EXPECT_EQ(cam->smoothedDistance, 0);
    frames(1);  // the first first-person frame puts the look and sway back
    EXPECT_FALSE(cam->tpState);
    EXPECT_TRUE(look->enabled());
    EXPECT_TRUE(sway->enabled());
    EXPECT_EQ(look->yaw, 30);
    EXPECT_EQ(look->pitch, 10);
    EXPECT_FALSE(look->thirdPerson);
    Vec3 fwd = pivotGo->transform().forward();
    // The yaw is measured from +z toward +x. Pitch shortens x and z by the same factor, so it does
    // not disturb the angle.
    EXPECT_NEAR(std::atan2(fwd.x, fwd.z) * engine::math::kRad2Deg, 30, 0.01f);
    EXPECT_GT(fwd.y, 0) << "pitch 10 looks up";
}

TEST_F(ThirdPerson, TapIsRefusedWithoutFirstPersonAndDoesNotRestartASwitch) {
    cam->allowFirstPerson = false;
    enterThirdPerson();
    pressToggle(false);
    releaseToggle();
    EXPECT_FALSE(cam->tpSwitching);
    frames(120);
    EXPECT_TRUE(cam->thirdPersonActive);

    // Two switches back, one with a second tap during it, end on the same frame.
    cam->allowFirstPerson = true;
    pressToggle(false);
    releaseToggle();
    int plain = framesToFirstPerson();
    // The second run spends 4 frames before it starts counting, so the switch must last longer
    // than that to be still under way at the second tap.
    ASSERT_GT(plain, 5);
    frames(30);
    enterThirdPerson();
    pressToggle(false);
    releaseToggle();
    frames(2);
    pressToggle(false);
    releaseToggle();
    EXPECT_TRUE(cam->tpSwitching);
    // The 4 are the 2 plain frames, the second press and the second release, all after the first
    // release where the plain count began. A restarted switch would end later and break the sum.
    EXPECT_EQ(framesToFirstPerson() + 4, plain);
}

TEST_F(ThirdPerson, HoldOrbitsFreelyButNeverWhileAiming) {
    enterThirdPerson();
    pressToggle(true);
    frames(6);  // 0.1 s
    EXPECT_FALSE(cam->rotating);
    // With the press frame and the 6 before, this makes 15 frames of holding, or 0.25 s.
    frames(9);  // past 0.2 s
    EXPECT_TRUE(cam->rotating);
    EXPECT_FALSE(cam->angleState) << "standing still: free orbit";
    EXPECT_TRUE(look->idleRotate);
    frames(30);  // held past 30 frame times: the release is no tap
    releaseToggle();
    EXPECT_FALSE(cam->rotating);
    EXPECT_FALSE(cam->tpSwitching);

    // The hold below lasts a full second, so the aim and not a short press is what keeps the orbit
    // off.
    player->zoomed = true;
    pressToggle(true);
    frames(60);
    EXPECT_FALSE(cam->rotating);
    releaseToggle();
}

TEST_F(ThirdPerson, WheelZoomsOnlyWhileOrbiting) {
    auto& wheel = rt.system<engine::Input>();
    enterThirdPerson();
    float start = cam->zoomDistance;
    wheel.setAxis("Mouse Scroll Wheel", 0.1f);
    frames(5);
    EXPECT_EQ(cam->zoomDistance, start) << "not orbiting";
    pressToggle(true);
    frames(20);
    ASSERT_TRUE(cam->rotating);
    frames(1);
    float before = cam->zoomDistance;
    frames(1);
    // The axis stays at 0.1, so one frame moves the distance by 0.1 * 5 = 0.5.
    EXPECT_NEAR(cam->zoomDistance, before - 0.5f, 1e-4f) << "scroll up pulls in, 5 units a notch";
    // A full notch asks for 5 units a frame, enough over 30 frames to run into the limit and show
    // that the distance stops there.
    wheel.setAxis("Mouse Scroll Wheel", 1);
    frames(30);
    EXPECT_EQ(cam->zoomDistance, cam->minZoom);
    wheel.setAxis("Mouse Scroll Wheel", -1);
    frames(30);
    EXPECT_EQ(cam->zoomDistance, cam->maxZoom);
    wheel.setAxis("Mouse Scroll Wheel", 0);
}

TEST_F(ThirdPerson, AimZoomWaitsForTheWeaponAndRestoresTheDistance) {
    enterThirdPerson();
    float saved = cam->zoomDistance;
    // Ready time is 0.3 s, or 18 frames. The first check comes after 13 frames and is too early;
    // the second comes after 25, so by then the melee delay alone holds the zoom back.
    weapons->switchTime = now();  // just switched: ready 0.3 s from now
    player->zoomed = true;
    frames(1);
    EXPECT_TRUE(cam->zoomState);
    EXPECT_EQ(cam->previousZoomDist, saved);
    EXPECT_EQ(cam->zoomDistance, saved);
    frames(12);
    EXPECT_EQ(cam->zoomDistance, saved) << "not ready yet";
    gun->meleeSwingDelay = 0.2f;
    frames(12);
    EXPECT_EQ(cam->zoomDistance, saved) << "mid melee swing";
    gun->meleeSwingDelay = 0;
    frames(1);
    EXPECT_EQ(cam->zoomDistance, cam->minZoom);
    EXPECT_TRUE(cam->angleState) << "aiming keeps the camera behind the aim";
    frames(60);
    player->zoomed = false;
    frames(1);
    EXPECT_FALSE(cam->zoomState);
    EXPECT_EQ(cam->zoomDistance, saved);
}

TEST_F(ThirdPerson, PitchStaysInItsRange) {
    enterThirdPerson();
    struct {
        // The expected angle is pitch plus recoil, limited to -25 to 85: 80 + 20 = 100 becomes 85,
        // while -20 - 3 = -23 passes unchanged. The limit applies to the sum, not to the pitch
        // alone.
        float pitch, recoil, expect;
    } cases[] = {{30, 10, 40}, {100, 0, 85}, {80, 20, 85}, {-60, 0, -25}, {-20, -3, -23}, {170, 0, 85}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.pitch + c.recoil);
        look->pitch = c.pitch;
        look->recoilX = c.recoil;
        frames(1);
        EXPECT_FLOAT_EQ(cam->vertical, c.expect);
    }
}

TEST_F(ThirdPerson, ScopeForcesFirstPersonWhileAiming) {
    gun->fpZoomForTp = true;
    enterThirdPerson();
    // Five seconds since the last weapon switch is well past the ready time, so aiming can take
    // effect on the next frame.
    weapons->switchTime = now() - 5;
    player->zoomed = true;
    frames(1);
    EXPECT_FALSE(cam->thirdPersonActive) << "at once, no switching animation";
    EXPECT_TRUE(cam->tpScopeState);
    frames(30);
    EXPECT_FALSE(cam->thirdPersonActive);
    player->zoomed = false;
    frames(1);
    EXPECT_TRUE(cam->thirdPersonActive);
    EXPECT_FALSE(cam->tpScopeState);
}

TEST_F(ThirdPerson, WallPullsInAtOnceAndLetsGoSmoothly) {
    // Yaw 0 places the camera on the -z side of the orbit centre, where the walls below are put.
    look->yaw = 0;
    enterThirdPerson();
    frames(120);
    // Measured from the orbit centre the camera itself uses, so the result is the real camera
    // distance after any pull-in.
    auto distance = [&] { return glm::length(camGo->transform().position() - cam->targetPos2); };
    float clear = distance();
    EXPECT_GT(clear, 5.5f);

    // A wall 2 behind the orbit centre.
    engine::GameObject& w = wall(cam->targetPos2 + Vec3(0, 0, -2.5f), {8, 8, 0.5f});
    frames(1);
    EXPECT_LT(cam->currentDistance, cam->targetDistance + 0.5f + 1e-4f);
    EXPECT_LT(distance(), 2.3f) << "in front of the wall on the next frame";
    frames(30);
    EXPECT_LT(distance(), 2.0f);
    EXPECT_TRUE(finite(camGo->transform().position()));

    rt.destroy(w);
    frames(2);
    // Pulling in must be immediate or the wall would cover the view, but letting go is eased: two
    // frames may not bring the camera back to its full distance.
    EXPECT_LT(distance(), 3.0f) << "out again, not in one jump";
    frames(120);
    EXPECT_NEAR(distance(), clear, 0.05f);

    // A usable object or a no-hit-mark object between does not pull the camera in.
    for (const char* tag : {"Usable", "NoHitMark"}) {
        SCOPED_TRACE(tag);
        engine::GameObject& t = wall(cam->targetPos2 + Vec3(0, 0, -2.5f), {8, 8, 0.5f}, tag);
        frames(5);
        // Zero means the line-of-sight test asked for no pull-in.
        EXPECT_EQ(cam->targetDistance, 0);
        EXPECT_NEAR(distance(), clear, 0.05f);
        rt.destroy(t);
        frames(1);
    }
}

TEST_F(ThirdPerson, FollowModeTurnsThePivotFreeOrbitTheCamera) {
    enterThirdPerson();
    input->moveY = 1;
    frames(30);
    EXPECT_TRUE(cam->angleState);
    EXPECT_FALSE(look->idleRotate);
    // When following, the pivot carries the orbit and the camera rests at its origin; in free
    // orbit the camera's own rotation is the one that matches.
    EXPECT_EQ(camGo->transform().localPosition(), Vec3(0));
    EXPECT_NEAR(engine::math::angle(pivotGo->transform().rotation(), cam->camRotation), 0, 0.01f);
    input->moveY = 0;
    frames(30);
    EXPECT_FALSE(cam->angleState);
    EXPECT_TRUE(look->idleRotate);
    EXPECT_NEAR(engine::math::angle(camGo->transform().rotation(), cam->camRotation), 0, 0.01f);
}

TEST_F(ThirdPerson, DegenerateOrbitStaysFinite) {
    // No zoom room at all: the eased distance decays toward 0 and the side offset over it
    // would overflow.
    cam->maxZoom = 0;
    cam->minZoom = 0;
    enterThirdPerson();
    // Twenty seconds of frames let the eased distance shrink very close to zero, where a division
    // by it would show up as a non-finite position.
    for (int i = 0; i < 1200; ++i) {
        frames(1);
        ASSERT_TRUE(finite(camGo->transform().position())) << i;
        ASSERT_TRUE(finite(pivotGo->transform().position())) << i;
    }
}

}  // namespace
