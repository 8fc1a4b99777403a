// The mover's phases against a stand-in world of flat planes: no Bullet, so each rule
// (push out, climb, slide, keep to the ground, take a failed step back) shows on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/engine/physics/CharacterMove.h"
#include "platform/engine/physics/PhysicsTypes.h"

using namespace engine;

namespace {

constexpr float kRadius = 0.3f, kHalf = 0.7f;  // a 2 m capsule
constexpr float kStand = kRadius + kHalf;      // the centre's height over the ground it stands on

struct Plane {
    Vec3 n;      // unit normal, pointing out of the solid
    float off;   // dot(n, x) == off on the surface
};

// Infinite planes; the capsule's distance to one is its centre's less the capsule's reach
// along the normal. Records the sweeps asked, so a test can see which attempt ran.
struct PlaneWorld final : MoveQueries {
    std::vector<Plane> planes;
    std::vector<Vec3> sweeps;
    // Replaces the ray when set (the surface under an edge).
    std::function<bool(Vec3, Vec3, float&)> ray;

    static float reachAlong(Vec3 n) { return kRadius + kHalf * std::abs(n.y); }
    float gap(const Plane& pl, Vec3 p) const { return glm::dot(pl.n, p) - pl.off - reachAlong(pl.n); }

    float deepestOverlap(Vec3 pos, Vec3& push) override {
        float deepest = 0;
        for (const Plane& pl : planes)
            if (-gap(pl, pos) > deepest) deepest = -gap(pl, pos), push = pl.n;
        return deepest;
    }
    bool sweep(Vec3 p, Vec3 d, float& dist, Vec3& normal, Vec3& point) override {
        sweeps.push_back(d);
        float len = glm::length(d);
        if (len < 1e-6f) return false;
        Vec3 dir = d / len;
        bool hit = false;
        for (const Plane& pl : planes) {
            float approach = -glm::dot(pl.n, dir);
            if (approach <= 1e-6f) continue;  // moving away or along it
            float at = std::max(gap(pl, p), 0.f) / approach;
            if (at > len || (hit && at >= dist)) continue;
            hit = true;
            dist = at;
            normal = pl.n;
            point = p + dir * at - pl.n * reachAlong(pl.n);
        }
        return hit;
    }
    bool groundRay(Vec3 from, Vec3 to, float& normalY) override {
        if (ray) return ray(from, to, normalY);
        for (const Plane& pl : planes)
            if (glm::dot(pl.n, from) - pl.off >= 0 && glm::dot(pl.n, to) - pl.off <= 0) {
                normalY = pl.n.y;
                return true;
            }
        return false;
    }
};

CharacterMove walking(Vec3 motion, bool grounded = true) {
    CharacterMove mv;
    mv.horizontal = {motion.x, 0, motion.z};
    mv.rise = std::max(motion.y, 0.f);
    mv.fall = std::max(-motion.y, 0.f);
    mv.skin = 0.04f;
    mv.cosLimit = std::cos(45 * math::kDeg2Rad);
    mv.stepOffset = 0.3f;
    mv.capsuleHeight = 2 * kStand;
    mv.startFeet = 0;
    mv.wasGrounded = grounded;
    return mv;
}

const Plane kFloor{{0, 1, 0}, 0};
const Vec3 kOnFloor{0, kStand + 0.04f, 0};

TEST(CharacterMove, WalksOnFlatGroundAndKeepsToIt) {
    PlaneWorld w;
    w.planes = {kFloor};
    MoveResult r = runMove(w, walking({0.5f, -0.01f, 0}), kOnFloor);
    EXPECT_TRUE(r.grounded);
    EXPECT_EQ(r.flags, uint32_t(kCollidedBelow));
    EXPECT_NEAR(r.pos.x, 0.5f, 1e-5f);
    EXPECT_NEAR(r.pos.y, kOnFloor.y, 1e-4f);  // back on the skin's gap, not sunk by the fall
    EXPECT_FLOAT_EQ(r.groundNormal.y, 1);
}

TEST(CharacterMove, SlidesAlongAWallAndKeepsTheMotionAlongIt) {
    PlaneWorld w;
    w.planes = {kFloor, {{-1, 0, 0}, -1.0f}};  // a wall at x = 1
    MoveResult r = runMove(w, walking({2, 0, 1}), kOnFloor);
    EXPECT_TRUE(r.flags & kCollidedSides);
    EXPECT_TRUE(r.grounded);
    EXPECT_NEAR(r.pos.x, 1 - kRadius - 0.04f, 1e-4f);  // stops a skin short of it
    EXPECT_GT(r.pos.z, 0.5f);                          // the motion along it goes on
    EXPECT_LE(r.pos.z, 1 + 1e-5f);
}

TEST(CharacterMove, AJumpStopsUnderACeiling) {
    PlaneWorld w;
    w.planes = {kFloor, {{0, -1, 0}, -2.5f}};  // a ceiling at 2.5 m
    MoveResult r = runMove(w, walking({0, 1, 0}), kOnFloor);
    EXPECT_TRUE(r.flags & kCollidedAbove);
    EXPECT_FALSE(r.grounded);
    EXPECT_NEAR(r.pos.y + kStand, 2.5f - 0.04f, 1e-4f);
}

TEST(CharacterMove, AJumpLeavesTheGroundItWasOn) {
    PlaneWorld w;
    w.planes = {kFloor};
    MoveResult r = runMove(w, walking({0.2f, 0.1f, 0}), kOnFloor);
    EXPECT_FALSE(r.grounded);  // no snap back down while rising
    EXPECT_FLOAT_EQ(r.pos.y, kOnFloor.y + 0.1f);
}

TEST(CharacterMove, FallsFreelyWithNothingBelow) {
    PlaneWorld w;
    MoveResult r = runMove(w, walking({0, -0.2f, 0}, false), {0, 5, 0});
    EXPECT_FALSE(r.grounded);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_FLOAT_EQ(r.pos.y, 4.8f);
}

TEST(CharacterMove, SlidesDownGroundTooSteepToStandOn) {
    PlaneWorld w;
    Vec3 n = glm::normalize(Vec3(1, 1, 0) + Vec3(0.5f, 0, 0));  // steeper than 45 degrees
    w.planes = {{n, 0}};
    Vec3 start = n * (w.reachAlong(n) + 0.04f);
    MoveResult r = runMove(w, walking({0, -0.3f, 0}, false), start);
    EXPECT_FALSE(r.grounded);
    EXPECT_TRUE(r.flags & kCollidedSides);
    EXPECT_GT(r.pos.x, start.x);  // down the slope, away from the face
    EXPECT_LT(r.pos.y, start.y);
}

TEST(CharacterMove, PushesOutOfWhatItWasPushedInto) {
    PlaneWorld w;
    w.planes = {kFloor};
    Vec3 out = depenetrate(w, {0, kStand - 0.2f, 0});
    EXPECT_GE(out.y, kStand);
    EXPECT_LT(out.y, kStand + 0.01f);
    EXPECT_EQ(depenetrate(w, kOnFloor), kOnFloor);  // clear already: left where it is
}

// Walking off a ledge into nothing: the step attempt finds no ground and is taken back,
// so the second attempt climbs nothing and reaches down only the snap.
TEST(CharacterMove, AStepThatFindsNoGroundIsTakenBack) {
    PlaneWorld w;
    MoveResult r = runMove(w, walking({0.3f, 0, 0}), kOnFloor);
    EXPECT_FALSE(r.grounded);
    ASSERT_FALSE(w.sweeps.empty());
    EXPECT_FLOAT_EQ(w.sweeps.front().y, 0.3f);        // the step's climb
    EXPECT_FLOAT_EQ(w.sweeps.back().y, -0.3f);        // the retry's snap alone, no step to undo
    EXPECT_FLOAT_EQ(r.pos.y, kOnFloor.y);
    // An attempt on its own undoes the climb it made for the step.
    EXPECT_NEAR(attemptMove(w, walking({0.3f, 0, 0}), kOnFloor, 0.3f).pos.y, kOnFloor.y, 1e-5f);
}

// A steep contact at a step's edge holds when the surface under it is walkable and low enough.
TEST(CharacterMove, AnEdgeHoldsOnlyLowAndOverWalkableGround) {
    struct Case {
        const char* name;
        float edgeHeight;   // of the contact, over the feet before the move
        float underNormalY; // of the surface found under the contact
        bool grounded;
    };
    const Case cases[] = {
        {"low edge over flat ground", 0.1f, 1.f, true},
        {"edge above a step's height", 0.5f, 1.f, false},
        {"low edge over a steep face", 0.1f, 0.3f, false},
    };
    for (const Case& c : cases) {
        PlaneWorld w;
        Vec3 n = glm::normalize(Vec3(1, 0.5f, 0));  // steep: the rim of the edge
        w.planes = {{n, glm::dot(n, Vec3(0, c.edgeHeight, 0))}};
        w.ray = [&](Vec3, Vec3, float& ny) {
            ny = c.underNormalY;
            return true;
        };
        CharacterMove mv = walking({0, -0.01f, 0});
        Vec3 start = Vec3(0, c.edgeHeight, 0) + n * (w.reachAlong(n) + 0.02f);
        mv.startFeet = 0;
        MoveResult r = attemptMove(w, mv, start, 0);
        EXPECT_EQ(r.grounded, c.grounded) << c.name;
    }
}

TEST(CharacterMove, ReachCoversEveryPartOfTheMove) {
    // across + up/down + step and snap when grounded + both skins + the push room
    EXPECT_FLOAT_EQ(moveReach({3, 0, 4}, false, 0.3f, 0.05f), 5 + 0.1f + kMovePushRoom);
    EXPECT_FLOAT_EQ(moveReach({0, -2, 0}, false, 0.3f, 0.05f), 2 + 0.1f + kMovePushRoom);
    EXPECT_FLOAT_EQ(moveReach({0, 0, 0}, true, 0.3f, 0.05f), 0.6f + 0.1f + kMovePushRoom);
    EXPECT_FLOAT_EQ(moveReach({0, 0, 0}, true, 0.f, 0.05f), 0.1f + 0.1f + kMovePushRoom);  // the snap's least
}

}  // namespace
