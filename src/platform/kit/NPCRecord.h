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
#include "platform/kit/AnimState.h"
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

    // What the kit tells the soldier (the kit keeps the rules of when; these say what).
    // A hit landed at game time `now`: for six seconds it looks six times as far.
    void struck(float now) { attackedTime = now; }
    // A hurt turns it against whoever dealt it once; a hunter fights the player anyway.
    bool turnsOnAttacker() const { return !damaged && !huntPlayer; }
    // The player hurt it: it fights the player from now on, even on the player's side.
    void hurtByPlayer();
    // Another soldier hurt it: it fights that one.
    void hurtBy(NPCRecord& attacker);
    // The player, nearest of its foes: it looks at the player's body.
    void pickPlayer();
    // Another soldier, nearest of its foes: it looks at that one's eyes.
    void pick(NPCRecord& foe);
    // Called by a move trigger: it is the player's to order about (once).
    void callUp(bool followOnUse, bool leadPlayer);
    // A fresh turn toward `point` (an older turn's cancel does not reach it).
    void turnToward(engine::Vec3 point, float rotationSpeed, float turnTimer);
    // The player pointed at a spot: it runs there and stops following.
    void sendTo(engine::Vec3 point);
    // A spawner brings it in: its route, and whether it hunts the player.
    void comeInFrom(NPCSpawner& spawner, engine::Ref<WaypointGroup> route, int first, bool hunts);

    // Who it is and what it has.
    bool spawned = false;  // brought in by a spawner rather than placed in the level
    engine::Ref<engine::GameObject> playerObj;   // the player, as the camera knows it
    engine::Ref<engine::Transform> playerTransform;
    engine::Ref<NPCAttack> AttackComponent;
    engine::Ref<NPCDamage> DamageComponent;
    engine::Ref<NPCSpawner> SpawnerComponent;    // the spawner that brought it in, told of its death
    engine::Ref<NPCRegistry> RegistryComponent;  // the scene's list of soldiers it picks foes from
    engine::Ref<NPCRecord> TargetAIComponent;    // the soldier it fights; empty when it is the player
    engine::Ref<engine::NavAgent> agent;
    std::vector<engine::Ref<engine::Collider>> colliders;  // its own body's, which the player passes through
    engine::Ref<engine::Animator> AnimController;
    engine::Ref<engine::Transform> objectWithAnims;  // the model carrying the animator (itself when empty)
    int factionNum = 1;               // 1 the player's side; 2 and 3 fight 1 and each other
    bool ignoreFriendlyFire = false;  // the player's shots never turn it
    bool playerAttacked = false;      // the player hurt it: even an ally fights the player then
    float attackedTime = 0;           // game seconds of the last hit taken
    engine::Ref<engine::Transform> myTransform;
    engine::Vec3 upVec{0, 1, 0};

    // Its post, route and orders.
    bool huntPlayer = false;    // always knows where the player is and runs at them
    bool walkOnPatrol = true;   // walks its route (else runs it)
    engine::Ref<WaypointGroup> waypointGroup;  // its route; none: it stands watch
    int firstWaypoint = 1;      // where on the route it starts, from 1
    bool standWatch = false;    // holds its post even with a route
    bool followPlayer = false;  // an ally at the player's heels
    bool followOnUse = false;   // using it toggles following and staying
    bool leadPlayer = false;    // goes ahead to its trigger's spot: the player's pointing passes it by
    bool orderedMove = false;   // runs to the post it was sent to (else walks)
    float pickNextDestDist = 2.5f;  // metres from a waypoint or post at which it counts as there
    engine::AudioClipRef moveToFx1, moveToFx2;  // "moving" lines when the player points
    engine::Ref<engine::AudioSource> vocalFx;    // its voice
    bool followed = false;  // a move trigger has called it already

    // What it fights and what it has made out.
    float sneakRangeMod = 0.4f;  // share of its sight range a crouching player is seen at (prone: 3/4 of that)
    float eyeHeight = 0.4f;      // metres above its origin it looks from
    engine::Ref<engine::Transform> target;  // the player, the player's lean point, or another soldier
    float attackTime = -16;      // game seconds until which it counts as firing (2 s after a shot)
    bool cancelRotate = false;   // the running turn stops at its next frame
    bool playerIsBehind = false; // the player was behind it at the last look (a melee blow backstabs)
    float targetEyeHeight = 0;   // metres above the target's origin it aims at
    engine::Vec3 lastVisibleTargetPosition{0};  // the aim point: where it last saw (or heard) its target, world
    bool heardPlayer = false;    // heard the player fire: it hunts the player until it sees them
    bool damaged = false;        // turned against whoever hurt it (once a fight)
    int searchMask = 0;          // layers its eyes and bullets stop at

private:
    friend class NPCRegistry;
    engine::Handle registeredIn_{};  // the registry that holds it, so joining one needs no search
};

}  // namespace kit
