#pragma once
// What a shot, a blast or a blow carries, and the interfaces through which the player's
// side and the NPC side of the kit reach each other without knowing each other's types.
#include <glm/vec3.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/kit/Body.h"

namespace kit {

enum class Attacker { Unknown = 0, Player = 1, Npc = 2 };

struct DamageInfo {
    float amount = 0;
    glm::vec3 point{0.0f};                     // world point that was hit
    glm::vec3 direction{0.0f, 0.0f, 1.0f};     // the way the shot or blast travelled
    Attacker attacker = Attacker::Unknown;
    engine::Ref<engine::GameObject> source;    // the attacker's body (see Body), when known
    bool explosion = false;
    bool melee = false;                        // a blow, not a shot (knife, rifle butt)
};

// Anything that takes damage: the player, an NPC's body part or its damage component, a target.
class DamageReceiver {
public:
    virtual ~DamageReceiver() = default;
    virtual void takeDamage(const DamageInfo& hit) = 0;
    // False once it no longer takes hits (a dead NPC): no hit marker, no automatic fire.
    virtual bool acceptsHits() const { return true; }
};

// Something the player's use action reaches when aimed at it (an ally takes an order).
class Usable {
public:
    virtual ~Usable() = default;
    virtual void onUsed(engine::GameObject& user) = 0;
};

// The level's answer to a use aimed at a bare point: the NPC registry on "NPC Manager"
// sends the followers there.
class PointUseHandler {
public:
    virtual ~PointUseHandler() = default;
    virtual void onPointUsed(const glm::vec3& point) = 0;
};

// The receiver on the hit object or the nearest parent within its body; null when nothing
// there takes damage (a wall, even one nested under a soldier).
inline DamageReceiver* findDamageReceiver(engine::GameObject& hit) { return inBody<DamageReceiver>(hit); }

inline bool dealDamage(engine::GameObject& hit, const DamageInfo& info) {
    if (auto* r = findDamageReceiver(hit)) {
        r->takeDamage(info);
        return true;
    }
    return false;
}

}  // namespace kit
