#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"

using namespace engine;

namespace {

TEST(Input, AKeyTappedInsideOneFrameStillWentDownThatFrame) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    Input& in = rt.system<Input>();
    in.keyEvent(Key::Escape, true);
    // Both events arrive before the frame, so comparing key state between frames would miss the
    // tap.
    in.keyEvent(Key::Escape, false);
    rt.stepFrames(1);
    EXPECT_TRUE(in.backPressed());
    EXPECT_TRUE(in.actionDown("back"));
    rt.stepFrames(1);
    EXPECT_FALSE(in.backPressed());
    EXPECT_FALSE(in.action("back"));
}

TEST(Input, HeldKeysAndOverridesLastUntilChanged) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    Input& in = rt.system<Input>();
    in.keyEvent(Key::Space, true);
    rt.stepFrames(1);
    EXPECT_TRUE(in.actionDown("jump"));
    rt.stepFrames(3);
    EXPECT_TRUE(in.action("jump"));
    EXPECT_FALSE(in.actionDown("jump"));
    in.keyEvent(Key::Space, false);
    rt.stepFrames(1);
    EXPECT_TRUE(in.actionUp("jump"));

    in.setAction("fire", true);
    rt.stepFrames(1);
    EXPECT_TRUE(in.actionDown("fire"));
    rt.stepFrames(5);
    EXPECT_TRUE(in.action("fire"));
    in.setAction("fire", false);
    rt.stepFrames(1);
    EXPECT_FALSE(in.action("fire"));
    EXPECT_TRUE(in.actionUp("fire"));
}

TEST(Input, AxesFromKeysPadsWheelAndOverrides) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    Input& in = rt.system<Input>();
    in.keyEvent(Key::D, true);
    in.keyEvent(Key::Right, true);
    // The pad reports forward as negative; moveY turns the sign round.
    in.padAxis(PadAxis::LeftY, -0.8f);  // stick pushed forward
    in.mouseWheel(2);
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(in.axis("moveX"), 1);  // two keys still make full deflection
    EXPECT_NEAR(in.axis("moveY"), 0.8f, 1e-6);
    // Two notches read as 0.2. "scroll" and "Mouse Scroll Wheel" name the same axis, as the
    // override below shows.
    EXPECT_NEAR(in.axis("Mouse Scroll Wheel"), 0.2f, 1e-6);
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(in.axis("scroll"), 0);  // wheel notches last one frame
    in.padAxis(PadAxis::LeftY, 0.1f);       // inside the dead zone
    in.setAxis("scroll", -0.5f);
    rt.stepFrames(3);
    EXPECT_FLOAT_EQ(in.axis("moveY"), 0);
    EXPECT_FLOAT_EQ(in.axis("Mouse Scroll Wheel"), -0.5f);
    // D and Right were never released, so moveX would otherwise still read 1.
    in.releaseAll();
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(in.axis("moveX"), 0);
}

TEST(Input, OnlyACapturedPointerTurnsTheView) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    Input& in = rt.system<Input>();
    // Free pointer (after Resume, on its way to a button): its motion looks nowhere.
    in.mouseMotion({400, 300}, {120, -40});
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(in.axis("lookX"), 0);
    EXPECT_FLOAT_EQ(in.axis("lookY"), 0);
    EXPECT_EQ(in.mousePosition(), Vec2(400, 300));  // the UI still follows it
    // Captured: the same motion turns the view, one frame only.
    in.setPointerCaptured(true);
    in.mouseMotion({400, 300}, {120, -40});
    rt.stepFrames(1);
    EXPECT_NEAR(in.axis("lookX"), 12, 1e-4);
    EXPECT_NEAR(in.axis("Mouse Y"), 4, 1e-4);
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(in.axis("lookX"), 0);
    // Let go again (Escape): motion is the pointer's, and the driver's look still counts.
    in.setPointerCaptured(false);
    in.mouseMotion({10, 10}, {-300, 0});
    in.setAxis("lookX", 0.5f);
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(in.axis("lookX"), 0.5f);
}

}  // namespace
