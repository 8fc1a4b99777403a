/*
 * Checks physics in small scenes built in code and run by a live Runtime, comparing results with
 * positions worked out by hand. The fixture supplies the Runtime, its PhysicsWorld and helpers
 * that place boxes, whose faces give the expected numbers. Casts answer straight after a change,
 * while movers and bodies need frames to be stepped. Layers and ignored pairs affect both the
 * casts and the contacts between bodies.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/MeshCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/physics/TriggerListener.h"

using namespace engine;

namespace {

// Counts events on either side, the trigger's own object or the one that walks in. It does not
// look at which collider came, so an unwanted second visitor shows as too high a count.
struct TriggerCounter : Component, TriggerListener {
    ENGINE_TYPE(TriggerCounter)
    int enters = 0, exits = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerExit(Collider&) override { ++exits; }
};

class Physics : public ::testing::Test {
protected:
    // Must stay declared before world: members are initialised in declaration order, and world is
    // fetched from this Runtime.
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    PhysicsWorld& world = rt.system<PhysicsWorld>();

    // pos is the centre and size the full extent, so faces lie half a size away: a floor at y -0.5
    // and 1 high has its top at y 0.
    BoxCollider& box(const char* name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false) {
        GameObject& o = rt.createObject(name);
        o.setLayer(layer);
        o.transform().setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        return *c;
    }
    void floor() { box("Floor", {0, -0.5f, 0}, {40, 1, 40}); }
};

// The boxes stand in a row along +z, so a ray at y 1 can meet Caster, Trigger, WallA and WallB in
// turn. A front face is the centre less half the depth: WallA at z 5, 0.5 deep, starts at 4.75.
TEST_F(Physics, CastsFilterByLayerTriggerAndIgnorePairs) {
    floor();
    box("Trigger", {0, 1, 3}, {4, 4, 0.5f}, 0, true);
    BoxCollider& wallA = box("WallA", {0, 1, 5}, {4, 4, 0.5f}, 10);
    box("WallB", {0, 1, 8}, {4, 4, 0.5f}, 13);
    BoxCollider& caster = box("Caster", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 11);
    world.ignoreCollision(caster, wallA);

    QueryFilter fromCaster(kAllLayers, true);
    // Passes over the caster and also what is paired with it through ignoreCollision, here WallA.
    // From z -1 the ray goes on to WallB's face at 7.75, a distance of 8.75.
    fromCaster.ignore = &caster;
    QueryFilter noHitMark(kAllLayers, true);
    noHitMark.skipTag = "NoHitMark";
    // A ray that starts inside a box does not report that box: from z 0 Caster is skipped, while
    // from z -1 its face at -0.25 is hit after 0.75.
    struct Case {
        const char* what;
        Vec3 origin;
        QueryFilter filter;
        const char* expect;  // nullptr: no hit
        float distance;
    } cases[] = {
        {"everything, triggers too", {0, 1, -1}, QueryFilter(kAllLayers), "Caster", 0.75f},
        {"from inside the caster", {0, 1, 0}, QueryFilter(kAllLayers), "Trigger", 2.75f},
        {"ignoring triggers", {0, 1, 0}, QueryFilter(kAllLayers, true), "WallA", 4.75f},
        {"layer 13 only", {0, 1, 0}, QueryFilter(layerBit(13)), "WallB", 7.75f},
        {"sight mask without 10", {0, 1, 0}, QueryFilter(1059841u & ~layerBit(10), true), "WallB", 7.75f},
        {"sight mask", {0, 1, -1}, QueryFilter(1059841u, true), "Caster", 0.75f},
        {"layer 20 only", {0, 1, 0}, QueryFilter(layerBit(20)), nullptr, 0},
        {"caster passes what it ignores", {0, 1, -1}, fromCaster, "WallB", 8.75f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = world.raycast(c.origin, {0, 0, 1}, 100, hit, c.filter);
        ASSERT_EQ(got, c.expect != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.gameObject->name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
        EXPECT_EQ(hit.collider->gameObject().name(), c.expect);
    }

    // Line casts stop at their end; a tag can be passed over.
    EXPECT_FALSE(world.linecast({0, 1, 0}, {0, 1, 2.5f}));
    // Trigger's face is at z 2.75, so a line to 2.5 falls short and one to 3 reaches it. The
    // default filter includes triggers.
    EXPECT_TRUE(world.linecast({0, 1, 0}, {0, 1, 3}));
    wallA.gameObject().setTag("NoHitMark");
    RaycastHit tagged;
    ASSERT_TRUE(world.raycast({0, 1, 0}, {0, 0, 1}, 100, tagged, noHitMark));
    EXPECT_EQ(tagged.gameObject->name(), "WallB");

    // All hits come nearest first.
    std::vector<RaycastHit> hits;
    ASSERT_EQ(world.raycastAll({0, 1, -1}, {0, 0, 1}, 100, hits), 4);
    const char* order[] = {"Caster", "Trigger", "WallA", "WallB"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(hits[i].gameObject->name(), order[i]);
    // Five units from z -1 end at z 4, short of WallA's face at 4.75, and the filter drops
    // Trigger, leaving Caster alone.
    EXPECT_EQ(world.raycastAll({0, 1, -1}, {0, 0, 1}, 5, hits, QueryFilter(kAllLayers, true)), 1);

    // A moved or re-layered collider is seen by the very next query, no frame between.
    wallA.transform().setPosition({0, 1, 1.5f});
    RaycastHit moved;
    ASSERT_TRUE(world.raycast({0, 1, 0.5f}, {0, 0, 1}, 100, moved));
    EXPECT_EQ(moved.gameObject->name(), "WallA");
    EXPECT_NEAR(moved.distance, 0.75f, 1e-3f);
    wallA.gameObject().setLayer(20);
    // At 0.9 the ray is long enough to reach WallA, 0.75 away, so a miss proves that its old layer
    // no longer counts.
    EXPECT_FALSE(world.raycast({0, 1, 0.5f}, {0, 0, 1}, 0.9f, QueryFilter(layerBit(10))));
    wallA.gameObject().setActive(false);
    ASSERT_TRUE(world.raycast({0, 1, 0.5f}, {0, 0, 1}, 100, moved, QueryFilter(kAllLayers, true)));
    EXPECT_EQ(moved.gameObject->name(), "WallB");
}

TEST_F(Physics, SphereCastHitsWhatTheRayMisses) {
    // The post's near edge is at x 4.5, z 0.3, so a sphere moving along z 0 needs a radius above
    // 0.3 to touch it. With radius 0.5 its centre stops sqrt(0.25 - 0.09) = 0.4 before the edge,
    // at x 4.1.
    box("Post", {5, 1, 0.8f}, {1, 2, 1});
    struct Case {
        float radius;
        bool hit;
        float distance;
    } cases[] = {{0.2f, false, 0}, {0.5f, true, 4.5f - std::sqrt(0.25f - 0.09f)}, {1.0f, true, 4.5f - std::sqrt(1 - 0.09f)}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.radius);
        RaycastHit hit;
        ASSERT_EQ(world.sphereCast({0, 1, 0}, c.radius, {1, 0, 0}, 20, hit), c.hit);
        if (c.hit) {
            EXPECT_NEAR(hit.distance, c.distance, 0.03f);  // box edges carry Bullet's margin
            EXPECT_NEAR(hit.point.x, 4.5f, 0.02f);
        }
    }
    EXPECT_FALSE(world.raycast({0, 1, 0}, {1, 0, 0}, 20));

    // A triangle mesh (scaled, moved) is hit where its triangles are; bad indices are dropped.
    GameObject& m = rt.createObject("Mesh");
    m.transform().setPosition({0, 0, -6});
    m.transform().setLocalScale({2, 1, 1});
    auto* mesh = m.addComponent<MeshCollider>();
    size_t from = Log::nextLine();
    // Four vertices allow indices 0 to 3, so the triple 0, 9, 1 is dropped whole, with one log
    // line, and six indices remain. The x scale of 2 stretches the mesh to -2..2, which is why x
    // 1.5 is hit and 2.5 is not.
    mesh->setMesh({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}}, {0, 1, 2, 0, 2, 3, 0, 9, 1});
    EXPECT_EQ(Log::linesSince(from).size(), 1u);
    EXPECT_EQ(mesh->triangles().size(), 6u);
    RaycastHit onMesh;
    ASSERT_TRUE(world.raycast({1.5f, 1, 0}, {0, 0, -1}, 20, onMesh));
    EXPECT_EQ(onMesh.collider.get(), mesh);
    EXPECT_NEAR(onMesh.distance, 6, 1e-3f);
    EXPECT_FALSE(world.raycast({2.5f, 1, 0}, {0, 0, -1}, 20));  // past its scaled edge
    std::vector<Collider*> found;
    EXPECT_EQ(world.overlapSphere({4, 1, 0.8f}, 0.6f, found), 1);
    EXPECT_EQ(world.overlapSphere({3, 1, 0.8f}, 0.6f, found), 0);
}

TEST_F(Physics, MoverSlidesAlongWallsAndClimbsSteps) {
    floor();
    box("Wall", {0, 1.5f, 3}, {20, 3, 0.5f});
    // Step's top is at 0.125 + 0.125 = 0.25 and gets climbed; Ledge's is at 0.3 + 0.3 = 0.6 and
    // blocks. Both begin at z 1.
    box("Step", {8, 0.125f, 2}, {2, 0.25f, 2});
    box("Ledge", {-8, 0.3f, 2}, {2, 0.6f, 2});

    auto mover = [&](Vec3 at) -> CharacterMover& {
        GameObject& o = rt.createObject("Mover");
        o.transform().setPosition(at);
        return *o.addComponent<CharacterMover>();
    };
    // simpleMove takes a speed per second and is called once per stepped frame: 240 frames at
    // speed 2 cover 8 units, from z -17 to -9 on the ramps.
    auto walk = [&](CharacterMover& m, Vec3 speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            rt.step(1.0 / 60);
            m.simpleMove(speed);
        }
    };
    CharacterMover& a = mover({0, 0.01f, 0});
    walk(a, {2, 0, 4}, 120);
    Vec3 p = a.transform().position();
    // Stopped a radius (plus skin) before the wall, slid on along it, still on the floor.
    EXPECT_NEAR(p.z, 3 - 0.25f - 0.4f, 0.06f);
    EXPECT_GT(p.x, 3.5f);
    EXPECT_NEAR(p.y, 0, 0.06f);
    EXPECT_TRUE(a.isGrounded());
    EXPECT_TRUE(a.collisionFlags() & kCollidedSides);

    CharacterMover& b = mover({8, 0.01f, -1});
    walk(b, {0, 0, 2}, 60);
    EXPECT_NEAR(b.transform().position().y, 0.25f, 0.06f);
    EXPECT_GT(b.transform().position().z, 1.0f);
    EXPECT_TRUE(b.isGrounded());

    CharacterMover& c = mover({-8, 0.01f, -1});
    walk(c, {0, 0, 2}, 60);
    EXPECT_NEAR(c.transform().position().y, 0, 0.06f);
    EXPECT_LT(c.transform().position().z, 1 - 0.35f);

    // Ramps up to the slope limit are walked up; steeper ones stop it on the floor.
    struct Ramp {
        float degrees;
        bool climbs;
    } ramps[] = {{20, true}, {35, true}, {55, false}};
    for (auto& r : ramps) {
        SCOPED_TRACE(r.degrees);
        BoxCollider& ramp = box("Ramp", {0, 0, -10}, {4, 0.2f, 8});
        ramp.transform().setEulerAngles({-r.degrees, 0, 0});
        CharacterMover& m = mover({0, 0.01f, -17});
        walk(m, {0, 0, 2}, 240);
        Vec3 at = m.transform().position();
        EXPECT_TRUE(m.isGrounded());
        if (r.climbs) {
            EXPECT_NEAR(at.z, -9, 0.05f);
            // Surface height there, plus where a capsule's round bottom rests on a slope.
            float c = std::cos(r.degrees * math::kDeg2Rad);
            // The spot is one unit past the ramp's centre. At 20 degrees the sum is 0.364 for the
            // slope, 0.106 for half the thickness and 0.026 for the capsule, about 0.50.
            EXPECT_NEAR(at.y, std::tan(r.degrees * math::kDeg2Rad) + 0.1f / c + 0.4f * (1 / c - 1), 0.07f);
        } else {
            EXPECT_LT(at.z, -10);
            EXPECT_LT(at.y, 0.15f);
        }
        // The next ramp and mover take the same places, so this pair has to go first.
        rt.destroy(ramp.gameObject());
        rt.destroy(m.gameObject());
        rt.step(1.0 / 60);
    }

    // Casts see the character where it is now.
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({8, 1, -3}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.collider.get(), &b);
}

TEST_F(Physics, BodiesFallBounceSleepAndHonourIgnorePairs) {
    BoxCollider& floorBox = box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    auto grenade = [&](Vec3 at) -> RigidBody& {
        GameObject& o = rt.createObject("Grenade");
        o.transform().setPosition(at);
        auto* s = o.addComponent<SphereCollider>();
        s->setRadius(0.1f);
        s->setBounciness(0.6f);
        auto* rb = o.addComponent<RigidBody>();
        rb->setMass(0.4f);
        rb->setContinuous(true);
        return *rb;
    };
    RigidBody& g = grenade({0, 2, 0});
    RigidBody& ghost = grenade({3, 2, 0});
    world.ignoreCollision(*ghost.collider(), floorBox);
    RigidBody& debris = grenade({-3, 2, 0});
    debris.gameObject().setLayer(8);
    // This switches off a whole pair of layers, whereas ghost is exempt from one floor collider
    // only.
    world.setLayerCollision(8, 0, false);
    bool bounced = false, slept = false;
    float lowest = 10;
    // Ends once g sleeps, or after ten seconds. The ghost and debris checks rely on it lasting
    // long enough for a fall of seven units.
    for (int i = 0; i < 600 && !slept; ++i) {
        rt.step(1.0 / 60);
        lowest = std::min(lowest, g.transform().position().y);
        // The body starts at rest, so upward speed after it has been below 0.5 has to come from a
        // bounce.
        if (lowest < 0.5f && g.velocity().y > 0.5f) bounced = true;
        slept = g.isSleeping();
    }
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(slept);
    EXPECT_NEAR(g.transform().position().y, 0.1f, 0.03f);
    EXPECT_LT(ghost.transform().position().y, -5);  // fell through the floor it ignores
    EXPECT_LT(debris.transform().position().y, -5);  // its layer does not meet the floor's

    // Thrown hard at a thin wall, a swept body stops at it.
    box("Thin", {10, 1, 0}, {0.1f, 4, 4});
    RigidBody& fast = grenade({5, 1, 0});
    // At this speed it covers 2 units a frame, twenty times the wall's thickness: unswept, it
    // would go from x 5 to 7, 9 and 11 and skip the wall.
    fast.setVelocity({120, 0, 0});
    for (int i = 0; i < 30; ++i) rt.step(1.0 / 60);
    EXPECT_LT(fast.transform().position().x, 10);
}

TEST_F(Physics, TriggersReportEnterAndExitOnce) {
    floor();
    BoxCollider& zone = box("Zone", {0, 1, 3}, {2, 2, 2}, 0, true);
    auto* counter = zone.gameObject().addComponent<TriggerCounter>();
    // Spans x 0.55 to 1.05, which leaves the walker's path along x 0 free.
    box("Crate", {0.8f, 0.25f, 3}, {0.5f, 0.5f, 0.5f});  // static inside: no events
    GameObject& o = rt.createObject("Walker");
    auto* m = o.addComponent<CharacterMover>();
    auto* seen = o.addComponent<TriggerCounter>();
    for (int i = 0; i < 240; ++i) {
        rt.step(1.0 / 60);
        m->simpleMove({0, 0, 3});
    }
    EXPECT_GT(o.transform().position().z, 5);
    EXPECT_EQ(counter->enters, 1);
    EXPECT_EQ(counter->exits, 1);
    EXPECT_EQ(seen->enters, 1);
    EXPECT_EQ(seen->exits, 1);

    // Disabled inside the trigger: it leaves.
    o.transform().setPosition({0, 0.01f, 3});
    // Entering by being placed inside is noticed in a step, but the exit below is expected from
    // setEnabled itself, with no step between.
    rt.step(1.0 / 60);
    EXPECT_EQ(counter->enters, 2);
    m->setEnabled(false);
    EXPECT_EQ(counter->exits, 2);
}

}  // namespace
