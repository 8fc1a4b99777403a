#pragma once
// A fight laid out as the shipped levels are: level text through the same LevelParser and
// LevelBuilder (walls, crates, cover, triggers and the real soldier templates, all under one
// "Levels" root), or a shipped level through its LevelLoader; the real player template and
// "NPC Manager". Fixed frame time and seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ai/AI.h"
#include "app/TypeCatalog.h"
#include "level/LevelBuilder.h"
#include "level/LevelLoader.h"
#include "level/LevelParser.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/kit/Grenade.h"
#include "platform/kit/NPCAttack.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"

namespace fight {

using namespace engine;
using sortie::AI;

struct FightWorld {
    // `level` is level text, or "levels/<name>.lvl" for a shipped level.
    explicit FightWorld(const std::string& level) : rt({.fixedFrameTime = 1.0 / 60, .seed = 7}) {
        sortie::registerAllTypes();
        Log::echoToStderr(false);
        Random::seed(7);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        cache = std::filesystem::path(::testing::TempDir()) / ("fight-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(cache);
        auto& nav = rt.system<NavigationWorld>();
        nav.setCacheDirectory(cache.string());
        registry = rt.createObject("NPC Manager").addComponent<kit::NPCRegistry>();
        player = &rt.instantiate(*ContentLoader::loadTemplate("templates/player/Player.json"));
        pc = player->getComponentInChildren<kit::PlayerCharacter>(true);
        walker = player->getComponentInChildren<kit::Walker>(true);
        GameObject& levels = rt.createObject("Levels");
        if (level.rfind("levels/", 0) == 0) {
            // As the gameplay scene holds a shipped level: a root with its loader, switched on.
            GameObject& root = rt.createObject("Mission", &levels);
            root.setActive(false);
            root.addComponent<sortie::LevelLoader>()->level = level;
            root.setActive(true);
            auto* loader = root.getComponent<sortie::LevelLoader>();
            EXPECT_TRUE(loader->built()) << loader->error();
            this->level = root.find("Level");
            start = root.find("PlayerStart")->transform().position();
        } else {
            sortie::LevelData d = sortie::LevelParser::parse(level, "fight.lvl");
            sortie::LevelBuilder::settle(d);
            nav.geometryChanged();
            GameObject& root = rt.createObject("Mission", &levels);
            this->level = &sortie::LevelBuilder::build(rt, d, root);
            this->level->setActive(true);
            nav.refresh();
            start = d.playerStart;
        }
        EXPECT_NE(this->level, nullptr);
        movePlayer(start);
        rt.stepFrames(30);  // registration, first frames, and the clock off zero
        for (AI* ai : soldiers()) ai->spawnTime = -10;
    }
    ~FightWorld() { std::filesystem::remove_all(cache); }

    std::vector<AI*> soldiers() const { return level->getComponentsInChildren<AI>(true); }
    AI& npc(const std::string& name) const {
        for (AI* ai : soldiers())
            if (ai->gameObject().name() == name) return *ai;
        ADD_FAILURE() << "no soldier " << name;
        throw std::runtime_error("no soldier " + name);
    }
    // Every soldier but these is taken out of the level.
    void keepOnly(std::initializer_list<AI*> keep) {
        for (AI* ai : soldiers())
            if (std::find(keep.begin(), keep.end(), ai) == keep.end()) ai->gameObject().setActive(false);
    }
    void movePlayer(Vec3 p) {
        player->transform().setPosition(p);
        rt.system<PhysicsWorld>().syncTransforms();
    }
    void moveSoldier(AI& ai, Vec3 p, float yaw) {
        if (ai.agent && ai.agent->enabled()) ai.agent->warp(p);
        ai.transform().setPosition(p);
        ai.transform().setEulerAngles({0, yaw, 0});
        rt.system<PhysicsWorld>().syncTransforms();
    }
    Vec3 playerChest() const {
        Vec3 mn, mx;
        if (walker && walker->capsule && walker->capsule->bounds(mn, mx)) return (mn + mx) * 0.5f;
        return pc->transform().position() + Vec3(0, 0.9f, 0);
    }
    // The soldier's next round goes dead straight at the point (no spread, no warning shot).
    static void steady(AI& ai) {
        ai.AttackComponent->spread = 0;
        ai.AttackComponent->warningShots = 0;
    }
    void aimAtPlayer(AI& ai) {
        steady(ai);
        ai.targetPlayerBody();
        ai.lastVisibleTargetPosition = playerChest();
    }
    static void aimAt(AI& ai, AI& other) {
        steady(ai);
        ai.target = other.myTransform;
        ai.TargetAIComponent = Ref<kit::NPCRecord>(other);
        ai.targetEyeHeight = other.eyeHeight;
        ai.lastVisibleTargetPosition = other.position() + Vec3(0, 1.2f, 0);  // the chest
    }
    // A fresh grenade of the player's, gone off at `at`.
    kit::Grenade& blast(Vec3 at) {
        GameObject& g = rt.instantiate(*ContentLoader::loadTemplate("templates/player/Grenade.json"));
        g.transform().setPosition(at);
        rt.system<PhysicsWorld>().syncTransforms();
        auto* gr = g.getComponent<kit::Grenade>();
        gr->attacker = kit::Attacker::Player;
        gr->Explode();
        return *gr;
    }
    float now() const { return float(rt.time().time); }
    void run(double seconds) { rt.stepSeconds(seconds); }

    Runtime rt;
    std::filesystem::path cache;
    kit::NPCRegistry* registry = nullptr;
    GameObject* player = nullptr;
    kit::PlayerCharacter* pc = nullptr;
    kit::Walker* walker = nullptr;
    GameObject* level = nullptr;
    Vec3 start{0};
};

}  // namespace fight
