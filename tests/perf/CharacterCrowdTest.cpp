#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Characters meeting characters: met in closed form rather than by the general sweep,
// so these pin down that they still stop, slide, stack and part as capsules do.
struct Crowd : ::testing::Test {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    CharacterMover* mover(Vec3 at, const char* name = "Soldier") {
        GameObject& o = rt.createObject(name);
        o.transform().setPosition(at);
        auto* m = o.addComponent<CharacterMover>();
        m->setRadius(0.3f);
        m->setHeight(1.8f);
        return m;
    }
    void floor() {
        GameObject& f = rt.createObject("Floor");
        f.transform().setPosition({0, -0.5f, 0});
        f.addComponent<BoxCollider>()->setSize({40, 1, 40});
    }
    static float flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
};

struct Approach {
    float lateral, height;  // of the standing one, from the walker's line
    float closest;          // the nearest their centres may come (horizontally)
    bool passes;            // the walker gets by
};

class CharactersMeet : public Crowd, public ::testing::WithParamInterface<Approach> {};

TEST_P(CharactersMeet, NeverOverlapAndSlideByWhenTheyCan) {
    Approach c = GetParam();
    CharacterMover* walker = mover({0, 1, 0});
    CharacterMover* standing = mover({2, 1 + c.height, c.lateral});
    rt.stepFrame();
    float nearest = 1e9f;
    bool touched = false;
    for (int i = 0; i < 120; ++i) {
        uint32_t flags = walker->move({0.04f, 0, 0});
        touched |= (flags & kCollidedSides) != 0;
        nearest = std::min(nearest, flat(walker->transform().position(), standing->transform().position()));
        rt.stepFrame();
    }
    EXPECT_GE(nearest, c.closest - 2e-3f);
    EXPECT_EQ(walker->transform().position().x > 3, c.passes) << walker->transform().position().x;
    EXPECT_EQ(touched, c.closest > 0) << "lateral " << c.lateral << " height " << c.height;
    EXPECT_FLOAT_EQ(standing->transform().position().x, 2);  // a character is not pushed by another's move
    EXPECT_NEAR(walker->transform().position().y, 1, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, CharactersMeet,
    ::testing::Values(Approach{0, 0, 0.6f, false},      // head on: stops a skin short of touching
                      Approach{0.4f, 0, 0.6f, true},    // glancing: slides round it
                      Approach{0, 1.5f, 0.52f, false},  // caps meet: one stands higher (sqrt(0.6^2 - 0.3^2))
                      Approach{0, 2.5f, 0, true},       // far enough above to walk under
                      Approach{0.7f, 0, 0, true}));     // beside the line: never touches

TEST_F(Crowd, PushedOutOfAnotherAndLandsOnTopOfOne) {
    floor();
    CharacterMover* below = mover({0, 0.92f, 0});
    CharacterMover* inside = mover({0.2f, 0.92f, 0}, "Shoved");
    rt.stepFrame();
    inside->move({0, 0, 0});
    EXPECT_GE(flat(inside->transform().position(), below->transform().position()), 0.6f - 1e-3f);

    CharacterMover* faller = mover({0, 3.5f, 3}, "Faller");
    CharacterMover* base = mover({0, 0.92f, 3}, "Base");
    rt.stepFrame();
    for (int i = 0; i < 90; ++i) {
        faller->simpleMove({0, 0, 0});
        rt.stepFrame();
    }
    // Stacked: centres a segment and two radii apart, and standing on it.
    EXPECT_NEAR(faller->transform().position().y - base->transform().position().y, 1.8f, 0.06f);
    EXPECT_TRUE(faller->isGrounded());
}

// A capsule lying on its side is no upright character: the general sweep meets it.
TEST_F(Crowd, ALyingCapsuleStillBlocks) {
    CharacterMover* walker = mover({0, 1, 0});
    GameObject& log = rt.createObject("Log");
    log.transform().setPosition({2, 1, 0});  // at chest height: met square on
    auto* c = log.addComponent<CapsuleCollider>();
    c->setRadius(0.5f);
    c->setHeight(4);
    c->setDirection(2);
    rt.stepFrame();
    for (int i = 0; i < 60; ++i) {
        walker->move({0.05f, 0, 0});
        rt.stepFrame();
    }
    // Touching at 2 - (0.3 + 0.5); the general sweep stops it within a few centimetres of that.
    EXPECT_LT(walker->transform().position().x, 2 - 0.8f + 0.06f);
    EXPECT_GT(walker->transform().position().x, 2 - 0.8f - 0.1f);
}

}  // namespace
