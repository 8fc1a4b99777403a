#include "platform/kit/NPCDamage.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/kit/AmmoDrops.h"
#include "platform/kit/NPCAttack.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/NPCSpawner.h"

namespace kit {

using namespace engine;

namespace {
// A static inside the function is built at its first use, so the hook can be set from other
// start-up code in any order. There is one for all soldiers, and setting it replaces the earlier
// one.
NPCDamage::DeathHook& killReportHook() {
    static NPCDamage::DeathHook hook;
    return hook;
}
}  // namespace

void NPCDamage::reflect(TypeBuilder<NPCDamage>& t) {
    t.ENGINE_FIELD(NPCDamage, hitPoints)
        .ENGINE_FIELD(NPCDamage, initialHitPoints)
        .ENGINE_FIELD(NPCDamage, backstabMultiplier)
        .ENGINE_FIELD(NPCDamage, removeBodyTime)
        .ENGINE_FIELD(NPCDamage, fallTime)
        .ENGINE_FIELD(NPCDamage, painChance)
        .ENGINE_FIELD(NPCDamage, painVol)
        .ENGINE_FIELD(NPCDamage, painSnds)
        .ENGINE_FIELD(NPCDamage, dieSnds)
        .ENGINE_FIELD(NPCDamage, dropsMagazine)
        .property("dead", &NPCDamage::dead);
}

void NPCDamage::setKillReport(DeathHook hook) { killReportHook() = std::move(hook); }
const NPCDamage::DeathHook& NPCDamage::killReport() { return killReportHook(); }

void NPCDamage::onFirstFrame() {
    if (initialHitPoints <= 0) initialHitPoints = hitPoints;
    colliders_.reserve(32);
    gameObject().getComponentsInChildren<Collider>(colliders_, true);
    // The routine is only created here. Its body reads fallAway_ when it starts, which is why die
    // sets the direction first.
    if (!fall_ && !dead_) fall_ = fall();
}

void NPCDamage::prepare() {
    colliders_.reserve(32);
    if (!fall_ && !dead_) fall_ = fall();
}

void NPCDamage::takeDamage(const DamageInfo& hit) {
    // A body takes no more hits: the death is reported once.
    if (hitPoints <= 0 || dead_) return;
    if (!(hit.amount > 0)) return;  // NaN and heals are not hits
    if (initialHitPoints <= 0) initialHitPoints = hitPoints;
    if (hit.explosion) {
        if (blastFrame_ == time().frameCount && blastSource_ == hit.source.handle()) return;
        blastFrame_ = time().frameCount;
        blastSource_ = hit.source.handle();
    }
    NPCRecord* ai = gameObject().getComponent<NPCRecord>();
    float amount = hit.amount;
    if (ai && hit.melee && hit.attacker == Attacker::Player && ai->playerIsBehind) amount *= backstabMultiplier;

    const float before = hitPoints;
    const float now = float(time().time);
    if (ai) {
        ai->struck(now);
        turnAgainstAttacker(*ai, hit, before);
    }
    hitPoints -= amount;
    if (hitPoints <= 0) {
        die(hit);
        return;
    }
    flinch(ai, hit);
    if (ai && ai->vocalFx && !painSnds.empty() && now > lastPainTime_ + 1.0f && Random::value() < painChance) {
        lastPainTime_ = now;
        ai->vocalFx->pitch = Random::range(0.94f, 1.0f);
        ai->vocalFx->playOneShot(painSnds[size_t(Random::range(0, int(painSnds.size())))], painVol);
    }
}

// Which way a blow comes from: toward the soldier's face or his back.
static bool fromFront(const Transform& body, const DamageInfo& hit) {
    Vec3 d = hit.direction;
    d.y = 0;
    if (glm::length(d) < 1e-4f) return true;
    Vec3 f = body.forward();
    f.y = 0;
    return glm::dot(d, f) <= 0;
}

void NPCDamage::flinch(NPCRecord* ai, const DamageInfo& hit) {
    Animator* anim = ai ? ai->AnimController.get() : nullptr;
    if (!anim) return;
    // Lying or kneeling soldiers take it where they are; a standing one is knocked about.
    int stance = anim->parameterId("Stance");
    if (stance >= 0 && anim->parameter(stance) != 0) return;
    Transform* body = ai->objectWithAnims ? ai->objectWithAnims.get() : &transform();
    int trigger = anim->parameterId(fromFront(*body, hit) ? "HitFront" : "HitBack");
    if (trigger >= 0) anim->setParameter(trigger, 1);
}

void NPCDamage::turnAgainstAttacker(NPCRecord& ai, const DamageInfo& hit, float before) {
    if (!ai.turnsOnAttacker() || !(before < 0.65f * initialHitPoints) || hit.explosion) return;
    if (hit.attacker == Attacker::Player) {
        if (ai.ignoreFriendlyFire) return;
        ai.hurtByPlayer();
    } else if (hit.attacker == Attacker::Npc && hit.source) {
        NPCRecord* other = hit.source->getComponent<NPCRecord>();
        if (!other || other == &ai || other->factionNum == ai.factionNum) return;
        ai.hurtBy(*other);
    }
}

void NPCDamage::die(const DamageInfo& hit) {
    dead_ = true;
    hitPoints = std::min(hitPoints, 0.0f);
    NPCRecord* ai = gameObject().getComponent<NPCRecord>();

    // The death event: the soldier stops being a soldier.
    if (ai) {
        if (ai->RegistryComponent) ai->RegistryComponent->Unregister(*ai);
        if (ai->agent && ai->agent->enabled()) {
            ai->agent->setStopped(true);
            ai->agent->setEnabled(false);
        }
        if (ai->vocalFx) {
            ai->vocalFx->stop();
            if (!dieSnds.empty()) {
                ai->vocalFx->pitch = Random::range(0.94f, 1.0f);
                ai->vocalFx->playOneShot(dieSnds[size_t(Random::range(0, int(dieSnds.size())))], painVol);
            }
        }
        if (ai->AttackComponent) ai->AttackComponent->stopFiring();
        ai->stopAllRoutines();
        ai->setEnabled(false);
        if (ai->SpawnerComponent) ai->SpawnerComponent->npcDied(*ai);
    }
    // Taken out while they run: a listener may add another, which joins them afterwards.
    auto listeners = std::move(listeners_);
    listeners_.clear();
    for (auto& l : listeners)
        if (l) l(*this, hit);
    for (auto& l : listeners_) listeners.push_back(std::move(l));
    listeners_ = std::move(listeners);

    // The game's kill report, before the body falls.
    if (const auto& report = killReportHook()) report(*this, hit);

    Vec3 away = hit.direction;
    away.y = 0;
    if (glm::length(away) < 1e-4f) away = -transform().forward();
    fallAway_ = glm::normalize(away);
    // The magazine falls on the near side of the body, toward whoever shot.
    if (dropsMagazine)
        if (AmmoDrops* drops = AmmoDrops::Instance.get()) drops->Drop(transform().position() - fallAway_ * 0.6f);
    // Shot from the front he goes over backwards, from behind onto his face; some just crumple.
    Transform* body = ai && ai->objectWithAnims ? ai->objectWithAnims.get() : &transform();
    deathKind_ = Random::value() < 0.35f ? 3 : fromFront(*body, hit) ? 2 : 1;
    startRoutine(fall_ ? std::move(fall_) : fall());
}

Routine NPCDamage::fall() {
    const Vec3 away = fallAway_;
    NPCRecord* ai = gameObject().getComponent<NPCRecord>();
    Transform* body = ai && ai->objectWithAnims ? ai->objectWithAnims.get() : &transform();
    // Bodies stop bullets and sight no more.
    gameObject().getComponentsInChildren<Collider>(colliders_, true);
    for (auto* c : colliders_) c->setEnabled(false);
    // A soldier that has deaths to play falls by one of them; its weapon drops beside it.
    Animator* anim = ai ? ai->AnimController.get() : nullptr;
    int death = anim ? anim->parameterId("Death") : -1;
    if (death >= 0) {
        anim->setParameter(death, float(deathKind_));
        co_await WaitSeconds{std::max(removeBodyTime, 0.0f)};
        runtime().destroy(gameObject());
        co_return;
    }
    if (anim) anim->setEnabled(false);

    // Topple over, away from the blow, about the feet.
    const Quat start = body->rotation();
    Vec3 axis = glm::cross(Vec3(0, 1, 0), away);
    if (glm::length(axis) < 1e-4f) axis = Vec3(1, 0, 0);
    const Quat end = math::angleAxis(88.0f, glm::normalize(axis)) * start;
    const float duration = std::max(fallTime, 0.05f);
    for (float t = 0; t < duration;) {
        co_await NextFrame{};
        t += time().deltaTime;
        float k = std::min(t / duration, 1.0f);
        body->setRotation(math::slerp(start, end, k * k));  // slow to tip, quick to land
    }
    co_await WaitSeconds{std::max(removeBodyTime, 0.0f)};
    runtime().destroy(gameObject());
}

}  // namespace kit
