#pragma once
// The shipped practice yard with its HUD, the yard's soldiers stood down.
#include "KitFixture.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/kit/PlayerHud.h"

class YardView : public KitScene {
protected:
    void SetUp() override {
        KitScene::SetUp();
        ASSERT_NO_FATAL_FAILURE(yard());
        hud = rt->find("MobCanvas/Hud")->getComponent<kit::PlayerHud>();
        // The yard's soldiers stand down: nothing but this test touches the player.
        for (const char* npc : {"Level/Rifleman1", "Level/Rifleman2", "Level/Heavy", "Level/PatrolSpawner"})
            if (auto* o = rt->find(npc)) o->setActive(false);
    }
    engine::UISystem& ui() { return rt->system<engine::UISystem>(); }
    // Inactive objects too.
    engine::GameObject& at(const char* path) {
        engine::GameObject* o = engine::ObjectPath::find(*rt, path);
        EXPECT_NE(o, nullptr) << path;
        return o ? *o : *rt->find("MobCanvas");
    }
    engine::ScreenRect screenOf(const char* path) {
        ui().layout();
        return at(path).getComponent<engine::Rect>()->screenRect();
    }
    float alphaOf(const char* path) { return rt->find(path)->getComponent<engine::Rect>()->alpha; }
    // Position of a child among its parent's children: later ones draw over earlier ones.
    static int drawOrder(const engine::GameObject& o) {
        const auto& siblings = o.parent()->children();
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == &o) return int(i);
        return -1;
    }
    void scopeUp() {
        const int rifle = 4;  // the battle rifle: the one assault weapon with a scope
        ASSERT_TRUE(weapons->weaponAt(rifle)->scoped);
        weapons->weaponAt(rifle)->haveWeapon = true;
        ASSERT_TRUE(weapons->SelectWeapon(rifle));
        seconds(1);
        in().setAction("aim", true);
        seconds(1);
    }

    kit::PlayerHud* hud = nullptr;
};
