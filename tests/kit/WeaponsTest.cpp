// Shots and blasts: what a hit carries, magazines and reloads, grenades, impact marks.
#include <vector>

#include "KitFixture.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/physics/SphereCollider.h"
#include "platform/kit/Grenade.h"
#include "platform/kit/ImpactMarks.h"
#include "platform/kit/PracticeTarget.h"

namespace {
// Records every hit it takes.
struct HitLog : engine::Component, kit::DamageReceiver {
    ENGINE_TYPE(HitLog)
    std::vector<kit::DamageInfo> hits;
    bool alive = true;
    void takeDamage(const kit::DamageInfo& h) override { hits.push_back(h); }
    // Cleared partway through a test to stand for a receiver that has stopped taking hits;
    // takeDamage itself doesn't look at it, so a shot that skipped this query would still show up
    // in the log.
    bool acceptsHits() const override { return alive; }
};
}  // namespace

TEST_F(KitScene, HitscanShotsReachTheReceiverAsThePlayersHits) {
    ground();
    player();
    auto& target = box("Target", {0, 1.6f, 10}, {1, 3, 0.3f}, kit::layers::kEnemy);
    auto* log = target.gameObject().addComponent<HitLog>();
    frames(2);
    auto* gun = weapons->CurrentWeaponBehaviour.get();
    ASSERT_NE(gun, nullptr);
    // A weapon has to be readied before it fires; without this wait part of the burst below would
    // be lost and the shot count would fall short.
    seconds(gun->readyTime + 0.1);
    int loaded = gun->bulletsLeft;
    in().setAction("fire", true);
    seconds(0.5);
    in().setAction("fire", false);
    frames(1);
    int shots = gun->shotsFired;
    // The first shot leaves at once and the rest follow at fireRate: at 10 a second, half a second
    // gives 5 + 1 = 6, and one either way is allowed for frame timing.
    EXPECT_NEAR(shots, int(0.5f * gun->fireRate) + 1, 1);
    EXPECT_EQ(gun->bulletsLeft, loaded - shots);
    ASSERT_EQ(int(log->hits.size()), shots) << "every shot of a spread this tight lands at 10 m";
    for (auto& h : log->hits) {
        EXPECT_FLOAT_EQ(h.amount, gun->damage);
        EXPECT_EQ(h.attacker, kit::Attacker::Player);
        EXPECT_FALSE(h.explosion);
        EXPECT_EQ(h.source.get(), root);
        // The plate is 0.3 deep and centred on z = 10, so shots must stop at its near face, 9.85.
        EXPECT_NEAR(h.point.z, 10 - 0.15f, 0.01f);
    }
    EXPECT_GT(gun->lastHitTime, 0) << "the hit marker shows";
    EXPECT_GT(gun->releaseTimer, 0);
    // Kicks that never settled would add up to recoilPitch times the shots; the small margin makes
    // the total fall clearly below that.
    EXPECT_LT(look->recoilX + 1e-3f, gun->recoilPitch * shots) << "recoil settles while firing";

    // A receiver that no longer takes hits (a dead NPC) gets none, and no marker.
    log->alive = false;
    float marker = gun->lastHitTime;
    in().setAction("fire", true);
    seconds(0.3);
    in().setAction("fire", false);
    // `shots` still holds the first burst's count, so equality means the second burst added
    // nothing.
    EXPECT_EQ(int(log->hits.size()), shots);
    EXPECT_FLOAT_EQ(gun->lastHitTime, marker);
}

TEST_F(KitScene, MagazineReserveAndReload) {
    ground();
    player();
    frames(2);
    auto* gun = weapons->CurrentWeaponBehaviour.get();
    seconds(gun->readyTime + 0.1);
    // Small enough to run dry within the second of fire below, with a reserve too small to fill
    // the magazine: 3 rounds go, then the reload moves all 10 across and leaves 0.
    gun->bulletsLeft = 3;
    gun->ammo = 10;
    in().setAction("fire", true);
    seconds(1);
    EXPECT_EQ(gun->bulletsLeft, 0);
    EXPECT_EQ(gun->shotsFired, 3);
    EXPECT_TRUE(gun->reloading) << "an empty magazine reloads itself";
    // Released before the reload ends, or the fresh rounds would be fired and the count of 10
    // would not hold.
    in().setAction("fire", false);
    seconds(gun->reloadTime + 0.1);
    EXPECT_FALSE(gun->reloading);
    EXPECT_EQ(gun->bulletsLeft, 10) << "only what the reserve holds";
    EXPECT_EQ(gun->ammo, 0);
    EXPECT_FALSE(gun->Reload()) << "nothing left to load";
    // With 50 in reserve, only the full magazine can be the reason for this refusal.
    gun->bulletsLeft = gun->bulletsPerClip;
    gun->ammo = 50;
    EXPECT_FALSE(gun->Reload()) << "a full magazine";
}

TEST_F(KitScene, GrenadeBlastFallsOffWithDistanceAndCoverTakesIt) {
    ground();
    auto target = [&](const char* name, engine::Vec3 at) {
        auto& b = box(name, at, {0.6f, 1.8f, 0.6f}, kit::layers::kEnemy);
        return b.gameObject().addComponent<HitLog>();
    };
    HitLog* close = target("Close", {2, 0.9f, 0});
    HitLog* far = target("Far", {0, 0.9f, 5.5f});
    HitLog* behindWall = target("Covered", {-5, 0.9f, 0});
    HitLog* outside = target("Outside", {0, 0.9f, -12});
    // The covered plate's near face is 4.7 m from the blast, well inside the 7 m edge, so only
    // this wall can spare it.
    box("Wall", {-2.5f, 1.5f, 0}, {0.3f, 3, 3});
    auto tmpl = engine::ContentLoader::loadTemplate("templates/player/Grenade.json");
    auto& g = rt->instantiate(*tmpl);
    g.transform().setPosition({0, 0.2f, 0});
    auto* grenade = g.getComponent<kit::Grenade>();
    frames(1);
    // The two waits bracket the fuse: nothing yet about 0.2 s before it ends, exploded about 0.2 s
    // after.
    seconds(grenade->fuseTime - 0.2);
    EXPECT_FALSE(grenade->exploded);
    EXPECT_TRUE(close->hits.empty());
    seconds(0.4);
    ASSERT_TRUE(grenade->exploded);
    ASSERT_EQ(close->hits.size(), 1u);
    ASSERT_EQ(far->hits.size(), 1u);
    EXPECT_TRUE(behindWall->hits.empty());
    EXPECT_TRUE(outside->hits.empty());
    EXPECT_TRUE(close->hits[0].explosion);
    EXPECT_EQ(close->hits[0].attacker, kit::Attacker::Player);
    EXPECT_GT(close->hits[0].amount, far->hits[0].amount);
    // The written rule: 160 at the centre, falling in a straight line to 10 at the 7 m edge,
    // nothing past it. The close plate's near face is 1.7 m from the blast.
    auto rule = [](float d) { return 160 - (160 - 10) * d / 7; };
    // 160 - 150 * 1.7 / 7 is about 123.6; measured to the plate's centre, 2 m away, it would be
    // about 117.1 and fail.
    EXPECT_NEAR(close->hits[0].amount, rule(1.7f), 0.5f);
    const struct {
        float distance, damage;
    } stated[] = {{0, 160}, {3.5f, 85}, {5.25f, 47.5f}, {7, 10}, {7.01f, 0}, {12, 0}};
    // Asked before the wait below, while the grenade object still exists. Halfway out, 3.5 m,
    // gives 160 - 75 = 85; at the edge damage steps from 10 straight to 0.
    for (auto& c : stated) EXPECT_NEAR(grenade->damageAt(c.distance), c.damage, 1e-3f) << "at " << c.distance << " m";
    seconds(3);
    EXPECT_EQ(rt->find("Grenade"), nullptr) << "the grenade is gone after its blast";
}

TEST_F(KitScene, ThrownGrenadeFliesFromTheViewAndExplodesDownrange) {
    ground();
    player();
    auto* t = rt->createObject("Plate").addComponent<kit::PracticeTarget>();
    t->gameObject().setLayer(kit::layers::kEnemy);
    t->transform().setPosition({0, 0, 12});
    t->gameObject().addComponent<engine::BoxCollider>()->setSize({3, 6, 3});
    frames(2);
    weapons->grenadeWeapon()->ammo = 1;
    ASSERT_TRUE(weapons->ThrowGrenade());
    seconds(0.5);
    engine::GameObject* thrown = rt->find("Grenade");
    ASSERT_NE(thrown, nullptr);
    EXPECT_GT(thrown->transform().position().z, 1.5f);
    seconds(3.5);
    EXPECT_LT(thrown->transform().position().z, 12) << "it bounced off the plate";
    // One hit, and that one an explosion: striking the plate in flight does not count as a hit.
    EXPECT_EQ(t->hits, 1);
    EXPECT_TRUE(t->lastExplosion);
    EXPECT_FLOAT_EQ(pc->hitPoints, pc->maximumHitPoints) << "thrown far enough not to hurt the thrower";
}

TEST_F(KitScene, ImpactMarksStayOffNoHitMarkObjects) {
    ground();
    auto* marks = rt->createObject("ImpactMarks").addComponent<kit::ImpactMarks>();
    player();
    auto& plain = box("Wall", {-1, 1.5f, 10}, {1, 3, 0.3f});
    auto& tagged = box("Glass", {1, 1.5f, 10}, {1, 3, 0.3f});
    tagged.gameObject().setTag("NoHitMark");
    frames(2);
    auto& physics = rt->system<engine::PhysicsWorld>();
    engine::RaycastHit hit;
    ASSERT_TRUE(physics.raycast({-1, 1.5f, 0}, {0, 0, 1}, 20, hit));
    // Makes sure the ray met the untagged wall, so the mark below is judged on the right object.
    ASSERT_EQ(hit.gameObject.get(), &plain.gameObject());
    EXPECT_TRUE(marks->Place(hit, false));
    ASSERT_TRUE(physics.raycast({1, 1.5f, 0}, {0, 0, 1}, 20, hit));
    EXPECT_FALSE(marks->Place(hit, false));
    // A refused placement uses up no mark.
    EXPECT_EQ(marks->activeCount(), 1);
    // The pool is reused oldest first: never more marks than it holds.
    ASSERT_TRUE(physics.raycast({-1, 1.5f, 0}, {0, 0, 1}, 20, hit));
    // The same spot each time still takes a new mark. With a pool of 4, these 8 on top of the
    // first make 9 placements, and 4 stay active.
    for (int i = 0; i < marks->poolSize * 2; ++i) marks->Place(hit, false);
    EXPECT_EQ(marks->activeCount(), marks->poolSize);
}
