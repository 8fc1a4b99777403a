/*
 * Builds a scene from JSON text and checks that what the text says reaches live components. The
 * component types are registered first, then the text is built into objects and placed in a
 * runtime, which steps once before anything is read. Getters check a sample of the fields, then a
 * ray and a second of simulation show the physics acting on the same objects.
 */
#include <gtest/gtest.h>

#include "platform/engine/Content.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SimulationTypes.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Content names each simulation component and sets its fields, base ones included.
TEST(SimulationContent, SceneDeclaresCollidersAgentsAndAnimators) {
    registerSimulationTypes();
    Value scene = parseJson(R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [20, 1, 20], "friction": 0.9}}]},
        {"name": "Zone", "layer": 13, "components": [
            {"type": "SphereCollider", "fields": {"radius": 2, "isTrigger": true, "center": [0, 1, 0]}}]},
        {"name": "Grenade", "position": [3, 2, 0], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.1, "bounciness": 0.5}},
            {"type": "RigidBody", "fields": {"mass": 0.4, "continuous": true}}]},
        {"name": "Player", "components": [
            {"type": "CharacterMover", "fields": {"radius": 0.3, "height": 1.7, "stepOffset": 0.35, "slopeLimit": 50}}]},
        {"name": "Npc", "position": [-3, 0, 0], "components": [
            {"type": "NavAgent", "fields": {"speed": 2.5, "stoppingDistance": 1.5, "avoidance": "Low"}},
            {"type": "Animator", "fields": {"controller": "animators/soldier.json", "model": "models/soldier_anims.glb"}}]}
    ]})");
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    rt.system<NavigationWorld>().setCacheDirectory("");  // tests leave the user's data alone
    auto roots = ContentLoader::buildScene(scene, "scenes/sim.json");
    // Placed through the runtime the way a scene load does.
    for (auto& r : roots) rt.instantiate(*r);
    rt.step(1.0 / 60);

    auto* zone = rt.find("Zone")->getComponent<SphereCollider>();
    EXPECT_TRUE(zone->isTrigger());
    EXPECT_EQ(zone->gameObject().layer(), 13);
    EXPECT_FLOAT_EQ(zone->radius(), 2);
    EXPECT_EQ(rt.find("Player")->getComponent<CharacterMover>()->stepOffset(), 0.35f);
    EXPECT_FLOAT_EQ(rt.find("Grenade")->getComponent<RigidBody>()->mass(), 0.4f);
    auto* agent = rt.find("Npc")->getComponent<NavAgent>();
    // The text gives the word "Low", which must arrive as the enum's value.
    EXPECT_EQ(agent->avoidance(), AvoidanceQuality::Low);
    EXPECT_FLOAT_EQ(agent->stoppingDistance(), 1.5f);
    auto* anim = rt.find("Npc")->getComponent<Animator>();
    ASSERT_NE(anim->controller(), nullptr);
    // The scene text names no state: this one comes from the controller it points at, so the check
    // depends on that content too.
    EXPECT_EQ(anim->currentState(), "Idle");
    // The heavy model's wider shoulders: its parts, not the default model's.
    EXPECT_GT(std::abs(rt.find("Npc")->find("Soldier/Root/Hips/Spine/Chest/UpperArmL")->transform().localPosition().x), 0.15f);

    RaycastHit hit;
    // Zone has no position, so its centre offset alone puts the sphere at (0, 1, 0): with radius 2
    // the ray meets it at z = -2, 3 m along. The hit also shows that a trigger answers a query for
    // its layer.
    ASSERT_TRUE(rt.system<PhysicsWorld>().raycast({0, 1, -5}, {0, 0, 1}, 10, hit, QueryFilter(layerBit(13))));
    EXPECT_EQ(hit.gameObject->name(), "Zone");
    rt.stepSeconds(1);
    // The floor's top is at y = 0 (centre -0.5, 1 m thick), so the grenade, dropped from 2, rests
    // with its centre near 0.1.
    EXPECT_LT(rt.find("Grenade")->transform().position().y, 0.2f);
}

}  // namespace
