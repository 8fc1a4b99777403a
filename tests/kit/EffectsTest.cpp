// The fight's effects: what a surface tells, pools that never grow, sprites that go when
// their time is up, tracers on some rounds, the blast's shake, fading holes, and the view
// model's magazine and bolt moving on a reload and a shot.
#include "KitFixture.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/kit/Effects.h"
#include "platform/kit/ImpactMarks.h"

namespace {

// A wall on layer 0 wearing `texture` (content path), hit straight on from z = 0.
engine::RaycastHit hitOn(engine::Runtime& rt, engine::BoxCollider& wall, const char* texture) {
    // Each call adds a renderer, so a wall goes through here once. The ray starts at the wall's
    // own x and y and runs 10 m beyond its centre; with a null texture the material is left as it
    // was made.
    auto* r = wall.gameObject().addComponent<engine::MeshRenderer>();
    if (texture) r->material.texture = engine::Texture::load(texture);
    engine::RaycastHit hit;
    engine::Vec3 at = wall.transform().position();
    EXPECT_TRUE(rt.system<engine::PhysicsWorld>().raycast({at.x, at.y, 0}, {0, 0, 1}, at.z + 10, hit));
    return hit;
}

}  // namespace

TEST_F(KitScene, TheSurfaceStruckIsReadFromItsTexture) {
    struct Case {
        const char* texture;
        bool flesh;
        kit::Surface want;
    };
    const Case cases[] = {
        {"textures/level/metal.png", false, kit::Surface::Metal},
        {"textures/level/container.png", false, kit::Surface::Metal},
        {"textures/level/crate.png", false, kit::Surface::Wood},
        {"textures/level/timber.png", false, kit::Surface::Wood},
        {"textures/level/sand.png", false, kit::Surface::Dust},
        {"textures/level/concrete.png", false, kit::Surface::Dust},
        {nullptr, false, kit::Surface::Dust},
        {"textures/level/metal.png", true, kit::Surface::Flesh},
    };
    // The walls stay in the scene from case to case, so each stands 3 m further along x, from -20
    // to 1, and the ray cast at its own x meets no earlier one.
    float x = -20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture ? c.texture : "no texture");
        auto& wall = box("Wall", {x, 1.5f, 10}, {1, 3, 0.3f});
        x += 3;
        engine::RaycastHit hit = hitOn(*rt, wall, c.texture);
        // The last case gives a metal texture with the flesh flag set: the flag must win over the
        // texture.
        EXPECT_EQ(kit::Effects::surfaceOf(hit, c.flesh), c.want);
    }
}

TEST_F(KitScene, EffectsComeFromFixedPoolsAndGoWhenTheirTimeIsUp) {
    auto* fx = rt->createObject("Effects").addComponent<kit::Effects>();
    auto& wall = box("Wall", {0, 1.5f, 10}, {4, 3, 0.3f});
    engine::RaycastHit metal = hitOn(*rt, wall, "textures/level/metal.png");
    // A frame passes before the children are counted, so the count below is of a pool already
    // made. That count is the baseline for the check after the flood.
    frames(1);
    size_t objects = rt->find("Effects")->children().size();
    const int pools = fx->glowCount + fx->smokeCount + fx->bitCount + fx->casingCount;
    EXPECT_EQ(int(objects), pools + 1) << "every sprite and bit, and the blast's light, made up front";

    for (kit::Surface s : {kit::Surface::Dust, kit::Surface::Metal, kit::Surface::Wood, kit::Surface::Flesh}) {
        fx->Impact(metal, s);
        EXPECT_GT(fx->activeCount(), 0) << int(s);
        seconds(2.5);
        EXPECT_EQ(fx->activeCount(), 0) << "an impact's dust, sparks, chips or puff are gone in two seconds";
    }
    // Far more than the pools hold: the oldest are taken again, nothing new is made.
    for (int i = 0; i < 200; ++i) {
        // No frame runs inside this loop, so no effect can time out between calls: 200 impacts and
        // 200 blasts all compete for the same pools.
        fx->Impact(metal, kit::Surface::Metal);
        fx->Explosion({0, 0, 5}, 7);
    }
    frames(1);
    EXPECT_LE(fx->activeCount(), pools);
    // The active count alone would not show objects made and left idle, so the children are
    // compared with the count from before the flood.
    EXPECT_EQ(rt->find("Effects")->children().size(), objects);
    seconds(6);
    EXPECT_EQ(fx->activeCount(), 0) << "smoke and debris settle and go";
}

TEST_F(KitScene, ABlastShakesTheViewNearItAndNotFarOff) {
    ground();
    player();
    auto* fx = rt->createObject("Effects").addComponent<kit::Effects>();
    frames(2);
    engine::Vec3 eye = camera().position();
    // The two blasts differ only in how far ahead they are, 60 m and then 5 m, both 1.5 m below
    // the eye. The far one goes first, so the shake it is checked against is still untouched.
    fx->Explosion(eye + engine::Vec3(0, -1.5f, 60), 7);
    EXPECT_FLOAT_EQ(look->shake, 0) << "60 m off";
    fx->Explosion(eye + engine::Vec3(0, -1.5f, 5), 7);
    EXPECT_GT(look->shake, 2);
    // Taken before any frame has run since the blast, so it is the view without the wobble. The
    // turn from it to the later rotation is the identity, with angles of zero, if nothing moved.
    engine::Quat still = look->transform().rotation();
    frames(3);
    EXPECT_GT(glm::length(glm::eulerAngles(look->transform().rotation() * glm::inverse(still))), 1e-3f)
        << "the view wobbles";
    seconds(2);
    EXPECT_FLOAT_EQ(look->shake, 0) << "and settles";
}

TEST_F(KitScene, OneRoundInThreeShowsATracer) {
    auto* fx = rt->createObject("Effects").addComponent<kit::Effects>();
    int traced = 0;
    // One in three over 30 calls gives 10 wherever in its cycle the count begins, because 30 is a
    // whole number of cycles.
    for (int i = 0; i < 30; ++i) traced += fx->NextShotTraced() ? 1 : 0;
    EXPECT_EQ(traced, 10);
    EXPECT_TRUE(kit::Effects().tracerEvery == 3);
    frames(1);
    // This shot is 2 m long and the next 80 m: only the length differs, so it alone decides
    // whether a trail is drawn.
    fx->Tracer({0, 1, 0}, {0, 1, 2});
    EXPECT_EQ(fx->activeCount(), 0) << "no trail for a shot at the muzzle's end";
    fx->Tracer({0, 1, 0}, {0, 1, 80});
    EXPECT_EQ(fx->activeCount(), 1);
    seconds(0.3);
    EXPECT_EQ(fx->activeCount(), 0) << "gone when it reaches what it struck";
}

TEST_F(KitScene, BulletHolesFadeBeforeTheyGo) {
    auto* marks = rt->createObject("ImpactMarks").addComponent<kit::ImpactMarks>();
    marks->markTexture = engine::Texture::load("textures/effects/hole.png");
    // A life of 10 s with a 4 s fade keeps the hole whole until 6 s. The checks fall at 5 s
    // (full), at 8 s (halfway through the fade, so under 0.6 of full and above zero) and at 10.1 s
    // (gone).
    marks->lifetime = 10;
    marks->fadeTime = 4;
    auto& wall = box("Wall", {0, 1.5f, 10}, {4, 3, 0.3f});
    engine::RaycastHit hit = hitOn(*rt, wall, "textures/level/concrete.png");
    frames(1);
    ASSERT_TRUE(marks->Place(hit, false));
    engine::MeshRenderer* mark = nullptr;
    // The placed hole is told from the other children by its scale, which is above zero.
    for (auto& c : rt->find("ImpactMarks")->children())
        if (c->transform().localScale().x > 0) mark = c->getComponent<engine::MeshRenderer>();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->material.transparent);
    float full = mark->material.color.a;
    seconds(5);
    EXPECT_FLOAT_EQ(mark->material.color.a, full) << "whole until its last seconds";
    seconds(3);
    EXPECT_LT(mark->material.color.a, full * 0.6f);
    EXPECT_GT(mark->material.color.a, 0);
    seconds(2.1);
    EXPECT_EQ(marks->activeCount(), 0);
}

TEST_F(KitScene, AReloadTakesTheMagazineOutAndPutsItBack) {
    ground();
    player();
    frames(2);
    auto* gun = weapons->CurrentWeaponBehaviour.get();
    ASSERT_NE(gun, nullptr);
    // The gun must be past its ready time before the reload is asked for, and the parts at rest
    // before their positions are read.
    seconds(gun->readyTime + 0.1);
    engine::GameObject* mag = gun->viewModel->find("Model/Magazine");
    engine::GameObject* hand = gun->viewModel->find("Arms/HandL");
    ASSERT_NE(mag, nullptr) << "the view model's parts are objects";
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(mag->layer(), gun->viewModel->layer()) << "drawn by the weapon's camera with the rest";
    engine::Vec3 rest = mag->transform().localPosition(), handRest = hand->transform().localPosition();
    // A magazine short of full gives the reload something to do.
    gun->bulletsLeft = 3;
    ASSERT_TRUE(gun->Reload());
    // The first wait ends at 0.42 of the reload, with the magazine out. The second brings the
    // total to 1.02 of it plus 0.1 s, just past the end, when both parts must be back at the
    // positions read before it began.
    seconds(gun->reloadTime * 0.42);
    EXPECT_LT(mag->transform().localPosition().y, rest.y - gun->magazineDrop * 0.8f) << "out, mid-reload";
    EXPECT_LT(hand->transform().localPosition().y, handRest.y - 0.1f) << "the hand goes with it";
    seconds(gun->reloadTime * 0.6 + 0.1);
    EXPECT_FALSE(gun->reloading);
    EXPECT_LT(glm::length(mag->transform().localPosition() - rest), 1e-4f) << "back in";
    EXPECT_LT(glm::length(hand->transform().localPosition() - handRest), 1e-4f);
}

TEST_F(KitScene, ABoltActionWorksItsBoltAfterEveryShot) {
    ground();
    // The sniper's template is used because its gun has the bolt action asserted below.
    player(true, {0, 0.02f, 0}, "templates/player/PlayerSniper.json");
    frames(2);
    auto* gun = weapons->CurrentWeaponBehaviour.get();
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(gun->boltAction);
    seconds(gun->readyTime + 0.1);
    engine::GameObject* bolt = gun->viewModel->find("Model/Bolt");
    ASSERT_NE(bolt, nullptr);
    engine::Vec3 rest = bolt->transform().localPosition();
    ASSERT_TRUE(gun->Fire());
    // The bolt is looked at twice, 0.4 s after the shot while drawn back and 1 s after it when
    // home. It moves along the model's local x, so the first check reads that axis only.
    seconds(0.4);
    EXPECT_GT(bolt->transform().localPosition().x, rest.x + 0.03f) << "drawn back";
    seconds(0.6);
    EXPECT_LT(glm::length(bolt->transform().localPosition() - rest), 1e-4f) << "home again";
}

TEST_F(KitScene, ImpactsAndTracersFarFromTheEyeAreNotDrawn) {
    // This scene has no player, so the test makes its own eye, tagged as the main camera and left
    // at its default position.
    auto& eye = rt->createObject("Main Camera");
    eye.setTag("MainCamera");
    eye.addComponent<engine::Camera>();
    auto* fx = rt->createObject("Effects").addComponent<kit::Effects>();
    auto& near = box("Near", {0, 1.5f, 10}, {4, 3, 0.3f});
    // Far stands at x 30, clear of Near, so the ray cast for it passes Near by and strikes Far
    // itself.
    auto& far = box("Far", {30, 1.5f, 200}, {4, 3, 0.3f});
    engine::RaycastHit nearHit = hitOn(*rt, near, "textures/level/sand.png");
    engine::RaycastHit farHit = hitOn(*rt, far, "textures/level/sand.png");
    frames(1);
    fx->Impact(farHit, kit::Surface::Dust);
    // This tracer begins about 153 m from the eye and flies away from it, so no part of its path
    // comes near.
    fx->Tracer({30, 1, 150}, {30, 1, 230});
    EXPECT_EQ(fx->activeCount(), 0) << "200 m off";
    // It ends about as far off as the wall that was too distant for an impact, but starts 1 m from
    // the eye, and that near end is enough.
    fx->Tracer({0, 1, 0}, {30, 1, 200});
    EXPECT_EQ(fx->activeCount(), 1) << "fired from beside the eye, it shows";
    fx->Impact(nearHit, kit::Surface::Dust);
    // No frame has run since the tracer, so it still counts as one and the near impact must add to
    // it.
    EXPECT_GT(fx->activeCount(), 1);
}
