/*
 * Gives each test its own store and runtime, puts the player into the scene and steps time by a
 * fixed amount. A test lays out the scene first, through `player()` or `yard()`, then steps it
 * with `frames()` or `seconds()` and reads the results through the cached part pointers. Those
 * pointers stay null until `partsOf()` has run, so helpers and checks that use them must come
 * after it.
 */
#pragma once
// The real player template on a flat yard, on the headless runtime with a fresh store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/TypeCatalog.h"
#include "core/GamesManeger.h"
#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/Layers.h"
#include "platform/kit/Look.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"

class KitScene : public ::testing::Test {
protected:
    // The store is made active before the runtime exists, so whatever is created there finds this
    // test's values. Time advances 1/60 s a frame, so 30 frames make half a second.
    void SetUp() override {
        store = std::make_unique<engine::Prefs>();
        engine::Prefs::setActive(store.get());
        sortie::registerAllTypes();
        engine::RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60.0;
        o.seed = 7;
        rt = std::make_unique<engine::Runtime>(o);
        // Taken last, so `logged()` ignores lines written while setting up.
        logFrom = engine::Log::nextLine();
    }
    // The runtime goes first, while the store it may still use is active. Tests also call
    // `TearDown()` and `SetUp()` between table rows; the part pointers then dangle until
    // `player()` or `yard()` fills them again.
    void TearDown() override {
        rt.reset();
        engine::Prefs::setActive(nullptr);
        store.reset();
    }

    engine::BoxCollider& box(const char* name, engine::Vec3 pos, engine::Vec3 size, int layer = 0) {
        auto& o = rt->createObject(name);
        o.setLayer(layer);
        o.transform().setPosition(pos);
        auto* c = o.addComponent<engine::BoxCollider>();
        c->setSize(size);
        return *c;
    }
    // One unit thick and centred at -0.5, so its top lies at height 0.
    void ground() { box("Ground", {0, -0.5f, 0}, {80, 1, 80}, kit::layers::kGround); }
    // The mission's game manager with its mode flags.
    sortie::GamesManeger& gameManager(bool assault, bool sniper) {
        auto* gm = rt->createObject("GameManager").addComponent<sortie::GamesManeger>();
        gm->isAssault = assault;
        gm->isSniper = sniper;
        return *gm;
    }
    // The player template, not yet stepped; `allCarried` hands it every weapon.
    engine::GameObject& player(bool allCarried = true, engine::Vec3 at = {0, 0.02f, 0},
                               const char* file = "templates/player/Player.json") {
        auto tmpl = engine::ContentLoader::loadTemplate(file);
        auto& p = rt->instantiate(*tmpl);
        p.transform().setPosition(at);
        root = &p;
        partsOf(p);
        // Slots may be empty, hence the null check.
        if (allCarried)
            for (int i = 0; i < weapons->weaponCount(); ++i)
                if (auto* w = weapons->weaponAt(i)) w->haveWeapon = true;
        return p;
    }
    // The shipped practice yard, stepped past its first frames, its player's parts found.
    void yard() {
        // A failed ASSERT here returns from `yard()` only; the calling test carries on.
        rt->loadBuildList();
        rt->loadSceneNow(rt->sceneIndex("Sandbox"));
        frames(2);
        engine::GameObject* p = rt->find("Player");
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->find("FPSPlayer"), nullptr);
        partsOf(*p);
    }
    // Looks parts up by object name without null checks, so a template lacking one crashes here.
    void partsOf(engine::GameObject& p) {
        fps = p.find("FPSPlayer");
        pc = fps->getComponent<kit::PlayerCharacter>();
        walker = fps->getComponent<kit::Walker>();
        input = fps->getComponent<kit::PlayerInput>();
        weapons = p.find("Weapons")->getComponent<kit::PlayerWeapons>();
        look = p.find("CameraPivot")->getComponent<kit::Look>();
    }
    void frames(int n) { rt->stepFrames(n); }
    void seconds(double s) { rt->stepSeconds(s); }
    engine::Input& in() { return rt->system<engine::Input>(); }
    engine::Transform& camera() { return engine::Camera::main()->transform(); }
    // Counts matching lines, so a line holding the text twice counts once.
    int logged(const std::string& needle) const {
        int n = 0;
        for (auto& l : engine::Log::linesSince(logFrom))
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }

    // Declared before `rt`, so it also outlives the runtime in member destruction.
    std::unique_ptr<engine::Prefs> store;
    std::unique_ptr<engine::Runtime> rt;
    size_t logFrom = 0;
    // Set by `player()` only; `yard()` leaves it alone.
    engine::GameObject* root = nullptr;
    engine::GameObject* fps = nullptr;
    kit::PlayerCharacter* pc = nullptr;
    kit::Walker* walker = nullptr;
    kit::PlayerInput* input = nullptr;
    kit::PlayerWeapons* weapons = nullptr;
    kit::Look* look = nullptr;
};
