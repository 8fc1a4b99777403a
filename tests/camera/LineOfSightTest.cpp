// The angle clamp, the spring the camera smooths with, and the third-person line-of-sight test.
#include <gtest/gtest.h>

#include <cmath>

#include "app/TypeCatalog.h"
#include "camera/CameraControl.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"

using namespace engine;
using sortie::CameraControl;

namespace {

TEST(ClampAngle, ReducesByTheRemainderThenClamps) {
    struct {
        float angle, min, max, expect;
    } cases[] = {
        {725, -360, 360, 5},  {-400, -360, 360, -40}, {-30, -25, 85, -25}, {100, -25, 85, 85},
        {40, -25, 85, 40},    {445, -25, 85, 85},     {-385, -25, 85, -25}, {360, -360, 360, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.expect);
    }
}

TEST(Spring, PublishedCriticallyDampedStepAndSnap) {
    // One step of the published spring: from 0 toward 1, smooth time 1, 0.1 s.
    float v = 0;
    float x = math::smoothDamp(0.0f, 1.0f, v, 1.0f, 0.1f);
    EXPECT_NEAR(x, 0.017262f, 1e-5f);
    EXPECT_NEAR(v, 0.327579f, 1e-5f);
    // About the smooth time to get most of the way, and never past the target.
    Vec3 vv(0), p(0);
    for (int i = 0; i < 60; ++i) p = math::smoothDamp(p, Vec3(0, 0, 10), vv, 0.25f, 1 / 60.0f);
    EXPECT_GT(p.z, 9.0f);
    EXPECT_LE(p.z, 10.0f);
    // A smooth time of zero (or below the floor) lands on the target, finite, at rest.
    for (float st : {0.0f, 1e-6f, -1.0f}) {
        SCOPED_TRACE(st);
        Vec3 vel(3, 4, 5);
        Vec3 out = math::smoothDamp(Vec3(1, 2, 3), Vec3(7, 8, 9), vel, st, 1 / 60.0f);
        EXPECT_EQ(out, Vec3(7, 8, 9));
        EXPECT_EQ(vel, Vec3(0));
        float fv = 2;
        EXPECT_EQ(math::smoothDamp(1.0f, 5.0f, fv, st, 1 / 60.0f), 5.0f);
        EXPECT_EQ(fv, 0.0f);
    }
    // No time passing moves nothing.
    float still = 1;
    EXPECT_EQ(math::smoothDamp(2.0f, 5.0f, still, 0.1f, 0.0f), 2.0f);
}

class LineOfSight : public ::testing::Test {
protected:
    void SetUp() override { sortie::registerAllTypes(); }
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    CameraControl& cam = *rt.createObject("Main Camera").addComponent<CameraControl>();

    GameObject& wall(const char* name, float z, const char* tag = "Untagged", int layer = 0) {
        GameObject& o = rt.createObject(name);
        o.setLayer(layer);
        o.setTag(tag);
        o.transform().setPosition({0, 1, z});
        o.addComponent<BoxCollider>()->setSize({4, 4, 0.5f});
        return o;
    }
};

TEST_F(LineOfSight, PullInFromTheNearestHit) {
    cam.zoomDistance = 6.5f;
    cam.clipMask = int(layerBit(0) | layerBit(10));
    // A wall whose near face is 3 from the orbit centre (sphere radius 0.3 touches at 3).
    wall("Wall", 3.55f);
    EXPECT_NEAR(cam.AdjustLineOfSight({0, 1, 0}, {0, 0, 1}), -4.0f, 1e-3f);
    // Clear the other way; not normalised directions work the same.
    EXPECT_EQ(cam.AdjustLineOfSight({0, 1, 0}, {0, 0, -1}), 0.0f);
    EXPECT_NEAR(cam.AdjustLineOfSight({0, 1, 0}, {0, 0, 2.5f}), -4.0f, 1e-3f);
}

TEST_F(LineOfSight, TagsLayersAndRangeLetTheCameraStayOut) {
    // A near wall at 3 and a plain wall behind it at 5.
    struct Case {
        const char* what;
        const char* tag;
        int layer;
        float zoom;
        Vec3 dir;
        float expect;
    } cases[] = {
        {"untagged scenery", "Untagged", 0, 6.5f, {0, 0, 1}, -4.0f},
        {"a usable object, even with a wall behind", "Usable", 0, 6.5f, {0, 0, 1}, 0.0f},
        {"a no-hit-mark object, even with a wall behind", "NoHitMark", 0, 6.5f, {0, 0, 1}, 0.0f},
        {"a layer outside the clip mask: the wall behind counts", "Untagged", 5, 6.5f, {0, 0, 1}, -2.0f},
        {"beyond the zoom distance", "Untagged", 0, 2.0f, {0, 0, 1}, 0.0f},
        {"no zoom distance", "Untagged", 0, 0.0f, {0, 0, 1}, 0.0f},
        {"a zero direction", "Untagged", 0, 6.5f, {0, 0, 0}, 0.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& near = wall("Near", 3.55f, c.tag, c.layer);
        GameObject& far = wall("Far", 5.55f);
        cam.clipMask = int(layerBit(0));
        cam.zoomDistance = c.zoom;
        float got = cam.AdjustLineOfSight({0, 1, 0}, c.dir);
        EXPECT_NEAR(got, c.expect, 1e-3f);
        rt.destroy(near);
        rt.destroy(far);
        rt.stepFrame();
    }
}

}  // namespace
