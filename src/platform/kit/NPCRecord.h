#pragma once
// The part of a soldier's record that the kit's NPC components share with the game's
// behaviour: the game's AI derives from it, so both sides read the same fields.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Transform.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/physics/Collider.h"
#include "platform/kit/Hits.h"

namespace kit {

class NPCAttack;
class NPCDamage;
class NPCSpawner;
class NPCRegistry;
class WaypointGroup;

// How the player stands, as the closest-target query weighs it.
enum class PlayerStance { Absent, Standing, Crouching, Prone };

class NPCRecord : public engine::Component, public Usable {
    ENGINE_TYPE(NPCRecord)
    // The game's type registers every field under its own name and in its own order.
    static void reflect(engine::TypeBuilder<NPCRecord>&) {}

    // Calls the kit makes into the behaviour.
    virtual void GoToPosition(engine::Vec3 position, bool runToPos) = 0;
    virtual void RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) = 0;
    virtual void CommandNPC() = 0;
    // Starts the spawn routine (spawners do, for the NPCs they build).
    virtual void startSpawn() = 0;
    // Makes now what switching the soldier on would make (its sources, its model's parts),
    // for one a spawner builds ahead and keeps switched off until it comes in.
    virtual void prepare() {}
    // The target is the player, the player's lean object, or an NPC that is still alive.
    virtual bool targetValid() const = 0;
    // Aims at the player's body: target, its eye height, no NPC target.
    virtual void targetPlayerBody() = 0;
    virtual PlayerStance playerStance() const = 0;
    void onUsed(engine::GameObject&) override { CommandNPC(); }

    engine::Vec3 position() const { return myTransform ? myTransform->position() : transform().position(); }
    engine::Vec3 eyePoint() const { return position() + upVec * eyeHeight; }

    bool spawned = false;
    engine::Ref<engine::GameObject> playerObj;
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<NPCAttack> AttackComponent;
    engine::Ref<NPCDamage> DamageComponent;
    engine::Ref<NPCSpawner> SpawnerComponent;
    engine::Ref<NPCRegistry> RegistryComponent;
    engine::Ref<NPCRecord> TargetAIComponent;
    engine::Ref<engine::NavAgent> agent;
    std::vector<engine::Ref<engine::Collider>> colliders;
    engine::Ref<engine::Animator> AnimController;
    engine::Ref<engine::Transform> objectWithAnims;
    int factionNum = 1;
    bool ignoreFriendlyFire = false;
    bool playerAttacked = false;
    float attackedTime = 0;
    engine::Ref<engine::Transform> myTransform;
    engine::Vec3 upVec{0, 1, 0};
    bool huntPlayer = false;
    bool walkOnPatrol = true;
    engine::Ref<WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    bool standWatch = false;
    bool followPlayer = false;
    bool followOnUse = false;
    bool leadPlayer = false;
    bool orderedMove = false;
    float pickNextDestDist = 2.5f;
    engine::AudioClipRef moveToFx1, moveToFx2;
    engine::Ref<engine::AudioSource> vocalFx;
    float sneakRangeMod = 0.4f;
    float eyeHeight = 0.4f;
    engine::Ref<engine::Transform> target;
    float attackTime = -16;
    bool cancelRotate = false;
    bool followed = false;
    bool playerIsBehind = false;
    float targetEyeHeight = 0;
    engine::Vec3 lastVisibleTargetPosition{0};
    bool heardPlayer = false;
    bool damaged = false;
    int searchMask = 0;

private:
    friend class NPCRegistry;
    engine::Handle registeredIn_{};  // the registry that holds it, so joining one needs no search
};

}  // namespace kit
