/*
 * Checks engine helpers against known numbers: the frame clock, the seeded random source, rotation
 * and smoothing functions, and world positions under a parent. The clock and transform tests step
 * or fill a Runtime, while the random and maths tests call functions directly. Random's state is
 * global, so it is seeded here before numbers are drawn.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/Random.h"

using namespace enginetest;
using engine::Runtime;
using engine::Vec3;
namespace m = engine::math;

namespace {

TEST(Time, FixedStepsScaleAndSceneLoadClock) {
    useTestContent();
    Runtime rt(fixed());
    rt.setBuildList({{"Empty", "scenes/Empty.json"}});
    rt.stepFrame();
    EXPECT_EQ(rt.time().time, 0.0) << "the first frame is time zero";
    EXPECT_EQ(rt.stepSeconds(1.0), 10);
    EXPECT_NEAR(rt.time().time, 1.0, 1e-9);
    rt.time().timeScale = 0.5f;
    rt.stepFrame();
    EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(rt.time().unscaledDeltaTime, 0.1f);
    EXPECT_GT(rt.time().smoothDeltaTime, 0.05f);
    EXPECT_LT(rt.time().smoothDeltaTime, 0.1f);
    rt.loadScene(0);
    rt.stepFrame();
    EXPECT_NEAR(rt.time().timeSinceLevelLoad(), 0.0, 1e-9);
    rt.stepFrame();
    EXPECT_NEAR(rt.time().timeSinceLevelLoad(), 0.05, 1e-6);
    rt.time().timeScale = 0;
    EXPECT_EQ(rt.stepSeconds(1.0), 0) << "paused time does not spin forever";
}

TEST(Random, SameSeedSameDice) {
    auto roll = [](uint64_t seed) {
        engine::Random::seed(seed);
        std::vector<int> out;
        for (int i = 0; i < 20; ++i) out.push_back(engine::Random::range(0, 100));
        return out;
    };
    EXPECT_EQ(roll(7), roll(7));
    EXPECT_NE(roll(7), roll(8));
    engine::Random::seed(1);
    for (int i = 0; i < 1000; ++i) {
        // Whole-number ranges leave out the upper bound, so this gives 3, 4 or 5, while the float
        // range may touch it. Equal bounds, as in the 5, 5 case below, give back that bound.
        int v = engine::Random::range(3, 6);
        EXPECT_TRUE(v >= 3 && v < 6);
        float f = engine::Random::range(-1.0f, 1.0f);
        EXPECT_TRUE(f >= -1 && f <= 1);
    }
    EXPECT_EQ(engine::Random::range(5, 5), 5);
}

TEST(Math, EulerLookAndDamping) {
    struct {
        Vec3 euler;
    } rotations[] = {{{0, 90, 0}}, {{30, 45, 0}}, {{-20, 200, 10}}, {{10, 0, 350}}};
    for (auto& r : rotations) {
        engine::Quat q = m::euler(r.euler);
        engine::Quat back = m::euler(m::eulerAngles(q));
        // Compares rotations, not angle triples, since one rotation has many triples: a roll of
        // 350 may come back as -10.
        EXPECT_NEAR(m::angle(q, back), 0.0f, 0.05f);
    }
    // Left-handed: yaw 90 turns forward (+Z) to the right (+X).
    Vec3 f = m::euler({0, 90, 0}) * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
    // Positive pitch looks down.
    EXPECT_LT((m::euler({30, 0, 0}) * Vec3(0, 0, 1)).y, 0);
    Vec3 dir = glm::normalize(Vec3(1, 1, 1));
    EXPECT_NEAR(glm::dot(m::lookRotation(dir) * Vec3(0, 0, 1), dir), 1.0f, 1e-5);

    float v = 0, x = 0;
    for (int i = 0; i < 200; ++i) {
        // v stays outside the loop to carry the velocity from call to call; 200 steps of 1/60 s
        // are over ten times the 0.3 s smoothing time.
        x = m::smoothDamp(x, 10, v, 0.3f, 1 / 60.0f);
        EXPECT_LE(x, 10.0f + 1e-4f) << "never overshoots";
    }
    EXPECT_NEAR(x, 10, 0.01);
    EXPECT_FLOAT_EQ(m::repeat(-1, 360), 359);
    // The difference goes the short way through 360: 350 to 10 is 20, not -340.
    EXPECT_FLOAT_EQ(m::deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(m::moveTowards(0, 5, 2), 2);
}

TEST(Transform, WorldPoseFollowsParents) {
    Runtime rt(fixed());
    auto& parent = rt.createObject("p");
    auto& child = rt.createObject("c", &parent);
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    child.transform().setLocalPosition({0, 0, 1});
    // The parent's yaw of 90 turns the child's local +Z into world +X, so x is 10 + 1 = 11 and z
    // is 0.
    Vec3 p = child.transform().position();
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    child.setParent(nullptr);  // keeps its world pose
    EXPECT_NEAR(child.transform().localPosition().x, 11, 1e-5);
}

}  // namespace
