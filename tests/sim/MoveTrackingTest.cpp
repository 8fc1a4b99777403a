// Casts see colliders where their objects are now, however they got there: the physics
// re-reads only the colliders whose transforms told it they moved.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Runtime.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/SphereCollider.h"

using namespace engine;

namespace {

struct Counter final : TransformWatcher {
    int told = 0;
    Transform* last = nullptr;
    void transformChanged(Transform& t) override {
        ++told;
        last = &t;
    }
};

TEST(TransformWatcher, ToldOfEveryVersionBumpAndOnlyThose) {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    GameObject& parent = rt.createObject("Parent");
    GameObject& child = rt.createObject("Child");
    child.setParent(&parent);
    Transform& t = child.transform();
    (void)t.position();  // read: clean, so the next change bumps the version

    Counter a, b;
    t.watch(a);
    t.watch(b);
    t.watch(a);  // twice on the same transform is once
    struct Step {
        const char* what;
        std::function<void()> change;
        bool bumps;
    } steps[] = {
        {"own position", [&] { t.setLocalPosition({1, 0, 0}); }, true},
        {"the same position again", [&] { t.setLocalPosition({1, 0, 0}); }, false},
        {"the parent's rotation", [&] { parent.transform().setRotation(math::euler({0, 90, 0})); }, true},
        {"the parent's scale", [&] { parent.transform().setLocalScale({2, 2, 2}); }, true},
        {"a new parent", [&] { child.setParent(nullptr); }, true},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        const uint32_t before = t.version();
        const int toldA = a.told, toldB = b.told;
        s.change();
        (void)t.position();
        EXPECT_EQ(t.version() != before, s.bumps);
        EXPECT_EQ(a.told - toldA, s.bumps ? 1 : 0);
        EXPECT_EQ(b.told - toldB, s.bumps ? 1 : 0);
        if (s.bumps) {
            EXPECT_EQ(a.last, &t);
        }
    }

    // Watching elsewhere leaves the first; an unwatched watcher hears nothing.
    parent.transform().watch(b);
    EXPECT_EQ(b.watched(), &parent.transform());
    t.watch(b);
    EXPECT_EQ(b.watched(), &t);
    Transform::unwatch(a);
    const int toldA = a.told;
    t.setLocalPosition({3, 0, 0});
    EXPECT_EQ(a.told, toldA);
    EXPECT_EQ(a.watched(), nullptr);

    // A transform that goes leaves its watchers watching nothing.
    rt.destroy(child);
    rt.step(1.0 / 60);
    EXPECT_EQ(b.watched(), nullptr);
}

class MoveTracking : public ::testing::Test {
protected:
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    PhysicsWorld& world = rt.system<PhysicsWorld>();

    BoxCollider& box(const char* name, Vec3 pos, Vec3 size, GameObject* parent = nullptr) {
        GameObject& o = rt.createObject(name);
        if (parent) o.setParent(parent);
        o.transform().setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->setSize(size);
        return *c;
    }
    // What a ray straight down the z axis from z = -10 at (x, 1) meets first.
    const GameObject* firstOnLine(float x, float* distance = nullptr) {
        RaycastHit hit;
        if (!world.raycast({x, 1, -10}, {0, 0, 1}, 100, hit)) return nullptr;
        if (distance) *distance = hit.distance;
        return hit.gameObject.get();
    }
};

TEST_F(MoveTracking, CastsFollowEveryKindOfMove) {
    GameObject& squad = rt.createObject("Squad");
    GameObject& stretched = rt.createObject("Stretched");
    stretched.transform().setLocalScale({1, 1, 2});
    BoxCollider& a = box("A", {0, 1, 0}, {1, 1, 1}, &squad);
    BoxCollider& b = box("B", {5, 1, 0}, {1, 1, 1}, &squad);
    auto* second = b.gameObject().addComponent<SphereCollider>();  // two colliders on one object
    second->setRadius(0.5f);
    second->setCenter({0, 0, -3});
    ASSERT_EQ(firstOnLine(0), &a.gameObject());

    struct Case {
        const char* what;
        std::function<void()> change;
        float x;
        const char* expect;  // nullptr: nothing on that line
        float distance;
    } cases[] = {
        {"moved itself", [&] { a.transform().setPosition({0, 1, 2}); }, 0, "A", 11.5f},
        {"moved by its parent", [&] { squad.transform().setPosition({1, 0, 0}); }, 1, "A", 11.5f},
        {"the old place is empty", [] {}, 0, nullptr, 0},
        {"the second collider of an object came along", [] {}, 6, "B", 6.5f},
        {"grown by its parent's scale",
         [&] {
             squad.transform().setPosition({0, 0, 0});
             squad.transform().setLocalScale({1, 1, 3});
         },
         0, "A", 14.5f},
        {"taken under a scaled parent, keeping its local pose",
         [&] {
             squad.transform().setLocalScale({1, 1, 1});
             a.gameObject().setParent(&stretched, false);
         },
         0, "A", 13},
        {"switched off while its move was waiting",
         [&] {
             a.gameObject().setParent(&squad, false);
             a.transform().setPosition({0, 1, -4});
             a.gameObject().setActive(false);
         },
         0, nullptr, 0},
        {"switched on again where it went meanwhile",
         [&] {
             a.transform().setPosition({0, 1, -6});
             a.gameObject().setActive(true);
         },
         0, "A", 3.5f},
        {"destroyed while its move was waiting",
         [&] {
             b.transform().setPosition({0, 1, -8});
             rt.destroy(b.gameObject());
             rt.step(1.0 / 60);
         },
         0, "A", 3.5f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        float distance = 0;
        const GameObject* got = firstOnLine(c.x, &distance);
        if (!c.expect) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->name(), c.expect);
        EXPECT_NEAR(distance, c.distance, 1e-3f);
    }
}

// A collider walked along in small steps is looked up in the tree by a box that runs ahead
// of it; the casts and moves still meet the shape alone, never the room ahead of it.
TEST_F(MoveTracking, AWalkedColliderIsMetWhereItIsNotWhereItIsGoing) {
    box("Floor", {0, -0.5f, 0}, {60, 1, 60});
    BoxCollider& walker = box("Walker", {0, 1, 0}, {0.6f, 2, 0.6f});
    GameObject& o = rt.createObject("Mover");
    o.transform().setPosition({10, 0.01f, -3});
    auto* mover = o.addComponent<CharacterMover>();
    mover->setRadius(0.2f);
    for (int i = 1; i <= 30; ++i) {
        const float x = 0.05f * float(i);
        walker.transform().setPosition({x, 1, 0});
        rt.step(1.0 / 60);
        SCOPED_TRACE(i);
        // Just ahead of the walker, and just behind it: nothing.
        EXPECT_FALSE(world.raycast({x + 0.32f, 1, -5}, {0, 0, 1}, 10));
        EXPECT_FALSE(world.raycast({x - 0.32f, 1, -5}, {0, 0, 1}, 10));
        EXPECT_FALSE(world.checkSphere({x + 0.45f, 1, 0}, 0.1f));
        EXPECT_TRUE(world.raycast({x + 0.28f, 1, -5}, {0, 0, 1}, 10));
        EXPECT_TRUE(world.checkSphere({x + 0.35f, 1, 0}, 0.1f));
    }
    // A character passing right by the walker's front is not stopped by the room ahead of it.
    const float front = 1.5f + 0.3f;
    o.transform().setPosition({front + 0.2f + 0.06f, 0.01f, -3});
    for (int i = 0; i < 60; ++i) {
        rt.step(1.0 / 60);
        mover->move({0, -0.01f, 0.1f});
    }
    EXPECT_GT(o.transform().position().z, 2.5f);
    EXPECT_FALSE(mover->collisionFlags() & kCollidedSides);
}

}  // namespace
