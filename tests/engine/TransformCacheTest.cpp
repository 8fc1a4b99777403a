// World poses, their inverses and versions stay true to the hierarchy however the
// cached values were last read: a stale cache shows as a point that does not come back.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Runtime.h"

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The pose from first principles: each ancestor's translate * rotate * scale in turn.
Vec3 throughChain(const Transform& t, Vec3 p) {
    for (const Transform* x = &t; x; x = x->parent()) p = x->localPosition() + x->localRotation() * (x->localScale() * p);
    return p;
}

TEST(TransformCache, InversesAndChildrenFollowEveryKindOfChange) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    GameObject& root = rt.createObject("Root");
    GameObject& mid = rt.createObject("Mid", &root);
    GameObject& leaf = rt.createObject("Leaf", &mid);
    Transform& r = root.transform();
    Transform& m = mid.transform();
    Transform& l = leaf.transform();
    m.setLocalPose({1, 2, 3}, math::euler({0, 30, 0}));
    l.setLocalPosition({0, 0, 2});

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"root moved", [&] { r.setLocalPosition({5, 0, -2}); }},
        {"root turned", [&] { r.setLocalRotation(math::euler({10, 45, 0})); }},
        {"root scaled", [&] { r.setLocalScale({2, 2, 2}); }},
        {"middle posed", [&] { m.setLocalPose({-1, 0, 4}, math::euler({0, -60, 15})); }},
        {"middle set to what it is", [&] { m.setLocalPose(m.localPosition(), m.localRotation()); }},
        {"middle placed in the world", [&] { m.setPosition({3, 3, 3}); }},
        {"leaf rotated in the world", [&] { l.setRotation(math::euler({0, 90, 0})); }},
        {"leaf moved to another parent", [&] { leaf.setParent(&root, true); }},
    };
    for (const Change& c : changes) {
        // Read everything first, so every cache is filled before the change.
        const Vec3 probe{0.5f, -1, 2};
        (void)l.worldToLocal();
        (void)m.worldToLocal();
        const uint32_t before = l.version();
        const Vec3 was = l.position();
        c.apply();
        const Vec3 world = l.transformPoint(probe);
        expectNear(world, throughChain(l, probe), c.what);
        expectNear(l.inverseTransformPoint(world), probe, c.what);
        expectNear(m.inverseTransformPoint(m.transformPoint(probe)), probe, c.what);
        // A leaf that moved says so; one that did not may keep its version.
        if (glm::length(l.position() - was) > 1e-5f) {
            EXPECT_NE(l.version(), before) << c.what;
        }
        // setPosition goes through the parent's inverse: it must land where asked.
        const Vec3 target{-2, 1, 7};
        l.setPosition(target);
        expectNear(l.position(), target, c.what);
    }
}

}  // namespace
