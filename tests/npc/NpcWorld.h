#pragma once
// A small level on the headless runtime for the soldier tests: a floor with a baked
// navmesh, "NPC Manager", a main camera with its controller, and a player with a walker,
// a lean object and a rifle. Fixed frame time and seed.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ai/AI.h"
#include "app/TypeCatalog.h"
#include "camera/CameraControl.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/NPCAttack.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WaypointGroup.h"
#include "platform/kit/WeaponBehaviour.h"

namespace npctest {

using namespace engine;
using sortie::AI;

struct NpcWorld {
    explicit NpcWorld(float floorSize = 60, bool withPlayer = true) : rt({.fixedFrameTime = 1.0 / 60, .seed = 7}) {
        sortie::registerAllTypes();
        gameKillReport = kit::NPCDamage::killReport();
        Random::seed(7);
        box({0, -0.5f, 0}, {floorSize, 1, floorSize});
        rt.system<NavigationWorld>().setCacheDirectory("");
        EXPECT_TRUE(rt.system<NavigationWorld>().bake());
        GameObject& m = rt.createObject("NPC Manager");
        registry = m.addComponent<kit::NPCRegistry>();
        if (withPlayer) makePlayer();
        GameObject& cam = rt.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        control = cam.addComponent<sortie::CameraControl>();
        if (withPlayer) {
            control->playerObj = Ref<GameObject>(*player);
            control->weaponObj = Ref<GameObject>(weapons->gameObject());
        }
    }
    // Tests may put their own kill report in; the game's comes back afterwards.
    ~NpcWorld() { kit::NPCDamage::setKillReport(gameKillReport); }

    GameObject& box(Vec3 at, Vec3 size, int layer = 0) {
        GameObject& o = rt.createObject("Box");
        o.setLayer(layer);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>()->setSize(size);
        return o;
    }
    void bake() { ASSERT_TRUE(rt.system<NavigationWorld>().bake()); }

    void makePlayer() {
        player = &rt.createObject("Player");
        player->setLayer(11);
        player->transform().setPosition({0, 0, 20});
        player->addComponent<CharacterMover>();
        walker = player->addComponent<kit::Walker>();
        pc = player->addComponent<kit::PlayerCharacter>();
        GameObject& lean = rt.createObject("Lean", player);
        lean.setLayer(11);
        lean.transform().setLocalPosition({0.8f, 1.6f, 0});
        lean.addComponent<SphereCollider>()->setRadius(0.15f);
        walker->leanObj = Ref<GameObject>(lean);
        GameObject& w = rt.createObject("Weapons");
        GameObject& rifle = rt.createObject("Rifle", &w);
        gun = rifle.addComponent<kit::WeaponBehaviour>();
        gun->haveWeapon = true;
        weapons = w.addComponent<kit::PlayerWeapons>();
        weapons->weaponOrder.push_back(Ref<GameObject>(rifle));
        weapons->CurrentWeaponBehaviour = Ref<kit::WeaponBehaviour>(gun);
        pc->weaponObj = Ref<GameObject>(w);  // where the camera finds it on its first frame
    }
    void movePlayer(Vec3 p) {
        player->transform().setPosition(p);
        rt.system<PhysicsWorld>().syncTransforms();
    }

    // A soldier built from parts; `setup` runs before it is enabled. With `spawned` set
    // there, no routine starts by itself (the perception tests drive it by hand).
    AI& soldier(Vec3 at, float yaw = 0, const std::function<void(AI&)>& setup = {}, int layer = 13,
                const char* name = "Soldier") {
        GameObject& o = rt.createObject(name);
        o.setActive(false);
        o.setLayer(layer);
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0, yaw, 0});
        auto* agent = o.addComponent<NavAgent>();
        agent->setRadius(0.4f);
        auto* body = o.addComponent<CapsuleCollider>();
        body->setRadius(0.35f);
        body->setHeight(1.8f);
        body->setCenter({0, 0.9f, 0});
        body->setAffectsNavigation(false);
        o.addComponent<kit::NPCDamage>();
        o.addComponent<kit::NPCAttack>();
        AI* ai = o.addComponent<AI>();
        ai->eyeHeight = 1.55f;
        ai->factionNum = 2;
        if (setup) setup(*ai);
        o.setActive(true);
        return *ai;
    }
    // A soldier whose routines never started: its senses are called by hand.
    AI& still(Vec3 at, float yaw = 0, const std::function<void(AI&)>& setup = {}) {
        AI& ai = soldier(at, yaw, [&](AI& a) {
            a.spawned = true;
            if (setup) setup(a);
        });
        rt.stepFrames(30);  // registration, and the clock off zero
        ai.spawnTime = -10;
        return ai;
    }

    float now() const { return float(rt.time().time); }
    void run(double seconds) { rt.stepSeconds(seconds); }

    Runtime rt;
    kit::NPCDamage::DeathHook gameKillReport;
    kit::NPCRegistry* registry = nullptr;
    sortie::CameraControl* control = nullptr;
    GameObject* player = nullptr;
    kit::Walker* walker = nullptr;
    kit::PlayerCharacter* pc = nullptr;
    kit::PlayerWeapons* weapons = nullptr;
    kit::WeaponBehaviour* gun = nullptr;
};

}  // namespace npctest
