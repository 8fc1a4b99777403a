#pragma once
// A hit collider of a soldier (head, chest, a limb): scales the damage and hands it to
// the soldier's damage component.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/kit/Hits.h"

namespace kit {

enum class BodyPartKind { Head = 0, Torso = 1, Limb = 2 };

class BodyPart : public engine::Component, public DamageReceiver {
    ENGINE_TYPE(BodyPart)
    static void reflect(engine::TypeBuilder<BodyPart>& t);

    BodyPartKind part = BodyPartKind::Torso;
    float damageMultiplier = 1;

    void takeDamage(const DamageInfo& hit) override;
    bool acceptsHits() const override;
};

}  // namespace kit

template <>
struct engine::EnumNames<kit::BodyPartKind> {
    static constexpr std::array<std::string_view, 3> names{"Head", "Torso", "Limb"};
};
