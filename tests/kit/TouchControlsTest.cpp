// The practice yard driven by thumbs: the floating stick, the look area, the fire and aim
// buttons, their places on 16:9 and 20:9 screens, the opacity setting, and the HUD's feedback.
#include "KitFixture.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/kit/PlayerHud.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/PracticeTarget.h"
#include "platform/kit/SupplyCrate.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchControls.h"
#include "platform/kit/TouchStick.h"

class Yard : public KitScene {
protected:
    void SetUp() override {
        KitScene::SetUp();
        ASSERT_NO_FATAL_FAILURE(yard());
    }
    engine::UISystem& ui() { return rt->system<engine::UISystem>(); }
    // Centre of a widget on screen.
    engine::Vec2 at(const char* path) {
        ui().layout();
        auto* r = rt->find(path)->getComponent<engine::Rect>();
        const auto& s = r->screenRect();
        return {s.x + s.w / 2, s.y + s.h / 2};
    }
};

TEST_F(Yard, TheStickFloatsUnderTheThumbAndSteers) {
    engine::Vec2 thumb(260, 560);
    ui().pointerDown(1, thumb);
    ui().pointerMove(1, thumb + engine::Vec2(0, -60));
    auto* stick = rt->find("MobCanvas/Controls/MoveZone")->getComponent<kit::TouchStick>();
    EXPECT_TRUE(stick->held);
    EXPECT_NEAR(stick->value.y, 60.0f / stick->radius, 1e-3f);
    auto* base = rt->find("MobCanvas/Controls/MoveZone/Base")->getComponent<engine::Rect>();
    ui().layout();
    EXPECT_NEAR(base->screenRect().x + base->screenRect().w / 2, thumb.x, 1.0f) << "the stick centres where the thumb landed";
    seconds(1);
    EXPECT_GT(walker->velocity.z, 0.6f * walker->walkSpeed);
    EXPECT_FALSE(walker->sprintActive);
    // Pushed well past the rim: sprint.
    ui().pointerMove(1, thumb + engine::Vec2(0, -150));
    seconds(1);
    EXPECT_TRUE(walker->sprintActive);
    EXPECT_NEAR(walker->velocity.z, walker->sprintSpeed, 0.1f);
    ui().pointerUp(1, thumb + engine::Vec2(0, -150));
    seconds(1);
    EXPECT_FALSE(stick->held);
    EXPECT_NEAR(walker->velocity.z, 0, 0.01f);
}

TEST_F(Yard, DraggingTheRightSideTurnsTheViewWhileTheOtherThumbShoots) {
    float yaw = look->yaw;
    ui().pointerDown(2, {900, 250});
    ui().pointerMove(2, {960, 250});
    frames(1);
    EXPECT_NEAR(look->yaw - yaw, 60 * look->touchDegrees * look->sensitivity, 0.01f);
    ui().pointerUp(2, {960, 250});

    auto* gun = weapons->CurrentWeaponBehaviour.get();
    seconds(gun->readyTime);
    engine::Vec2 fire = at("MobCanvas/Controls/Fire");
    ui().pointerDown(3, fire);
    seconds(0.5);
    EXPECT_GT(gun->shotsFired, 2);
    // Sliding the thumb off the fire button keeps firing and turns the view.
    yaw = look->yaw;
    ui().pointerMove(3, fire + engine::Vec2(-40, 0));
    frames(1);
    EXPECT_LT(look->yaw, yaw);
    ui().pointerUp(3, fire + engine::Vec2(-40, 0));
    int shots = gun->shotsFired;
    seconds(0.3);
    EXPECT_EQ(gun->shotsFired, shots);
}

TEST_F(Yard, AimTogglesOnATapAndEveryButtonIsReachableOnWideScreens) {
    for (engine::Vec2 screen : {engine::Vec2(1280, 720), engine::Vec2(1600, 720)}) {
        ui().setScreenSize(screen.x, screen.y);
        for (const char* name : {"Fire", "FireLeft", "Aim", "Reload", "Crouch", "Prone", "Jump", "Grenade", "Use",
                                 "LeanLeft", "LeanRight", "Switch"}) {
            std::string path = std::string("MobCanvas/Controls/") + name;
            engine::Vec2 c = at(path.c_str());
            engine::GameObject* hit = ui().hitTest(c);
            ASSERT_NE(hit, nullptr) << name;
            // The top-most thing under a button's centre is the button (or its label).
            EXPECT_TRUE(hit == rt->find(path) || hit->parent() == rt->find(path)) << name << " at " << screen.x;
            auto* r = rt->find(path)->getComponent<engine::Rect>();
            EXPECT_GE(r->screenRect().h, 64) << name << ": big enough for a thumb";
            EXPECT_GE(c.x, 0);
            EXPECT_LE(c.x, screen.x);
        }
    }
    ui().setScreenSize(1280, 720);
    engine::Vec2 aim = at("MobCanvas/Controls/Aim");
    seconds(1);
    ui().pointerDown(4, aim);
    ui().pointerUp(4, aim);
    seconds(0.3);
    EXPECT_TRUE(pc->zoomed) << "a tap keeps the sights up";
    ui().pointerDown(4, aim);
    ui().pointerUp(4, aim);
    seconds(0.3);
    EXPECT_FALSE(pc->zoomed);
}

TEST_F(Yard, OpacityIsStoredAndFadesTheControls) {
    auto* controls = rt->find("MobCanvas/Controls")->getComponent<kit::TouchControls>();
    controls->SetOpacity(0.3f);
    frames(1);
    EXPECT_FLOAT_EQ(engine::Prefs::active().getFloat(kit::TouchControls::kOpacityKey), 0.3f);
    auto* img = rt->find("MobCanvas/Controls/Jump")->getComponent<engine::Image>();
    EXPECT_NEAR(img->tint.a, 0.3f, 1e-4f);
    // A fader on the whole canvas (as a scene may add) leaves the HUD alone.
    auto* canvasWide = rt->find("MobCanvas")->getComponent<kit::TouchControls>();
    ASSERT_NE(canvasWide, nullptr);
    auto* hudImage = rt->find("MobCanvas/Hud/Health")->getComponent<engine::Image>();
    EXPECT_FLOAT_EQ(hudImage->tint.a, 1);
    controls->SetOpacity(7);  // out of range: the most opaque
    frames(1);
    EXPECT_NEAR(img->tint.a, 1, 1e-4f);
    controls->SetOpacity(NAN);
    EXPECT_FLOAT_EQ(controls->opacity, 1);
}

// At a desk: a click on the look area is a click into play (it captures the pointer), and
// while the mouse looks, the thumb controls and their labels are gone, the HUD stays.
TEST_F(Yard, TheMouseTreatsTheLookAreaAsTheWorldAndCapturingHidesTheControls) {
    EXPECT_FALSE(ui().pointerOverUI({900, 250})) << "the look area is world to a mouse";
    EXPECT_TRUE(ui().pointerOverUI(at("MobCanvas/Controls/Jump")));
    auto& in = rt->system<engine::Input>();
    auto alphaOf = [&](const char* path) { return rt->find(path)->getComponent<engine::Rect>()->alpha; };
    const float authored = alphaOf("MobCanvas/Controls/Jump");
    in.setPointerCaptured(true);
    frames(1);
    for (const char* path : {"MobCanvas/Controls/Jump", "MobCanvas/Controls/Fire", "MobCanvas/Controls/Switch"})
        EXPECT_EQ(alphaOf(path), 0.0f) << path;
    EXPECT_EQ(alphaOf("MobCanvas/Hud/Health"), 1.0f);
    in.setPointerCaptured(false);
    frames(1);
    EXPECT_EQ(alphaOf("MobCanvas/Controls/Jump"), authored);
}

TEST_F(Yard, HudShowsHitsGivenAndTaken) {
    auto* hud = rt->find("MobCanvas/Hud")->getComponent<kit::PlayerHud>();
    // The yard's soldiers stand down: only the hits this test deals count.
    for (const char* npc : {"Level/Rifleman1", "Level/Rifleman2", "Level/Heavy", "Level/PatrolSpawner"})
        if (auto* o = rt->find(npc)) o->setActive(false);
    seconds(1);  // settled on the ground
    float still = hud->crossOffset;
    // Walking spreads the crosshair; firing spreads it more.
    in().setAxis("moveX", 1);
    seconds(0.5);
    EXPECT_GT(hud->crossOffset, still + 5);
    in().setAxis("moveX", 0);
    seconds(1);
    EXPECT_NEAR(hud->crossOffset, still, 0.5f);
    // A target straight ahead: the shot lands, the marker shows.
    auto* target = rt->find("Level/Target0")->getComponent<kit::PracticeTarget>();
    fps->getComponent<kit::PlayerMover>()->MovePlayer({0, 0.05f, 10}, 0);
    frames(2);
    look->pitch = 0;
    in().setAction("fire", true);
    frames(3);
    in().setAction("fire", false);
    frames(1);
    EXPECT_GT(target->hits, 0);
    EXPECT_TRUE(hud->hitMarkerShown);
    EXPECT_GT(hud->crossOffset, still);
    seconds(0.5);
    EXPECT_FALSE(hud->hitMarkerShown);

    // Shot from the right: a red flash and the right edge lights up; low health shows.
    kit::DamageInfo hit;
    hit.amount = 75;
    hit.direction = {-1, 0, 0};  // travelling leftwards, so it came from the right
    hit.attacker = kit::Attacker::Npc;
    pc->takeDamage(hit);
    frames(1);
    EXPECT_EQ(hud->directionShown, 1);
    EXPECT_TRUE(hud->lowHealthShown);
    EXPECT_GT(rt->find("MobCanvas/Hud/DamageFlash")->getComponent<engine::Image>()->color.a, 0.1f);
    seconds(2);
    EXPECT_EQ(hud->directionShown, -1);
}

TEST_F(Yard, UseReachesWhatIsAimedAtAndTheCrateRestocks) {
    auto* crate = rt->find("Level/SupplyCrate")->getComponent<kit::SupplyCrate>();
    auto* g = weapons->grenadeWeapon();
    g->ammo = 0;
    for (int i = 0; i < weapons->weaponCount(); ++i)
        if (auto* w = weapons->weaponAt(i); w && w->kind == kit::WeaponKind::Gun) w->haveWeapon = i == 0;
    // Face the crate, a couple of metres ahead and below the eyes.
    fps->getComponent<kit::PlayerMover>()->MovePlayer({-2, 0.05f, 0.6f}, 0);
    look->pitch = -40;
    seconds(1);
    in().setAction("use", true);
    frames(1);
    in().setAction("use", false);
    frames(1);
    EXPECT_EQ(g->ammo, crate->grenades);
    int carried = 0;
    for (int i = 0; i < weapons->weaponCount(); ++i)
        if (auto* w = weapons->weaponAt(i); w && w->kind == kit::WeaponKind::Gun && w->haveWeapon) ++carried;
    EXPECT_EQ(carried, 6);
    // At once again: the crate needs a moment.
    crate->Use();
    EXPECT_EQ(g->ammo, crate->grenades);
    seconds(1.1);
    crate->Use();
    crate->Use();
    seconds(1.1);
    crate->Use();
    EXPECT_EQ(g->ammo, crate->maxGrenades) << "never past the most a player carries";

    // Switching: the next carried weapon comes out after the switch time.
    int before = weapons->currentWeapon;
    in().setAction("nextWeapon", true);
    frames(1);
    in().setAction("nextWeapon", false);
    EXPECT_TRUE(weapons->switching);
    seconds(weapons->switchDuration + 0.05);
    EXPECT_NE(weapons->currentWeapon, before);
    EXPECT_FALSE(weapons->CurrentWeaponBehaviour->isReady()) << "a fresh weapon is readied first";
    seconds(1);
    EXPECT_TRUE(weapons->CurrentWeaponBehaviour->isReady());
}

TEST_F(Yard, AFallenPlayerIsBackOnTheirFeetAtTheStart) {
    fps->getComponent<kit::PlayerMover>()->MovePlayer({5, 0.05f, 8}, 90);
    frames(2);
    pc->ApplyDamage(500);
    EXPECT_TRUE(pc->dead);
    EXPECT_FLOAT_EQ(pc->hitPoints, 0);
    seconds(1);
    EXPECT_TRUE(pc->dead) << "the kit itself leaves a fallen player where they fell";
    seconds(2.5);
    EXPECT_FALSE(pc->dead);
    EXPECT_FLOAT_EQ(pc->hitPoints, pc->maximumHitPoints);
    EXPECT_LT(glm::length(fps->transform().position() - engine::Vec3(0, 0.05f, 0)), 0.2f);
}
