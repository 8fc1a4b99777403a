#pragma once
// A thrown grenade: a bouncing rigid body that explodes after its fuse, hurting everything
// within its radius with a fall-off, unless cover stands between.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/physics/Collider.h"
#include "platform/kit/Hits.h"

namespace engine {
class ModelRenderer;
}

namespace kit {
class PlayerWeapons;
}

namespace kit {

class Grenade : public engine::Component {
    ENGINE_TYPE(Grenade)
    static void reflect(engine::TypeBuilder<Grenade>& t);

    float fuseTime = 3;
    float radius = 7;
    float damage = 160;       // at the centre; falls off linearly to minDamage at the edge
    float minDamage = 10;
    float force = 12;
    Attacker attacker = Attacker::Player;
    engine::Ref<engine::GameObject> thrower;
    engine::AudioClipRef explosionSound;
    float blastTime = 0.35f;  // the fireball's life
    bool exploded = false;
    float thrownTime = 0;

    void onEnabled() override;
    void onFrame() override;
    void Explode();
    // Gone after its blast: back to the thrower's hand when it came from there.
    void DestroySelf();
    // For one built ahead and kept switched off: sizes its lists and notes how it was built,
    // so that after a blast it can be made as new and thrown again.
    void prepare(PlayerWeapons& owner);
    // As built again: unexploded, body, colliders and looks on, the flash put away.
    void rearm();
    // Damage a point at `distance` from the centre takes.
    float damageAt(float distance) const;

private:
    struct Target {
        DamageReceiver* receiver;
        engine::GameObject* body;
        engine::Vec3 point;
        float distance;
    };
    // The blast's lists, sized when the grenade comes out: the bang allocates nothing.
    std::vector<engine::Collider*> near_;
    std::vector<Target> targets_;
    std::vector<engine::ModelRenderer*> models_;
    float explodedAt_ = 0;
    engine::Ref<PlayerWeapons> owner_;
    std::vector<engine::Ref<engine::Component>> switchedOff_;  // what the blast switches off
    engine::Vec3 blastScale_{1};
};

}  // namespace kit

template <>
struct engine::EnumNames<kit::Attacker> {
    static constexpr std::array<std::string_view, 3> names{"Unknown", "Player", "Npc"};
};
