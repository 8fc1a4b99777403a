// What the screen shows in the practice yard while looking through a scope and after the
// player falls: the overlay from edge to edge, the HUD that stays over it, the fall.
#include <algorithm>

#include "YardFixture.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/kit/AllyMarkers.h"
#include "platform/kit/DeathScreen.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/HideInScope.h"
#include "platform/kit/PlayerHud.h"
#include "platform/kit/PracticeYard.h"

namespace {

TEST_F(YardView, TheScopeCoversTheScreenAndOnlyTheHudThatStaysDrawsOverIt) {
    for (engine::Vec2 screen : {engine::Vec2(1280, 720), engine::Vec2(1600, 720), engine::Vec2(2400, 1080)}) {
        SCOPED_TRACE(screen.x);
        ui().setScreenSize(screen.x, screen.y);
        scopeUp();
        ASSERT_TRUE(hud->scopeShown);
        ASSERT_TRUE(rt->find("MobCanvas/Hud/Scope")->activeInHierarchy());
        // Dark bars to either edge and a window as tall as the screen: nothing left uncovered.
        const auto left = screenOf("MobCanvas/Hud/Scope/LeftBar"), window = screenOf("MobCanvas/Hud/Scope/Window"),
                   right = screenOf("MobCanvas/Hud/Scope/RightBar");
        EXPECT_NEAR(left.x, 0, 0.5f);
        EXPECT_GE(left.x + left.w, window.x - 0.5f);
        EXPECT_GE(window.x + window.w, right.x - 0.5f);
        EXPECT_NEAR(right.x + right.w, screen.x, 0.5f);
        for (const auto& r : {left, window, right}) {
            EXPECT_NEAR(r.y, 0, 0.5f);
            EXPECT_NEAR(r.y + r.h, screen.y, 0.5f);
        }
        EXPECT_NEAR(window.w, window.h, 0.5f);  // the circle stays round
        // The grenade count steps aside; health, ammunition and the hit marker draw over the scope.
        EXPECT_TRUE(rt->find("MobCanvas/Hud/Grenades")->getComponent<kit::HideInScope>()->hidden);
        EXPECT_EQ(alphaOf("MobCanvas/Hud/Grenades"), 0.0f);
        const int scope = drawOrder(*rt->find("MobCanvas/Hud/Scope"));
        for (const char* stays : {"MobCanvas/Hud/Health", "MobCanvas/Hud/Ammo", "MobCanvas/Hud/HitMarker"}) {
            EXPECT_GT(drawOrder(*rt->find(stays)), scope) << stays;
            EXPECT_EQ(alphaOf(stays), 1.0f) << stays;
        }
        EXPECT_NE(rt->find("MobCanvas/Hud/Ammo")->getComponent<engine::Label>()->text, "");
        // The thumbs' controls draw over it too: a phone still fires and lowers the scope.
        EXPECT_GT(drawOrder(*rt->find("MobCanvas/Controls")), drawOrder(*rt->find("MobCanvas/Hud")));
        in().setAction("aim", false);
        seconds(1);
        EXPECT_FALSE(hud->scopeShown);
        EXPECT_EQ(alphaOf("MobCanvas/Hud/Grenades"), 1.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(YardView, AFallenPlayerSeesTheFallTheRedAndKilledWithTheHudAside) {
    auto* death = rt->find("MobCanvas")->getComponent<kit::DeathScreen>();
    ASSERT_NE(death, nullptr);
    seconds(1);

    const engine::Vec3 eyes = camera().position(), feet = fps->transform().position();
    pc->ApplyDamage(1000);
    frames(2);
    ASSERT_TRUE(death->shown);
    EXPECT_TRUE(at("MobCanvas/Death").activeInHierarchy());
    EXPECT_NE(at("MobCanvas/Death/Caption").getComponent<engine::Label>()->text.find("KILLED"), std::string::npos);
    for (const char* aside : {"MobCanvas/Hud", "MobCanvas/Controls", "MobCanvas/Paused"})
        EXPECT_FALSE(at(aside).activeInHierarchy()) << aside;
    // Red at first, then dark; the wash thickens all the while.
    const engine::Color early = death->washAt(0.1f), red = death->washAt(death->redSeconds),
                        dark = death->washAt(death->redSeconds + death->darkSeconds);
    EXPECT_GT(early.r, 2 * early.g + 0.3f);
    EXPECT_GT(red.a, early.a);
    EXPECT_GT(dark.a, red.a);
    EXPECT_LT(dark.r, 0.2f);
    // The view drops toward the ground and rolls over; the body stays put and the controls are dead.
    in().setAxis("moveY", 1);
    in().setAction("jump", true);
    seconds(1);
    EXPECT_LT(camera().position().y, eyes.y - 1.0f);
    EXPECT_GT(camera().position().y, feet.y);
    const engine::Vec3 up = camera().up();
    EXPECT_LT(up.y, 0.45f);  // rolled a good way onto its side
    EXPECT_LT(glm::length(fps->transform().position() - feet), 0.05f);
    EXPECT_GT(at("MobCanvas/Death").getComponent<engine::Image>()->color.a, red.a - 0.01f);
    in().setAxis("moveY", 0);
    in().setAction("jump", false);
    // Back on its feet (the yard revives): the HUD and the controls return, the view is upright.
    rt->find("Referee")->getComponent<kit::PracticeYard>()->Revive();
    frames(2);
    EXPECT_FALSE(death->shown);
    for (const char* back : {"MobCanvas/Hud", "MobCanvas/Controls"})
        EXPECT_TRUE(at(back).activeInHierarchy()) << back;
    EXPECT_FALSE(at("MobCanvas/Paused").activeSelf());  // what was hidden before stays hidden
    EXPECT_FALSE(at("MobCanvas/Death").activeSelf());
    seconds(1);
    EXPECT_GT(camera().up().y, 0.95f);
}

// Our soldier carries a mark over its head wherever it stands in view; the enemy does not.
TEST_F(YardView, AlliesCarryAMarkAndEnemiesDoNot) {
    auto* marks = rt->find("MobCanvas/Hud/AllyMarkers")->getComponent<kit::AllyMarkers>();
    engine::GameObject* ally = rt->find("Level/Ally");
    engine::GameObject* enemy = engine::ObjectPath::find(*rt, "Level/Rifleman1");
    ASSERT_TRUE(ally && enemy);
    enemy->setActive(true);
    ally->transform().setPosition({4, 0, 12});
    enemy->transform().setPosition({-4, 0, 14});
    auto* look = rt->find("Player/CameraPivot")->getComponent<kit::Look>();
    look->yaw = 0;
    look->pitch = 0;
    frames(3);
    ASSERT_EQ(marks->shownCount, 1);
    // The ray through the mark on screen passes just over the ally's head.
    auto mark = [&] {
        const auto r = screenOf("MobCanvas/Hud/AllyMarkers/Mark[0]");
        return engine::Vec2((r.x + r.w / 2) / ui().screenSize().x, (r.y + r.h) / ui().screenSize().y);
    };
    engine::Vec3 origin, dir;
    const engine::Vec2 screen = ui().screenSize();
    engine::Camera::main()->screenRay(mark(), screen.x / screen.y, origin, dir);
    const engine::Vec3 head = ally->transform().position() + engine::Vec3(0, marks->height, 0);
    const engine::Vec3 nearest = origin + dir * glm::dot(head - origin, dir);
    EXPECT_LT(glm::length(nearest - head), 0.25f);
    EXPECT_GT(mark().x, 0.5f);  // on the ally's side of the screen, not the enemy's
    // Turned away, the mark goes; a fallen ally has none.
    look->yaw = 180;
    frames(3);
    EXPECT_EQ(marks->shownCount, 0);
    look->yaw = 0;
    frames(3);
    EXPECT_EQ(marks->shownCount, 1);
    kit::DamageInfo shot;
    shot.amount = 1000;
    shot.attacker = kit::Attacker::Npc;
    ally->getComponent<kit::NPCDamage>()->takeDamage(shot);
    frames(3);
    EXPECT_EQ(marks->shownCount, 0);
}

}  // namespace
