/*
 * Runs the player's health, aiming and use action. Each frame onFrame settles zoomed from the
 * input, handles the use and health-pack presses, then regenerates and refreshes the bar. Hits
 * come in through takeDamage, which records their direction and hands the amount to ApplyDamage,
 * where hit points fall and dead is set. After that, HealPlayer, ApplyDamage and regeneration no
 * longer change hitPoints. Two HookPoints callbacks, when set, take over the health pack and the
 * bar's update.
 */
#include "platform/kit/PlayerCharacter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/Body.h"
#include "platform/kit/HookPoints.h"
#include "platform/kit/Layers.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"

namespace kit {

engine::Ref<PlayerCharacter> PlayerCharacter::Instance;

void PlayerCharacter::reflect(engine::TypeBuilder<PlayerCharacter>& t) {
    t.ENGINE_FIELD(PlayerCharacter, hitPoints)
        .ENGINE_FIELD(PlayerCharacter, maximumHitPoints)
        .ENGINE_FIELD(PlayerCharacter, maxRegenHealth)
        .ENGINE_FIELD(PlayerCharacter, healthRegenRate)
        .ENGINE_FIELD(PlayerCharacter, healthRegenDelay)
        .ENGINE_FIELD(PlayerCharacter, lowHealthThreshold)
        .ENGINE_FIELD(PlayerCharacter, healthSlider)
        .ENGINE_FIELD(PlayerCharacter, invulnerable)
        .ENGINE_FIELD(PlayerCharacter, weaponObj)
        .ENGINE_FIELD(PlayerCharacter, removeRoot)
        .ENGINE_FIELD(PlayerCharacter, zoomed)
        .ENGINE_FIELD(PlayerCharacter, useRange)
        .ENGINE_FIELD(PlayerCharacter, useMask)
        .ENGINE_FIELD(PlayerCharacter, lastHitTime)
        .ENGINE_FIELD(PlayerCharacter, lastHitDirection)
        .ENGINE_FIELD(PlayerCharacter, lastDamage)
        .ENGINE_FIELD(PlayerCharacter, hitCount)
        .ENGINE_FIELD(PlayerCharacter, dead)
        .method("HealPlayer", &PlayerCharacter::HealPlayer)
        .method("UseHealthPack", &PlayerCharacter::UseHealthPack)
        .method("ApplyDamage", &PlayerCharacter::ApplyDamage)
        .method("UseAction", &PlayerCharacter::UseAction)
        .executionOrder(-90);
}

void PlayerCharacter::onCreated() {
    // A new player replaces any earlier one for the managers.
    Instance = this;
}

void PlayerCharacter::onDestroyed() {
    // A newer player may already have taken Instance, and the old one's end must not clear it.
    if (Instance.get() == this) Instance.reset();
}

void PlayerCharacter::onFirstFrame() {
    walker = getComponent<Walker>();
    input = getComponent<PlayerInput>();
    hitPoints = std::clamp(hitPoints, 0.0f, maximumHitPoints);
    // onFrame regenerates up to this cap without looking at the maximum, so the cap must not
    // exceed it.
    maxRegenHealth = std::min(maxRegenHealth, maximumHitPoints);
}

void PlayerCharacter::HealPlayer(float amount) {
    // NaN needs its own check: it is not <= 0, and std::min below would then return the maximum, a
    // full heal.
    if (!std::isfinite(amount) || amount <= 0 || dead) return;
    hitPoints = std::min(maximumHitPoints, hitPoints + amount);
}

void PlayerCharacter::UseHealthPack() {
    // The hook replaces the whole effect, including the cap test below. Without it, the default
    // rate of 8 makes a pack worth 18 points, which may lift the player past maxRegenHealth but
    // not past the maximum.
    if (HookPoints::useHealthPack) {
        HookPoints::useHealthPack(*this);
        return;
    }
    // No game around it (the sandbox): a pack heals as the game's does, with no stock to spend.
    if (hitPoints < maxRegenHealth) HealPlayer(healthRegenRate + 10);
}

void PlayerCharacter::ApplyDamage(float amount) {
    // An unchecked NaN would make std::max below return 0 and kill the player.
    if (!std::isfinite(amount) || amount <= 0 || invulnerable || dead) return;
    hitPoints = std::max(0.0f, hitPoints - amount);
    // This restarts the regeneration wait in onFrame: with the default delay of 4, a hit at 10 s
    // holds it off until after 14 s.
    lastHitTime = float(runtime().time().time);
    lastDamage = amount;
    ++hitCount;
    regenAccumulator_ = 0;
    if (hitPoints <= 0) dead = true;
}

void PlayerCharacter::takeDamage(const DamageInfo& hit) {
    // Tested here as well as in ApplyDamage, so that an ignored hit does not change
    // lastHitDirection.
    if (invulnerable || dead) return;
    engine::Vec3 from = -hit.direction;
    // A source that still exists gives the direction from the player to where it is now; otherwise
    // the hit's travel is reversed.
    if (auto* src = hit.source.get()) from = src->transform().position() - transform().position();
    from.y = 0;
    // A hit from straight above or below has no length left once flattened, and normalizing it
    // would divide by zero, so the previous direction stays.
    if (glm::length(from) > 1e-4f) lastHitDirection = glm::normalize(from);
    ApplyDamage(hit.amount);
}

bool PlayerCharacter::UseAction() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    const auto& ct = cam->transform();
    const uint32_t mask = useMask ? useMask : layers::kPlayerBulletMask;
    engine::QueryFilter f(mask, true);
    // As with shots: ignoring the capsule would pass by soldiers, who ignore it too.
    if (auto* w = walker.get(); w && w->capsule && (mask & layers::bit(w->capsule->gameObject().layer())))
        f.ignore = w->capsule.get();
    engine::RaycastHit hit;
    if (!runtime().system<engine::PhysicsWorld>().raycast(ct.position(), ct.forward(), useRange, hit, f)) return false;
    engine::GameObject* obj = hit.gameObject.get();
    if (!obj) return false;
    // A Usable gets the press before the move order is considered. Soldiers are Usables
    // themselves, so aiming at one commands it instead of sending allies to that spot.
    if (auto* usable = inBody<Usable>(*obj)) {
        usable->onUsed(gameObject());
        return true;
    }
    if (engine::GameObject* manager = runtime().find("NPC Manager")) {
        if (auto* handler = manager->getComponent<PointUseHandler>()) {
            // The press counts as taken even if no ally was free to go, since the handler reports
            // nothing back.
            handler->onPointUsed(hit.point);
            return true;
        }
    }
    return false;
}

void PlayerCharacter::onFrame() {
    const auto& time = runtime().time();
    float dt = time.deltaTime;
    PlayerInput* in = input.get();
    Walker* w = walker.get();

    // Aiming down the sights: not while sprinting, reloading or switching.
    bool wantAim = in && in->aimHold && !dead;
    if (wantAim && w && w->sprintActive) wantAim = false;
    if (wantAim) {
        // Without a weapon object or its PlayerWeapons there is nothing here to refuse the aim, so
        // the held button and sprinting decide alone.
        if (auto* wo = weaponObj.get())
            if (auto* pw = wo->getComponent<PlayerWeapons>()) {
                WeaponBehaviour* cur = pw->CurrentWeaponBehaviour.get();
                if (!cur || cur->reloading || pw->switching || pw->offhandThrowActive || cur->kind != WeaponKind::Gun)
                    wantAim = false;
            }
    }
    zoomed = wantAim;

    if (in && in->usePress && !dead) UseAction();
    // Done before the bar is set below, so a pack used now shows in the same frame.
    if (in && in->healthPackPress && !dead) UseHealthPack();

    // Regeneration after a quiet spell, up to its cap.
    if (!dead && dt > 0 && hitPoints < maxRegenHealth && time.time > lastHitTime + healthRegenDelay)
        hitPoints = std::min(maxRegenHealth, hitPoints + healthRegenRate * dt);

    if (HookPoints::afterHealthRegeneration) HookPoints::afterHealthRegeneration(*this);
    else if (auto* bar = healthSlider.get()) bar->setValueWithoutNotify(hitPoints);
}

}  // namespace kit
