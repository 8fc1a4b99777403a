#include "platform/kit/BodyPart.h"

#include "platform/engine/GameObject.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRecord.h"

namespace kit {

using namespace engine;

void BodyPart::reflect(TypeBuilder<BodyPart>& t) {
    t.ENGINE_FIELD(BodyPart, part).ENGINE_FIELD(BodyPart, damageMultiplier);
}

bool BodyPart::acceptsHits() const {
    auto* damage = gameObject().getComponentInParent<NPCDamage>();
    return damage && damage->acceptsHits();
}

void BodyPart::takeDamage(const DamageInfo& hit) {
    // The soldier's record names its damage component; a loose part finds the nearest one.
    NPCDamage* damage = nullptr;
    if (auto* ai = gameObject().getComponentInParent<NPCRecord>()) damage = ai->DamageComponent.get();
    if (!damage) damage = gameObject().getComponentInParent<NPCDamage>();
    if (!damage) return;
    DamageInfo scaled = hit;
    // Blasts hurt the whole body alike.
    if (!hit.explosion) scaled.amount *= damageMultiplier;
    damage->takeDamage(scaled);
}

}  // namespace kit
