#pragma once
// A pop-up target for the practice yard: takes hits like an enemy, falls when shot down and
// stands up again a few seconds later.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/kit/Hits.h"

namespace kit {

class PracticeTarget : public engine::Component, public DamageReceiver {
    ENGINE_TYPE(PracticeTarget)
    static void reflect(engine::TypeBuilder<PracticeTarget>& t);

    float maxHitPoints = 100;
    float hitPoints = 100;
    float resetTime = 3;   // seconds down before it stands again
    int hits = 0;
    float totalDamage = 0;
    bool down = false;
    bool lastExplosion = false;
    int lastAttacker = 0;
    float lastHitTime = -10;

    void takeDamage(const DamageInfo& hit) override;
    bool acceptsHits() const override { return !down; }
    void onFrame() override;
    void StandUp();

private:
    void setLayerAll(engine::GameObject& o, int layer);
    float downTime_ = 0;
    float tilt_ = 0;
};

}  // namespace kit
