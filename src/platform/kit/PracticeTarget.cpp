/*
 * Counts hits and damage on a target until its hit points run out, then keeps it lying down for
 * resetTime seconds before it stands again. takeDamage and StandUp change only state and layers.
 * onFrame reads that state each running frame to end the wait, swing the plates and colour them.
 */
#include "platform/kit/PracticeTarget.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/kit/Layers.h"

namespace kit {

void PracticeTarget::reflect(engine::TypeBuilder<PracticeTarget>& t) {
    t.ENGINE_FIELD(PracticeTarget, maxHitPoints)
        .ENGINE_FIELD(PracticeTarget, hitPoints)
        .ENGINE_FIELD(PracticeTarget, resetTime)
        .ENGINE_FIELD(PracticeTarget, hits)
        .ENGINE_FIELD(PracticeTarget, totalDamage)
        .ENGINE_FIELD(PracticeTarget, down)
        .ENGINE_FIELD(PracticeTarget, lastExplosion)
        .ENGINE_FIELD(PracticeTarget, lastAttacker)
        .ENGINE_FIELD(PracticeTarget, lastHitTime)
        .method("StandUp", &PracticeTarget::StandUp);
}

void PracticeTarget::setLayerAll(engine::GameObject& o, int layer) {
    o.setLayer(layer);
    for (auto& c : o.children()) setLayerAll(*c, layer);
}

void PracticeTarget::takeDamage(const DamageInfo& hit) {
    // Hits on a fallen target are ignored. A NaN amount must stop here too, since totalDamage
    // would never recover from it.
    if (down || !std::isfinite(hit.amount) || hit.amount <= 0) return;
    ++hits;
    // The full amount is added, overkill included: a hit of 60 with 30 points left adds 60 here
    // while hitPoints stops at 0.
    totalDamage += hit.amount;
    lastExplosion = hit.explosion;
    lastAttacker = int(hit.attacker);
    lastHitTime = float(runtime().time().time);
    hitPoints = std::max(0.0f, hitPoints - hit.amount);
    if (hitPoints <= 0) {
        // Down: no longer an enemy for the sights.
        down = true;
        downTime_ = lastHitTime;
        setLayerAll(gameObject(), layers::kDeadBody);
    }
}

// Restores health and layer at once, but leaves tilt_ to onFrame, so the plate swings up while it
// can already be hit. The hit counters run on.
void PracticeTarget::StandUp() {
    down = false;
    hitPoints = maxHitPoints;
    setLayerAll(gameObject(), layers::kEnemy);
}

void PracticeTarget::onFrame() {
    float now = float(runtime().time().time), dt = runtime().time().deltaTime;
    if (dt <= 0) return;
    if (down && now >= downTime_ + resetTime) StandUp();
    float want = down ? 82.0f : 0.0f;
    // Speeds are in degrees per second: falling through 82 takes about 0.2 s, rising about 0.5 s.
    tilt_ = engine::math::moveTowards(tilt_, want, (down ? 400.0f : 160.0f) * dt);
    // The plate tips back on its hinge at the foot; a struck plate blinks white.
    for (auto& c : gameObject().children()) {
        auto& t = c->transform();
        float h = c->name() == "Head" ? 1.5f : 0.85f;
        float a = tilt_ * engine::math::kDeg2Rad;
        // The pose is rebuilt from the angle each frame, so no error builds up. A head at height
        // 1.5 tilted by 82 degrees ends about 0.21 up and 1.49 along z, before its small offset of
        // -0.06.
        t.setLocalPose(engine::Vec3(0, h * std::cos(a), h * std::sin(a) + (c->name() == "Head" ? -0.06f : 0.0f)),
                       engine::math::euler(engine::Vec3(-tilt_, 0, 0)));
        if (auto* r = c->getComponent<engine::MeshRenderer>()) {
            bool flash = now < lastHitTime + 0.06f;
            engine::Color base = c->name() == "Head" ? engine::Color{0.69f, 0.23f, 0.18f, 1} : engine::Color{0.78f, 0.64f, 0.35f, 1};
            r->material.color = flash ? engine::Color{1, 1, 1, 1} : base;
        }
    }
}

}  // namespace kit
