// First-person camera: wiring, the frame guard, the follow point, roll, stance and the landing dip.
#include "support/AllocationCounter.h"
#include "camera/RigFixture.h"

using engine::Vec3;

namespace {

// At game time 0 the frame finds the rig's parts but must not move the camera, so the local
// position set by hand survives. The next frame is the first that places it.
TEST_F(Rig, FirstFrameWiresTheRigAndLeavesTheCameraAlone) {
    build();
    playerGo->transform().setPosition({3, 0, 4});
    camGo->transform().setLocalPosition({0, 5, 0});
    rt.stepFrame();  // game time 0
    ASSERT_TRUE(cam->rigReady());
    EXPECT_EQ(rt.time().time, 0.0);
    EXPECT_EQ(camGo->transform().localPosition(), Vec3(0, 5, 0));
    EXPECT_EQ(cam->weaponObj.get(), weaponGo);
    EXPECT_EQ(cam->WalkerComponent.get(), walker);
    EXPECT_EQ(cam->LookComponent.get(), look);
    EXPECT_EQ(cam->WeaponsComponent.get(), weapons);
    EXPECT_FALSE(cam->RecenterComponent) << "no recentring on this player: accepted, stays empty";
    EXPECT_EQ(cam->offsetAmt, cam->offset);
    EXPECT_FALSE(cam->thirdPersonActive);

    frames(1);
    // Just loaded: the follow point is on the player at once; the eye height eases up.
    EXPECT_EQ(cam->tempLerpPos, Vec3(3, 0, 4));
    // One frame is enough for x and z to match the player exactly, while the height has merely
    // left 0. It takes the 60 frames below to come within a millimetre of midPos.
    Vec3 p = camGo->transform().position();
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.z, 4);
    EXPECT_GT(p.y, 0);
    EXPECT_EQ(pivotGo->transform().position(), p);
    frames(60);
    EXPECT_NEAR(camGo->transform().position().y, walker->midPos, 1e-3f);
}

TEST_F(Rig, PausedOnlyTheLandingDipKeepsTime) {
    build();
    start(90);
    walker->fallingDistance = 3;  // in the air
    frames(60);
    // The dip must not have begun before the pause, or landState being true later would prove
    // nothing.
    ASSERT_FALSE(cam->landState);
    Vec3 pos = camGo->transform().position();
    engine::Quat rot = camGo->transform().rotation();
    Vec3 follow = cam->tempLerpPos;

    rt.time().timeScale = 0;
    // The player's position, the lean and the landing all change while time stands still. Each
    // would show in the camera if its update ran during the pause.
    playerGo->transform().setPosition({10, 0, 10});
    walker->leanAmt = 1;
    walker->fallingDistance = 0;  // lands while paused
    frames(5);
    EXPECT_EQ(camGo->transform().position(), pos);
    EXPECT_EQ(camGo->transform().rotation(), rot);
    EXPECT_EQ(cam->tempLerpPos, follow);
    EXPECT_TRUE(cam->landState) << "the landing detector still runs";
    // The clock does not advance at time scale 0, so the start time still equals now() after five
    // paused frames.
    EXPECT_EQ(cam->landStartTime, now());
    EXPECT_EQ(cam->landValue, 0) << "no time passes, so the dip does not move";

    rt.time().timeScale = 1;
    frames(1);
    // The moved player must show at once when time resumes. This proves that the pause was what
    // held the camera.
    EXPECT_NE(camGo->transform().position(), pos);
}

TEST_F(Rig, TeleportFollowsWithoutLagForThreeQuartersOfASecond) {
    build();
    start(120);
    // Smoothing has to be at its full value first, so that the 0 seen after the teleport comes
    // from the teleport.
    EXPECT_NEAR(cam->lerpSpeedAmt, cam->camSmoothSpeed, 1e-6f);
    walker->fallingDistance = 3;
    frames(30);
    Vec3 to(250, 3, -40);
    playerGo->transform().setPosition(to);
    cam->playerTeleported(now(), to);
    walker->fallingDistance = 0;  // lands where it was put: a dip is due, but held at 0
    // At 60 frames a second, 40 frames last 0.67 s and stay inside the 0.75 s window. The 7 after
    // the loop bring the total to 47 frames, or 0.78 s.
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        to += Vec3(0.1f, 0, 0);  // walking on from the new spot
        playerGo->transform().setPosition(to);
        frames(1);
        // The player moves before every frame, so exact equality means that the follow point has
        // no lag at all, not just a small one.
        EXPECT_EQ(cam->tempLerpPos, to);
        EXPECT_EQ(cam->lerpSpeedAmt, 0);
        EXPECT_TRUE(finite(camGo->transform().position()));
        EXPECT_EQ(sights->jumpAmt, 0);
    }
    frames(7);  // just past 0.75 s: smoothing eases back in
    EXPECT_GT(cam->lerpSpeedAmt, 0);
    EXPECT_LT(cam->lerpSpeedAmt, cam->camSmoothSpeed);
}

TEST_F(Rig, RollReturnsAtSpeed32InTheFirstSecond) {
    build();
    sights->rollReturnSpeed = 4;
    sights->rollReturnSpeedSwim = 2;
    walker->leanAmt = 1;  // full lean: the roll settles at -3 degrees
    start(1);
    // Euler angles may come back in the range 0 to 360, where a roll of -3 reads as 357. Folding
    // values above 180 gives 357 - 360 = -3, which can be compared with signed limits.
    auto roll = [&] {
        float z = camGo->transform().localEulerAngles().z;
        return z > 180 ? z - 360 : z;
    };
    frames(8);
    EXPECT_EQ(cam->returnSpeedAmt, 32);
    EXPECT_NEAR(roll(), -3, 0.05f) << "fast return: settled within a few frames";
    while (rt.time().timeSinceLevelLoad() < 1.0) frames(1);
    frames(1);
    EXPECT_EQ(cam->returnSpeedAmt, 4);
    // Flipping the lean moves the target from -3 to 3 degrees. The same 8 frames that settled the
    // roll at speed 32 must leave it near the middle at speed 4.
    walker->leanAmt = -1;
    frames(8);
    EXPECT_GT(roll(), -1.5f) << "slow return: still on its way";
    EXPECT_LT(roll(), 1.5f);
    frames(120);
    EXPECT_NEAR(roll(), 3, 0.05f);
    // Being underwater switches the return speed to the swimming value and adds a look roll. The
    // flag stays set below, so the sprint case really has both states at once.
    cam->viewUnderwater = true;
    frames(1);
    EXPECT_EQ(cam->returnSpeedAmt, 2);
    EXPECT_FLOAT_EQ(cam->lookRollAmt, sights->swimLookRoll * -100);
    // Sprinting is asked first: a sprinting swimmer rolls as a sprinter, with no look roll.
    walker->sprintActive = true;
    frames(1);
    EXPECT_EQ(cam->rollAmt, sights->sprintStrafeRoll);
    EXPECT_EQ(cam->lookRollAmt, 0);
}

// Crouching counts only while moving, and swimming only while aiming. The factor scales
// offsetAmt.y, so a rig with an offset of 0.5 would have a prone target of -0.35.
TEST_F(Rig, StanceOffsetMovesOnlyTheThirdPersonPoint) {
    struct Case {
        const char* what;
        bool crouched, moving, prone, swimming, aiming;
        float factor;
    } cases[] = {
        {"standing", false, false, false, false, false, 0},
        {"crouch-walking", true, true, false, false, false, 0.5f},
        {"crouched, standing still", true, false, false, false, false, 0},
        {"prone", false, false, true, false, false, -0.7f},
        {"swimming and aiming", false, false, false, true, true, -0.3f},
        {"swimming", false, true, false, true, false, 0},
    };
    build();
    start(30);
    for (bool third : {false, true}) {
        cam->thirdPersonActive = third;
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (third ? ", third person" : ", first person"));
            walker->crouched = c.crouched;
            walker->moving = c.moving;
            walker->prone = c.prone;
            walker->swimming = c.swimming;
            player->zoomed = c.aiming;
            // stancePos is the target and stancePosAmt eases towards it. Three seconds let the
            // eased value arrive from the previous case, though it still gets the looser
            // tolerance.
            frames(180);
            float y = cam->offsetAmt.y;
            EXPECT_NEAR(cam->stancePos, c.factor * y, 1e-5f);
            EXPECT_NEAR(cam->stancePosAmt, c.factor * y, 1e-3f);
            Vec3 up = playerGo->transform().up();
            if (third) EXPECT_NEAR(glm::length(cam->camPos - (cam->tempLerpPos + up * cam->stancePosAmt)), 0, 1e-5f);
            else EXPECT_NEAR(cam->camPos.y, cam->tempLerpPos.y + cam->dampOrg, 1e-5f) << "eyes ignore the stance";
        }
    }
}

// The dip falls at one unit a second and rises at the same rate. Frames at t = 0 to 0.167 s make
// 11 steps down, to about -0.183, and 11 steps up bring it back to 0 at 0.35 s.
TEST_F(Rig, LandingDipAt60FramesASecond) {
    for (bool aiming : {false, true}) {
        SCOPED_TRACE(aiming ? "aiming" : "at the hip");
        build();
        start(30);
        walker->fallingDistance = 3;
        frames(60);
        ASSERT_FALSE(cam->landState);
        player->zoomed = aiming;
        walker->fallingDistance = 0;
        float prev = cam->landValue;
        float landed = now() + float(rt.fixedFrameTime());  // the next frame sees the landing
        for (int i = 0; i < 30; ++i) {
            frames(1);
            float t = now() - landed;
            float step = cam->landValue - prev;
            SCOPED_TRACE(t);
            // The gaps between these ranges leave the turning point and the last step unchecked,
            // because rounding of the float times could put a frame on either side.
            if (t < 0.17f) {
                EXPECT_NEAR(step, -1 / 60.0f, 1e-5f);
            } else if (t > 0.18f && t < 0.34f) {
                EXPECT_NEAR(step, 1 / 60.0f, 1e-5f);
            } else if (t > 0.36f) {
                EXPECT_EQ(cam->landValue, 0);
            }
            // The gun takes a share of the dip, smaller when aiming. At the lowest point of -0.183
            // that is about -0.055 at the hip and -0.018 when aiming.
            EXPECT_FLOAT_EQ(cam->gunDown, cam->landValue * (aiming ? 0.1f : 0.3f));
            EXPECT_FLOAT_EQ(sights->jumpAmt, cam->gunDown);
            prev = cam->landValue;
        }
        EXPECT_EQ(cam->landValue, 0);
        // The next pass builds another rig in the same runtime, so the old player and camera have
        // to go first.
        rt.destroy(*root);
        rt.destroy(*camGo);
        frames(1);
    }
}

TEST_F(Rig, ZeroSmoothTimesSnapInsteadOfGoingNaN) {
    build();
    cam->camSmoothSpeed = 0;
    walker->camDampSpeed = 0;
    start(60);
    for (int i = 0; i < 120; ++i) {
        // The player moves every frame, so any remaining smoothing would leave the follow point
        // behind and fail the exact comparison.
        Vec3 p(0.07f * i, 0, -0.05f * i);
        playerGo->transform().setPosition(p);
        frames(1);
        ASSERT_TRUE(finite(camGo->transform().position())) << i;
        EXPECT_EQ(cam->tempLerpPos, p);
        EXPECT_EQ(cam->dampOrg, walker->midPos);
    }
}

// Each case leaves out one piece and keeps the defaults for the others, so the logged name can be
// tied to that piece.
TEST_F(Rig, RigMissingAPieceSaysWhichOnceAndStaysPut) {
    struct Case {
        const char* missing;
        Pieces pieces;
    } cases[] = {
        {"the walker (Walker)", {.walker = false}},
        {"the iron sights (IronSights)", {.sights = false}},
        {"the input component (PlayerInput)", {.input = false}},
        {"the player component (PlayerCharacter)", {.player = false}},
        {"the player component's weaponObj", {.weaponObj = false}},
        {"the player weapons (PlayerWeapons)", {.weapons = false}},
        {"the gun sway (GunSway)", {.sway = false}},
        {"the look component (Look)", {.look = false}},
        {"the camera animation (CameraAnimation)", {.camAnim = false}},
        {"the animation controller (Animator)", {.animator = false}},
        {"the camera pivot", {.pivot = false}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.missing);
        // Moving the log mark before build() makes the counts cover this case alone. One
        // CameraControl line over all its frames means that the complaint neither repeats nor
        // brings others with it.
        logFrom = engine::Log::nextLine();
        build(c.pieces);
        camGo->transform().setPosition({0, 7, 0});
        start(30);
        EXPECT_FALSE(cam->rigReady());
        EXPECT_EQ(logged(c.missing), 1);
        EXPECT_EQ(logged("CameraControl"), 1);
        EXPECT_EQ(camGo->transform().position(), Vec3(0, 7, 0));
        rt.destroy(*root);
        rt.destroy(*camGo);
        frames(1);
    }
}

// Here the rig is complete and running before a piece disappears, so the check made at wiring
// cannot catch it. Sixty frames must still give a single line.
TEST_F(Rig, APieceDestroyedInPlayStopsTheCameraWithOneLine) {
    build();
    start(30);
    rt.destroy(*weaponGo);
    frames(60);
    EXPECT_EQ(logged("camera rig was destroyed"), 1);
    EXPECT_TRUE(finite(camGo->transform().position()));
}

TEST_F(Rig, SteadyFramesAllocateNothing) {
    build();
    wall({0, 1, -3}, {6, 4, 0.5f});
    start(120);
    for (bool third : {false, true}) {
        SCOPED_TRACE(third ? "third person" : "first person");
        cam->thirdPersonActive = third;
        input->moveY = third ? 1.0f : 0.0f;
        walker->moving = third;
        // Changing the view and starting to move may allocate while things settle, so a second
        // passes before counting starts.
        frames(60);
        long before = g_allocations.load();
        g_counting = true;
        for (int i = 0; i < 200; ++i) {
            playerGo->transform().setPosition({0, 0, 0.01f * i});
            // Calling onFrame() directly keeps the rest of the runtime's frame out of the count.
            // Counting stops before the expectation, which may allocate by itself.
            cam->onFrame();
        }
        g_counting = false;
        EXPECT_EQ(g_allocations.load() - before, 0);
    }
}

}  // namespace
