// The player's grenades are built with the player: a throw takes one, it comes back after
// its blast as it was built, and a throw with all of them out builds one more for good.
#include "kit/KitFixture.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/kit/Grenade.h"
#include "platform/kit/PracticeTarget.h"

namespace {

TEST_F(KitScene, AGrenadeBackFromItsBlastIsThrownAgainAsNew) {
    ground();
    player();
    auto* plate = rt->createObject("Plate").addComponent<kit::PracticeTarget>();
    plate->gameObject().setLayer(kit::layers::kEnemy);
    plate->transform().setPosition({0, 0, 12});
    plate->gameObject().addComponent<engine::BoxCollider>()->setSize({3, 6, 3});
    frames(2);
    ASSERT_EQ(weapons->grenadesInHand(), kit::PlayerWeapons::kGrenadesAhead);
    EXPECT_EQ(rt->findObjectOfType<kit::Grenade>(), nullptr) << "the ones in hand are not in the level";
    weapons->grenadeWeapon()->ammo = 10;

    // Thrown one at a time: the same grenade goes, bangs, comes back, and goes again.
    engine::Ref<kit::Grenade> first;
    engine::Vec3 builtBlast(0);
    for (int throwNo = 1; throwNo <= 2; ++throwNo) {
        SCOPED_TRACE("throw " + std::to_string(throwNo));
        ASSERT_TRUE(weapons->ThrowGrenade());
        seconds(0.5);
        engine::Ref<kit::Grenade> g(rt->findObjectOfType<kit::Grenade>());
        ASSERT_TRUE(g);
        engine::GameObject* flash = g->gameObject().find("Blast");
        ASSERT_NE(flash, nullptr);
        if (throwNo == 1) {
            first = g;
            builtBlast = flash->transform().localScale();
        } else {
            EXPECT_EQ(g.get(), first.get()) << "the one given back is the next thrown";
        }
        EXPECT_FALSE(flash->activeSelf());
        EXPECT_EQ(flash->transform().localScale(), builtBlast);
        EXPECT_FALSE(g->exploded);
        EXPECT_EQ(g->gameObject().parent(), nullptr);
        EXPECT_EQ(weapons->grenadesInHand(), kit::PlayerWeapons::kGrenadesAhead - 1);
        EXPECT_GT(g->transform().position().z, 1.5f) << "it flies from the view";
        seconds(3.5);
        EXPECT_TRUE(g->exploded);
        EXPECT_EQ(plate->hits, throwNo) << "every throw bangs once";
        seconds(3);
        ASSERT_TRUE(g) << "given back, not destroyed";
        EXPECT_FALSE(g->gameObject().activeInHierarchy());
        EXPECT_EQ(weapons->grenadesInHand(), kit::PlayerWeapons::kGrenadesAhead);
        // Back as built: unexploded, body, colliders and looks on, the flash put away.
        EXPECT_FALSE(g->exploded);
        for (auto& c : g->gameObject().components()) {
            if (dynamic_cast<engine::Collider*>(c.get()) || dynamic_cast<engine::RigidBody*>(c.get()) ||
                dynamic_cast<engine::MeshRenderer*>(c.get())) {
                EXPECT_TRUE(c->enabled()) << c->type().name;
            }
        }
        EXPECT_FALSE(flash->activeSelf());
        EXPECT_EQ(flash->transform().localScale(), builtBlast) << "the fireball is small again";
    }
    EXPECT_FLOAT_EQ(pc->hitPoints, pc->maximumHitPoints) << "thrown far enough not to hurt the thrower";

    // Three out at once: one more is built, and all three come back.
    int thrown = 0;
    for (int f = 0; f < 600 && thrown < 3; ++f) {
        if (weapons->ThrowGrenade()) ++thrown;
        frames(1);
    }
    ASSERT_EQ(thrown, 3);
    seconds(1);
    EXPECT_EQ(weapons->grenadesInHand(), 0);
    seconds(8);
    EXPECT_EQ(weapons->grenadesInHand(), kit::PlayerWeapons::kGrenadesAhead + 1);
    EXPECT_EQ(rt->findObjectOfType<kit::Grenade>(), nullptr);
}

}  // namespace
