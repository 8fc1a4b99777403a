/*
 * Carries a grenade from the throw through its fuse and blast to its removal. Enabling stamps the
 * throw time, and the frame update waits out the fuse and then sets off the blast. The blast
 * gathers nearby colliders, folds them into one target per body, deals damage where no cover
 * blocks it, hides the grenade and schedules its removal. A grenade with an owner goes back to it,
 * and one without is destroyed. For reuse, prepare must come before the blast, since rearm turns
 * on again only what prepare noted.
 */
#include "platform/kit/Grenade.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/kit/Effects.h"
#include "platform/kit/Layers.h"
#include "platform/kit/PlayerWeapons.h"

namespace kit {

using engine::Vec3;

void Grenade::reflect(engine::TypeBuilder<Grenade>& t) {
    t.ENGINE_FIELD(Grenade, fuseTime)
        .ENGINE_FIELD(Grenade, radius)
        .ENGINE_FIELD(Grenade, damage)
        .ENGINE_FIELD(Grenade, minDamage)
        .ENGINE_FIELD(Grenade, force)
        .ENGINE_FIELD(Grenade, attacker)
        .ENGINE_FIELD(Grenade, thrower)
        .ENGINE_FIELD(Grenade, explosionSound)
        .ENGINE_FIELD(Grenade, blastTime)
        .ENGINE_FIELD(Grenade, exploded)
        .ENGINE_FIELD(Grenade, thrownTime)
        .method("Explode", &Grenade::Explode)
        .method("DestroySelf", &Grenade::DestroySelf)
        .method("damageAt", &Grenade::damageAt);
}

void Grenade::onEnabled() {
    // Rearming leaves thrownTime at 0, so the grenade must be enabled again afterwards to get a
    // true start. At game time 60 with a 3 s fuse, a leftover 0 would set it off on its first
    // frame. One that has already exploded keeps its old stamp.
    if (!exploded) thrownTime = float(runtime().time().time);
    near_.reserve(32);
    targets_.reserve(32);
    models_.reserve(8);
}

void Grenade::prepare(PlayerWeapons& owner) {
    owner_ = engine::Ref<PlayerWeapons>(owner);
    near_.reserve(32);
    targets_.reserve(32);
    models_.reserve(8);
    switchedOff_.clear();
    // Only parts enabled at this moment are noted, so a part built switched off stays off after a
    // rearm. Calling this after a blast would find them off and note none of them.
    for (auto& comp : gameObject().components())
        if ((dynamic_cast<engine::Collider*>(comp.get()) || dynamic_cast<engine::MeshRenderer*>(comp.get()) ||
             dynamic_cast<engine::RigidBody*>(comp.get())) &&
            comp->enabled())
            switchedOff_.push_back(engine::Ref<engine::Component>(*comp));
    gameObject().getComponentsInChildren<engine::ModelRenderer>(models_, true);
    for (auto* m : models_)
        if (m->enabled()) switchedOff_.push_back(engine::Ref<engine::Component>(*m));
    // The swelling fireball overwrites this scale, so the built one is kept for rearm to restore.
    if (engine::GameObject* flash = gameObject().find("Blast")) blastScale_ = flash->transform().localScale();
}

void Grenade::rearm() {
    exploded = false;
    thrownTime = 0;
    explodedAt_ = 0;
    // A noted component may have been destroyed since, in which case its reference is empty and is
    // passed over.
    for (auto& c : switchedOff_)
        if (c) c->setEnabled(true);
    if (engine::GameObject* flash = gameObject().find("Blast")) {
        flash->setActive(false);
        flash->transform().setLocalScale(blastScale_);
    }
}

float Grenade::damageAt(float distance) const {
    // The negated test turns away NaN as well as negative distances, and the radius test prevents
    // a division by zero. With the defaults, 3.5 m of 7 gives k = 0.5 and 10 + 150 * 0.5 = 85
    // damage; exactly 7 m still gives 10, and anything beyond gives 0.
    if (!(distance >= 0) || distance > radius || radius <= 0) return 0;
    float k = 1 - distance / radius;
    return minDamage + (damage - minDamage) * k;
}

void Grenade::onFrame() {
    float now = float(runtime().time().time);
    if (!exploded) {
        if (now >= thrownTime + fuseTime) Explode();
        return;
    }
    // The fireball swells and is gone in a blink.
    if (engine::GameObject* flash = gameObject().find("Blast")) {
        // The square root makes the swelling quick at first and slow at the end. With radius 7 the
        // scale is 2.65 a quarter of the way through and nears 5.1 at the end.
        float k = (now - explodedAt_) / std::max(blastTime, 0.01f);
        if (k >= 1) flash->setActive(false);
        else flash->transform().setLocalScale(Vec3(radius * 0.7f * std::sqrt(k) + 0.2f));
    }
}

void Grenade::DestroySelf() {
    // The owner reference is empty when prepare was never called or the owner has gone.
    if (PlayerWeapons* owner = owner_.get()) owner->putBack(*this);
    else runtime().destroy(gameObject());
}

void Grenade::Explode() {
    // The flag is set before any damage goes out, so a call that comes back here from a receiver
    // does nothing.
    if (exploded) return;
    exploded = true;
    explodedAt_ = float(runtime().time().time);
    Vec3 centre = transform().position();
    auto& physics = runtime().system<engine::PhysicsWorld>();
    engine::QueryFilter f(layers::kExplosionMask, true);
    physics.overlapSphere(centre, radius, near_, f);

    // One hit per body caught in the blast (a soldier's parts count once, at the nearest).
    std::vector<Target>& targets = targets_;
    targets.clear();
    for (engine::Collider* c : near_) {
        if (!c) continue;
        engine::GameObject& obj = c->gameObject();
        Vec3 mn, mx;
        // Clamping the centre to the collider's box gives the box's nearest point. A centre inside
        // the box gives distance 0 and so full damage.
        Vec3 point = c->bounds(mn, mx) ? glm::clamp(centre, mn, mx) : obj.transform().position();
        float d = glm::length(point - centre);
        // The grenade's own body is left out. The push is given before the cover test, which
        // decides damage only; with force 12 and radius 7, a point 3.5 m away gets an impulse of
        // 6. A point at the centre has no direction to divide out, so it is pushed straight up.
        if (auto* rb = c->attachedRigidBody(); rb && rb != getComponent<engine::RigidBody>()) {
            Vec3 away = point - centre;
            float len = glm::length(away);
            rb->addForce((len > 1e-3f ? away / len : Vec3(0, 1, 0)) * force * (1 - d / radius), engine::ForceMode::Impulse);
        }
        DamageReceiver* r = findDamageReceiver(obj);
        if (!r || !r->acceptsHits()) continue;
        engine::GameObject* body = &bodyOf(obj);
        // If an arm is 2 m away and the head 1.5 m, the single entry for that body ends up with
        // the head's receiver, point and distance.
        auto it = std::find_if(targets.begin(), targets.end(), [&](const Target& t) { return t.body == body; });
        if (it == targets.end()) targets.push_back({r, body, point, d});
        else if (d < it->distance) *it = {r, body, point, d};
    }
    for (const Target& t : targets) {
        // Static cover between the blast and the body takes it; the body's own parts do not.
        Vec3 from = centre + Vec3(0, 0.15f, 0);
        engine::RaycastHit block;
        if (physics.linecast(from, t.point, block, engine::QueryFilter(layers::kWorldMask, true))) {
            engine::GameObject* b = block.gameObject.get();
            // A hit within 0.3 m of the target point does not count as cover. For a point 4 m off,
            // a wall at 3 m shields the body but one at 3.8 m does not.
            if (b && &bodyOf(*b) != t.body && block.distance < glm::length(t.point - from) - 0.3f) continue;
        }
        DamageInfo info;
        info.amount = damageAt(t.distance);
        info.point = t.point;
        Vec3 dir = t.point - centre;
        info.direction = glm::length(dir) > 1e-3f ? glm::normalize(dir) : Vec3(0, 1, 0);
        info.attacker = attacker;
        info.source = thrower;
        info.explosion = true;
        if (info.amount > 0) t.receiver->takeDamage(info);
    }

    // The body goes; the flash and the bang stay a moment. The colliders first: a body
    // switched off under a live collider would make it over as a static one.
    for (auto& comp : gameObject().components()) {
        if (auto* c = dynamic_cast<engine::Collider*>(comp.get())) c->setEnabled(false);
        if (auto* m = dynamic_cast<engine::MeshRenderer*>(comp.get())) m->setEnabled(false);
    }
    if (auto* rb = getComponent<engine::RigidBody>()) rb->setEnabled(false);
    gameObject().getComponentsInChildren<engine::ModelRenderer>(models_, true);
    for (auto* m : models_) m->setEnabled(false);
    if (auto* a = getComponent<engine::AudioSource>(); a && explosionSound) a->playOneShot(explosionSound, 1);
    // The level's effects draw the flash, fireball, smoke and debris; a scene without them
    // shows the grenade's own simple fireball.
    if (Effects* fx = Effects::Instance.get()) {
        fx->Explosion(transform().position(), radius);
    } else if (engine::GameObject* flash = gameObject().find("Blast")) {
        flash->setActive(true);
        // The grenade may have come to rest at any angle, so the flash is turned back to the
        // world's axes.
        flash->transform().setRotation(engine::Quat(1, 0, 0, 0));
    }
    invoke("DestroySelf", 2.5f);
}

}  // namespace kit
