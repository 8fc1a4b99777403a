// The grenade count on the mission and match HUD: one writer, the stored count.
#include <gtest/gtest.h>

#include "core/GlobalValue.h"
#include "game/SpineFixture.h"
#include "mission/LevelManager.h"
#include "mission/MatchManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ui/Label.h"
#include "platform/kit/PlayerHud.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

namespace {

using sortie::GlobalValue;

class GrenadeCount : public Spine {
protected:
    kit::PlayerWeapons* weapons() { return rt->findObjectOfType<kit::PlayerWeapons>(); }
    kit::PlayerHud* hud() { return rt->findObjectOfType<kit::PlayerHud>(); }
};

TEST_F(GrenadeCount, TheHudShowsTheStoredCountWhateverTheGrenadeWeaponHolds) {
    struct Case {
        const char* scene;
        double settle;  // the match hands out its weapons 3 s in
    };
    for (Case c : {Case{"Gameplay", 0.2}, Case{"BotMatch", 3.5}}) {
        SCOPED_TRACE(c.scene);
        GlobalValue::TotalGernades(4);
        start(c.scene);
        if (sortie::GamesManeger::Instance) sortie::GamesManeger::Instance->isAssault = std::string(c.scene) == "Gameplay";
        rt->stepSeconds(c.settle);
        engine::Label* label = sortie::LevelManager::Instence ? sortie::LevelManager::Instence->TotalGrenade.get()
                                                               : sortie::MatchManager::Instence->TotalGrenade.get();
        ASSERT_TRUE(label);
        ASSERT_TRUE(hud());
        EXPECT_FALSE(hud()->grenadeText) << "the kit's HUD would write the grenade weapon's count into it too";
        ASSERT_TRUE(weapons() && weapons()->grenadeWeapon());
        // The weapon's count and the stored one part (a pickup, a throw not yet stored).
        weapons()->grenadeWeapon()->ammo = 9;
        for (int frame = 0; frame < 3; ++frame) {
            rt->stepFrame();
            EXPECT_EQ(label->text, "4") << "frame " << frame;
        }
        GlobalValue::TotalGernades(2);
        rt->stepFrame();
        EXPECT_EQ(label->text, "2");
    }
}

}  // namespace
