// The kit's NPC side: hit points, body parts, turning on the attacker, death and the kill
// report; the attack component's shots.
#include "NpcWorld.h"

#include "platform/kit/BodyPart.h"

namespace npctest {
namespace {

// Hangs a body part under the soldier, so that damage given to the part has an owner to be passed
// on to.
kit::BodyPart& part(NpcWorld& w, AI& ai, kit::BodyPartKind kind, float mult) {
    GameObject& p = w.rt.createObject("Part", &ai.gameObject());
    auto* b = p.addComponent<kit::BodyPart>();
    b->part = kind;
    b->damageMultiplier = mult;
    return *b;
}

// Without a source the reference stays empty, which is how the tests describe a hit that no object
// is known for.
kit::DamageInfo hit(float amount, kit::Attacker who, GameObject* source = nullptr, bool explosion = false) {
    kit::DamageInfo d;
    d.amount = amount;
    d.attacker = who;
    d.source = source ? Ref<GameObject>(*source) : Ref<GameObject>();
    d.explosion = explosion;
    return d;
}

TEST(Damage, BodyPartsScaleTheDamageButNotBlasts) {
    struct Case {
        kit::BodyPartKind kind;
        float mult;
        bool explosion;
        float lost;
    } cases[] = {{kit::BodyPartKind::Head, 3, false, 30},
                 {kit::BodyPartKind::Torso, 1, false, 10},
                 {kit::BodyPartKind::Limb, 0.65f, false, 6.5f},
                 {kit::BodyPartKind::Head, 3, true, 10}};
    for (auto& c : cases) {
        // A new world for each case, so every soldier starts from 100 hit points and no earlier
        // hit counts.
        NpcWorld w;
        AI& ai = w.still({0, 0, 0});
        auto& p = part(w, ai, c.kind, c.mult);
        p.takeDamage(hit(10, kit::Attacker::Unknown, nullptr, c.explosion));
        // A head hit of 10 with multiplier 3 leaves 70 and a limb hit leaves 93.5, but the blast
        // on the same head leaves 90: an explosion skips the multiplier.
        EXPECT_FLOAT_EQ(ai.DamageComponent->hitPoints, 100 - c.lost);
        // Even a hit from an unknown attacker is stamped with its time.
        EXPECT_FLOAT_EQ(ai.attackedTime, w.now());
    }
}

// Each row changes one condition and names whom the soldier should turn on. The 65 % limit is
// strict and is compared with the hit points before the hit: in the row that starts at 65 the hit
// leaves 60, and still nobody is turned on.
TEST(Damage, WhoTheSoldierTurnsOn) {
    struct Case {
        const char* name;
        float hpBefore;
        kit::Attacker who;
        int attackerFaction;  // for NPC attackers
        bool explosion, ignoreFriendlyFire, hunter, ally;
        const char* turnsOn;  // "player", "npc", "" (nobody)
    } cases[] = {
        {"the player, below 65 %", 60, kit::Attacker::Player, 0, false, false, false, false, "player"},
        {"the player, at full health", 100, kit::Attacker::Player, 0, false, false, false, false, ""},
        {"the player, exactly at 65 %", 65, kit::Attacker::Player, 0, false, false, false, false, ""},
        {"the player's grenade", 60, kit::Attacker::Player, 0, true, false, false, false, ""},
        {"the player, friendly fire ignored", 60, kit::Attacker::Player, 0, false, true, false, false, ""},
        {"the player, a hunter", 60, kit::Attacker::Player, 0, false, false, true, false, ""},
        {"the player hits an ally", 60, kit::Attacker::Player, 0, false, false, false, true, "player"},
        {"an enemy NPC", 60, kit::Attacker::Npc, 1, false, false, false, false, "npc"},
        {"an NPC of its own side", 60, kit::Attacker::Npc, 2, false, false, false, false, ""},
        {"an unknown attacker", 60, kit::Attacker::Unknown, 0, false, false, false, false, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NpcWorld w;
        AI& ai = w.still({0, 0, 0}, 0, [&](AI& a) {
            a.ignoreFriendlyFire = c.ignoreFriendlyFire;
            a.huntPlayer = c.hunter;
            if (c.ally) a.factionNum = 1;
        });
        // The shooter is there in every row, also when the player is the attacker, so a soldier
        // that picks the wrong one is noticed.
        AI& shooter = w.still({5, 0, 5}, 0, [&](AI& a) { a.factionNum = c.attackerFaction; });
        ai.DamageComponent->hitPoints = c.hpBefore;
        // Starts with no target, so any target found afterwards comes from the hit.
        ai.target.reset();
        ai.DamageComponent->takeDamage(hit(5, c.who, c.who == kit::Attacker::Npc ? &shooter.gameObject() : nullptr,
                                           c.explosion));
        const std::string on = c.turnsOn;
        EXPECT_EQ(ai.damaged, !on.empty());
        EXPECT_EQ(ai.playerAttacked, on == "player");
        EXPECT_EQ(ai.targetIsPlayer(), on == "player");
        EXPECT_EQ(ai.TargetAIComponent.get(), on == "npc" ? &shooter : nullptr);
        if (on == "npc") {
            // The eye height has to come along with the new target, since the aim point is worked
            // out from it.
            EXPECT_FLOAT_EQ(ai.targetEyeHeight, shooter.eyeHeight);
        }
        // Choosing not to turn on someone does not cancel the damage; the 5 points are lost in
        // every row, also with friendly fire ignored.
        EXPECT_FLOAT_EQ(ai.DamageComponent->hitPoints, c.hpBefore - 5);
    }
}

TEST(Damage, ABackstabFromBehindIsDeadly) {
    NpcWorld w;
    AI& ai = w.still({0, 0, 0});
    // Set by hand because the soldier's routines are not running. An ordinary blow of 20 would
    // leave 80 of its 100 hit points.
    ai.playerIsBehind = true;
    auto blow = hit(20, kit::Attacker::Player);
    blow.melee = true;
    ai.DamageComponent->takeDamage(blow);
    EXPECT_TRUE(ai.DamageComponent->dead());
}

TEST(Damage, DeathIsReportedOnceBeforeTheFall) {
    NpcWorld w;
    AI& ai = w.still({0, 0, 0});
    // The fall turns this child model and not the soldier's own object, so the rotation is read
    // from here.
    GameObject& model = w.rt.createObject("Model", &ai.gameObject());
    ai.objectWithAnims = Ref<Transform>(model.transform());
    int events = 0, reports = 0;
    std::vector<std::string> order;
    ai.DamageComponent->addDeathListener([&](kit::NPCDamage&, const kit::DamageInfo&) {
        ++events;
        order.push_back("event");
    });
    // The report is set for the whole class and not for one soldier, which is why it is handed the
    // one that died.
    kit::NPCDamage::setKillReport([&](kit::NPCDamage& d, const kit::DamageInfo& info) {
        ++reports;
        order.push_back("report");
        // The soldier is already out of the fight, its body not yet falling.
        auto* a = d.gameObject().getComponent<AI>();
        // These checks run inside the report, so they fix the order of dying: the AI, its registry
        // entry and its agent are gone first, then listeners and report are called, and only
        // afterwards does the body tip over.
        EXPECT_FALSE(a->enabled());
        EXPECT_EQ(w.registry->liveCount(), 0);
        EXPECT_FALSE(a->agent->enabled());
        EXPECT_LT(math::angle(a->objectWithAnims->rotation(), Quat(1, 0, 0, 0)), 1e-3f);
        EXPECT_EQ(info.attacker, kit::Attacker::Player);
    });
    ai.DamageComponent->takeDamage(hit(60, kit::Attacker::Player));
    EXPECT_EQ(reports, 0);
    ai.DamageComponent->takeDamage(hit(60, kit::Attacker::Player));
    // The first hit leaves 40 and the second kills. This one, in the same frame, and the later one
    // from an NPC strike a dead soldier and must not report again.
    ai.DamageComponent->takeDamage(hit(60, kit::Attacker::Player));
    w.run(0.1);
    ai.DamageComponent->takeDamage(hit(60, kit::Attacker::Npc));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"event", "report"}));
    EXPECT_FALSE(ai.DamageComponent->acceptsHits());
    // It falls, lies for a while, and is taken away.
    Ref<GameObject> body(ai.gameObject());
    w.run(1);
    EXPECT_GT(math::angle(model.transform().rotation(), Quat(1, 0, 0, 0)), 60);
    // The reference empties itself when the object is destroyed, so it can be tested after the
    // body is gone.
    w.run(ai.DamageComponent->removeBodyTime);
    EXPECT_FALSE(body);
}

TEST(Attack, OneShotPerFireThenABurstWhileTheTargetHolds) {
    NpcWorld w;
    w.pc->invulnerable = false;
    w.movePlayer({0, 0, 8});
    AI& ai = w.still({0, 0, 0});
    ai.targetPlayerBody();
    // The gun needs the place where the target was last seen. No sight routine is running to fill
    // it in, so it is set to a point 0.9 above the target's position.
    ai.lastVisibleTargetPosition = ai.target->position() + Vec3(0, 0.9f, 0);
    auto& gun = *ai.AttackComponent;
    // Without spread the first shot goes where it is aimed, and the loss of hit points checked
    // below does not depend on chance.
    gun.spread = 0;
    gun.burstCount = 3;
    gun.randomBurstExtra = 2;
    const float hp = w.pc->hitPoints;
    gun.Fire();
    EXPECT_EQ(gun.shotsFired(), 1);
    gun.Fire();  // within the fire interval: nothing
    EXPECT_EQ(gun.shotsFired(), 1);
    EXPECT_LT(w.pc->hitPoints, hp);
    w.run(1);
    // A burst is 3 shots plus up to 2 extra, so 3 to 5 in all, counting the one fired at once.
    EXPECT_GE(gun.shotsFired(), 3);
    EXPECT_LE(gun.shotsFired(), 5);
    // The burst stops when the target is gone.
    const int fired = gun.shotsFired();
    gun.Fire();
    // The first shot leaves inside Fire itself, before the target is cleared; the rest of the
    // burst finds no target and is dropped.
    ai.target.reset();
    w.run(1);
    EXPECT_EQ(gun.shotsFired(), fired + 1);
}

TEST(Attack, ReloadsAnEmptyMagazine) {
    NpcWorld w;
    w.movePlayer({0, 0, 8});
    AI& ai = w.still({0, 0, 0}, 0, [](AI& a) {
        auto* g = a.getComponent<kit::NPCAttack>();
        g->magazineSize = 4;
        g->reloadTime = 1;
        // The burst is longer than the magazine of 4, so it is the empty magazine that ends it and
        // not the burst count.
        g->burstCount = 10;
        g->randomBurstExtra = 0;
    });
    ai.targetPlayerBody();
    ai.lastVisibleTargetPosition = ai.target->position() + Vec3(0, 0.9f, 0);
    auto& gun = *ai.AttackComponent;
    gun.Fire();
    w.run(0.8);
    EXPECT_EQ(gun.shotsFired(), 4);
    EXPECT_TRUE(gun.reloading());
    // A call during the reload is ignored and not saved up for later.
    gun.Fire();
    EXPECT_EQ(gun.shotsFired(), 4);
    w.run(0.7);
    EXPECT_FALSE(gun.reloading());
    gun.Fire();
    // Exactly one more than before: the burst cut short by the empty magazine does not go on by
    // itself after the reload.
    EXPECT_EQ(gun.shotsFired(), 5);
}

}  // namespace
}  // namespace npctest
