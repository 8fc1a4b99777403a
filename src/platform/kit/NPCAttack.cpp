#include "platform/kit/NPCAttack.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/kit/Effects.h"
#include "platform/kit/Hits.h"
#include "platform/kit/Layers.h"
#include "platform/kit/NPCRecord.h"

namespace kit {

using namespace engine;

void NPCAttack::reflect(TypeBuilder<NPCAttack>& t) {
    t.ENGINE_FIELD(NPCAttack, damage)
        .ENGINE_FIELD(NPCAttack, fireRate)
        .ENGINE_FIELD(NPCAttack, burstCount)
        .ENGINE_FIELD(NPCAttack, randomBurstExtra)
        .ENGINE_FIELD(NPCAttack, spread)
        .ENGINE_FIELD(NPCAttack, range)
        .ENGINE_FIELD(NPCAttack, magazineSize)
        .ENGINE_FIELD(NPCAttack, reloadTime)
        .ENGINE_FIELD(NPCAttack, shotVolume)
        .ENGINE_FIELD(NPCAttack, warningShots)
        .ENGINE_FIELD(NPCAttack, warnAfter)
        .ENGINE_FIELD(NPCAttack, warnMiss)
        .ENGINE_FIELD(NPCAttack, shotSnds)
        .ENGINE_FIELD(NPCAttack, reloadSnd)
        .ENGINE_FIELD(NPCAttack, muzzleFlash)
        .ENGINE_FIELD(NPCAttack, gunFx)
        .property("ammo", &NPCAttack::ammo)
        .property("reloading", &NPCAttack::reloading)
        .property("shotsFired", &NPCAttack::shotsFired)
        .method("Fire", &NPCAttack::Fire);
}

NPCRecord* NPCAttack::record() const { return gameObject().getComponent<NPCRecord>(); }

void NPCAttack::onFirstFrame() {
    prepare();
    if (muzzleFlash) muzzleFlash->setActive(false);
}

void NPCAttack::prepare() {
    hits_.reserve(32);  // every round is cast; grown here, not at the first shot
    // A negative count means the gun was never loaded. Fire makes the same test, so it also works
    // before the first frame, and a second call to prepare does not refill a used magazine.
    if (ammo_ < 0) ammo_ = std::max(magazineSize, 1);
    if (!gunFx) {
        auto* s = gameObject().addComponent<AudioSource>();
        s->playOnEnable = false;
        s->spatialBlend = 1;
        s->dopplerLevel = 0;
        s->maxDistance = 60;
        s->rolloff = Rolloff::Linear;
        gunFx = s;
    }
}

// A reload cut short must not leave the flag set, or the gun would refuse to fire from then on.
// The magazine is still empty in that case, so the next shot attempt starts a new reload.
void NPCAttack::onDisabled() { reloading_ = false; }

void NPCAttack::Fire() {
    engine::ProfileScope profile(engine::ProfileSection::AI);
    if (ammo_ < 0) ammo_ = std::max(magazineSize, 1);
    const float now = float(time().time);
    if (reloading_ || now < lastShot_ + fireRate) return;
    if (!shoot()) return;
    int extra = randomBurstExtra > 0 ? Random::range(0, randomBurstExtra + 1) : 0;
    // The round just fired is taken off the count. With a burstCount of 3 and up to 2 extra, 2 to
    // 4 rounds follow, making volleys of 3 to 5.
    int more = std::max(burstCount, 1) - 1 + extra;
    // A volley still under way is replaced, so two bursts never fire side by side.
    if (burst_) stopRoutine(burst_);
    burst_ = {};
    if (more > 0) burst_ = startRoutine(burst(more));
}

void NPCAttack::stopFiring() {
    if (burst_) stopRoutine(burst_);
    burst_ = {};
}

Routine NPCAttack::burst(int shots) {
    for (int i = 0; i < shots; ++i) {
        co_await WaitSeconds{std::max(fireRate, 0.01f)};
        ProfileScope profile(ProfileSection::AI);
        NPCRecord* ai = record();
        // The target can be lost or the soldier disabled during the wait, so both are tested again
        // before each round.
        if (!ai || !ai->isActiveAndEnabled() || !ai->targetValid()) co_return;
        if (!shoot()) co_return;
    }
}

bool NPCAttack::shoot() {
    if (reloading_) return false;
    if (ammo_ <= 0) {
        startRoutine(reload());
        return false;
    }
    NPCRecord* ai = record();
    if (!ai) return false;
    const Vec3 from = ai->eyePoint();
    Vec3 aim = ai->lastVisibleTargetPosition - from;
    if (!(glm::length(aim) > 1e-4f)) return false;  // nowhere to point: no shot
    const float aimDistance = glm::length(aim);
    aim = glm::normalize(aim);
    // A fresh target (or one left alone a while) first hears the gun: these rounds go wide.
    const float shotTime = float(time().time);
    // The player's capsule and lean object are one target: one body.
    const void* aimedAt = ai->target ? static_cast<const void*>(&bodyOf(ai->target->gameObject())) : nullptr;
    if (aimedAt != aimedAt_ || shotTime - lastAimedShot_ > warnAfter) warningsLeft_ = warningShots;
    aimedAt_ = aimedAt;
    lastAimedShot_ = shotTime;
    bool warning = false;
    if (warningsLeft_ > 0) {
        --warningsLeft_;
        warning = true;
        Vec3 side = std::abs(aim.y) < 0.99f ? glm::normalize(glm::cross(aim, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
        const float a = Random::range(0.0f, 6.2831853f);
        // Off to a side or over the head, never into the ground at the target's feet.
        const Vec3 off = side * std::cos(a) + Vec3(0, 1, 0) * std::abs(std::sin(a));
        aim = glm::normalize(aim * aimDistance + off * std::max(warnMiss, 0.0f));
    }
    // Spread: a random direction within the cone, denser toward its middle.
    if (spread > 0 && !warning) {
        Vec3 side = std::abs(aim.y) < 0.99f ? glm::normalize(glm::cross(aim, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
        Vec3 up = glm::cross(side, aim);
        float r = std::tan(spread * math::kDeg2Rad) * std::sqrt(Random::value());
        float a = Random::range(0.0f, 6.2831853f);
        aim = glm::normalize(aim + side * (r * std::cos(a)) + up * (r * std::sin(a)));
    }
    lastShot_ = float(time().time);
    ++shotsFired_;
    --ammo_;
    lastFrom_ = from;
    lastTo_ = from + aim * range;

    auto& physics = runtime().system<PhysicsWorld>();
    QueryFilter filter(uint32_t(ai->searchMask), true);
    physics.raycastAll(from, aim, range, hits_, filter);
    GameObject* self = &bodyOf(gameObject());
    const RaycastHit* struck = nullptr;
    // The round stops at the first thing it meets that is not our own body: a wall, a crate,
    // cover, a comrade (who soaks it unhurt), or whoever it hurts.
    for (auto& h : hits_) {
        GameObject* o = h.gameObject.get();
        if (!o) continue;
        if (&bodyOf(*o) == self) continue;
        lastTo_ = h.point;
        struck = &h;
        if (auto* other = inBody<NPCRecord>(*o); other && other->factionNum == ai->factionNum) break;
        // The player's own side does not shoot the player: the round is soaked, as by a comrade.
        if (ai->factionNum == 1 && o->layer() == layers::kPlayer) break;
        DamageInfo info;
        info.amount = damage;
        info.point = h.point;
        info.direction = aim;
        info.attacker = Attacker::Npc;
        info.source = Ref<GameObject>(self);
        dealDamage(*o, info);
        break;
    }
    // Every third round shows its trail; what it strikes throws up dust, sparks or chips.
    if (Effects* fx = Effects::Instance.get()) {
        if (shotsFired_ % 3 == 1) fx->Tracer(from, lastTo_);
        if (GameObject* o = struck ? struck->gameObject.get() : nullptr; o && o->layer() != layers::kPlayer) {
            bool flesh = inBody<NPCRecord>(*o) != nullptr;
            fx->Impact(*struck, Effects::surfaceOf(*struck, flesh));
        }
    }
    if (gunFx && !shotSnds.empty()) {
        gunFx->pitch = Random::range(0.95f, 1.05f);
        gunFx->playOneShot(shotSnds[size_t(Random::range(0, int(shotSnds.size())))], shotVolume);
    }
    if (muzzleFlash) {
        if (flash_) stopRoutine(flash_);
        flash_ = startRoutine(flash());
    }
    if (ammo_ <= 0) startRoutine(reload());
    return true;
}

Routine NPCAttack::flash() {
    if (muzzleFlash) muzzleFlash->setActive(true);
    co_await WaitSeconds{0.05f};
    if (muzzleFlash) muzzleFlash->setActive(false);
}

Routine NPCAttack::reload() {
    if (reloading_) co_return;
    reloading_ = true;  // the burst ends by itself at its next shot
    if (gunFx && reloadSnd) gunFx->playOneShot(reloadSnd, shotVolume * 0.6f);
    // A standing soldier is seen changing his magazine.
    if (auto* record = getComponent<NPCRecord>(); record && record->AnimController) {
        engine::Animator& anim = *record->AnimController;
        int stance = anim.parameterId("Stance"), trigger = anim.parameterId("Reload");
        if (trigger >= 0 && (stance < 0 || anim.parameter(stance) == 0)) anim.setParameter(trigger, 1);
    }
    co_await WaitSeconds{std::max(reloadTime, 0.0f)};
    ammo_ = std::max(magazineSize, 1);
    reloading_ = false;
}

}  // namespace kit
