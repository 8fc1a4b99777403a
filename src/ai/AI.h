#pragma once
// The soldier's behaviour: spawning onto the navmesh, perception, watch and patrol,
// combat, the player's orders and the debug drawing. It runs one node at a time (spawn,
// watch, patrol, attack), each a timed routine around a step function.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/engine/Routine.h"
#include "platform/engine/physics/PhysicsTypes.h"
#include "platform/kit/NPCRecord.h"

namespace kit {
class Walker;
class PlayerWeapons;
class WeaponBehaviour;
}  // namespace kit

namespace sortie {

// The node of its behaviour a soldier is running.
enum class SoldierState : uint8_t {
    Waiting,     // not come in yet, its spawn failed, or a hunter whose hunt ended
    Spawning,    // settling onto the navmesh
    Watching,    // at its post; an ally follows the player from here
    Patrolling,  // walking its route
    Attacking,   // has a target: pursues, searches, turns, aims
    Shooting,    // in a volley (a part of attacking)
};

// What the soldier makes out in one think, worked out once; the decisions read it.
struct Perception {
    bool seesTarget = false;   // its target is in sight
    bool heardPlayer = false;  // it heard the player fire (it hunts the player then)
    bool heardTarget = false;  // it heard its soldier target fire from behind cover
    bool engages() const { return seesTarget || heardPlayer || heardTarget; }
};

// What a node's step asks of the routine running it next.
struct Step {
    enum class Then : uint8_t {
        Frame,  // think again next frame
        Wait,   // think again after `seconds`
        Fight,  // run the attack until it ends, then the node's after-fight step
        Shoot,  // fire a volley, then pace the next think
        Enter,  // hand over to node `next`
        End,    // the node is done
    };
    Then then = Then::Frame;
    float seconds = 0;
    SoldierState next = SoldierState::Waiting;
    static Step frame() { return {}; }
    static Step wait(float s) { return {Then::Wait, s}; }
    static Step fight() { return {Then::Fight}; }
    static Step shoot() { return {Then::Shoot}; }
    static Step enter(SoldierState s) { return {Then::Enter, 0, s}; }
    static Step end() { return {Then::End}; }
};

class AI final : public kit::NPCRecord {
    ENGINE_TYPE(AI)
    static void reflect(engine::TypeBuilder<AI>& t);
    static constexpr const char* kNoNavmeshMessage =
        "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
        "to navmesh.";

    // Fields of the record that only the behaviour uses (the shared ones are in NPCRecord).
    // Times are game seconds, distances metres, angles degrees, speeds metres a second.
    engine::Ref<kit::Walker> WalkerComponent;     // the player's mover: stance, lean, sprint
    engine::Ref<kit::PlayerWeapons> WeaponsComponent;
    engine::Ref<kit::WeaponBehaviour> CurrentWeaponComponent;  // the player's gun it last listened to
    bool collisionState = false;   // the player's capsule passes through its body (set once)
    float randomSpawnChance = 1;   // chance it is in the level at all
    float runSpeed = 6;
    float walkSpeed = 1;
    float speedAmt = 1;            // the speed it is moving at (0: standing)
    float lastRunTime = 0;         // when a follower last ran to catch up (it walks 2 s later)
    float idleYaw = 0;             // the model's yaw on its body standing, degrees
    float movingYaw = 0;           // and moving
    float yawAmt = 0;              // the model's yaw now, turned toward one of those at 180 a second
    bool patrolOnce = false;       // walks its route to the end once, then holds there
    engine::Ref<engine::Transform> curWayPoint;
    bool animInit = false;         // thinks every frame (else every 0.3 s); flips on each InitializeAnim
    bool animInitialized = false;  // has thought every frame once: the flips go back to every 0.3 s
    float commandedTime = 0;       // the last use that gave an order (uses within 0.5 s of it give none)
    float talkedTime = 0;          // the last of a run of quick uses
    bool countBackwards = false;   // walking its route back
    engine::Vec3 startPosition{0}; // its post: where it goes back to
    float spawnTime = 0;           // when it settled on the navmesh; blind for 1 s after
    float vocalVol = 0.7f;
    engine::AudioClipRef stayFx1, stayFx2, followFx1, followFx2, jokeFx, jokeFx2;
    int jokeActivate = 33;         // quick uses in a row before the joke
    float jokePlaying = 0;         // when the joke started
    int jokeCount = 0;
    std::vector<engine::AudioClipRef> tauntSnds;
    bool cancelAttackTaunt = false;  // a shot cuts its taunt short
    float lastTauntTime = 0;
    float tauntDelay = 2;          // seconds at least between taunts
    float tauntChance = 0.5f;      // chance of a taunt each think past the delay
    float tauntVol = 0.7f;
    std::vector<engine::AudioClipRef> alertSnds;
    float alertVol = 0.7f;
    bool alertTaunt = false;       // the alert line was called this fight
    engine::Ref<engine::AudioSource> footstepsFx;
    std::vector<engine::AudioClipRef> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1;        // seconds between steps walking
    float runStepTime = 1;         // and running
    float stepInterval = 0;        // between steps now (<= 0: standing)
    float shootRange = 15;         // it stops and fires nearer than this; farther, it closes in
    float attackRange = 30;        // it sees and keeps a target this far
    float listenRange = 30;        // it hears gunfire this far
    float shotDuration = 0;        // a volley's least extra length (up to 0.75 s more)
    float attackRangeAmt = 30;     // the sight range now: 6x attackRange for 6 s after a hit
    float shootAngle = 3;          // fires only facing its aim within this yaw
    float delayShootTime = 0.35f;  // from raising the gun to the shot, and again after it
    int shootStance = 0;           // a kit::Stance: how it fires when it stops to
    bool drawDebugGizmos = false;  // F3 draws its eyes and sight line
    bool targetVisible = false;    // the last look saw its target
    engine::Vec3 targetPos{0};     // the point looked at, world
    bool attackFinished = true;    // no volley is under way
    bool turning = false;          // a turn is under way
    float targetDistance = 0;      // from its eyes to targetPos at the last look
    engine::Vec3 targetDirection{0};  // unit, from its eyes toward targetPos
    bool sightBlocked = false;     // the last look was out of range, behind it or through a wall
    bool pursueTarget = false;     // it aims at the player's lean point
    float timeout = 0;             // when it gives up searching for a target lost (6 s after it last had it)
    bool heardTarget = false;      // heard its soldier target fire

    // Lifecycle.
    void onEnabled() override;
    void onFirstFrame() override;
    void onLateFrame() override;  // debug drawing only

    // The nodes. Each runs as a routine that asks its node's step what to do, think by think.
    engine::Routine SpawnNPC();
    engine::Routine StandWatch() { return Run(SoldierState::Watching); }
    engine::Routine Patrol() { return Run(SoldierState::Patrolling); }
    engine::Routine AttackTarget() { return Run(SoldierState::Attacking); }
    engine::Routine Shoot();
    SoldierState state() const { return state_; }

    // Operations (content calls some by name).
    void InitializeAnim();
    void ChangeFaction(int factionChange);
    void CanSeeTarget() { perceive(); }
    void SearchTarget(engine::Vec3 position);
    void TravelToPoint(engine::Vec3 position);
    void SetSpeed(float speed);
    engine::Ref<engine::Transform> PickNextWaypoint(engine::Ref<engine::Transform> currentWaypoint,
                                                    int curWaypointNumber);
    engine::Routine PlayFootSteps();
    engine::Routine UpdateModelYaw();
    engine::Routine RotateTowardsRoutine(engine::Vec3 position, float rotationSpeed, float turnTimer,
                                         bool attacking);

    // Calls from the kit.
    void GoToPosition(engine::Vec3 position, bool runToPos) override;
    void RotateTowards(engine::Vec3 position, float rotationSpeed, float turnTimer, bool attacking) override;
    void CommandNPC() override;
    void startSpawn() override;
    void prepare() override;
    bool targetValid() const override;
    void targetPlayerBody() override;
    kit::PlayerStance playerStance() const override;

    bool targetIsPlayer() const;
    bool targetIsLean() const;

    // What the routines are doing (tests, the driver).
    bool spawnFailed() const { return navmeshMissing_; }
    int watchCycles() const { return watchCycles_; }
    int engagements() const { return engagements_; }

private:
    // The model's turn for the yaw last written: most frames the yaw has not moved.
    float yawWritten_ = std::numeric_limits<float>::quiet_NaN();
    engine::Quat yawTurn_{1, 0, 0, 0};

    // Running the nodes.
    engine::Routine Run(SoldierState node);
    void takePost();  // come in: to the hunt, its route or its post
    void enter(SoldierState node);  // starts the node's routine
    Step step(SoldierState node);
    Step afterFight(SoldierState node);
    Step pace() const;  // the next think: next frame while it thinks every frame, else in 0.3 s
    Step watchStep();
    Step watchMove();
    Step patrolStep();
    bool routeEndsAt(engine::Vec3 waypoint, int index);  // reached: on to the next, or the end
    Step patrolMove(engine::Vec3 waypoint);
    Step attackStep();
    Step fightSeen(float distance);
    Step fightUnseen(float t);

    // Perception.
    Perception perceive();
    Perception lookAround();  // a watch's look: the sight range, the player's capsule, a foe picked
    Perception seen() const;
    bool mindPlayer(float t);  // hears the player fire (true), or follows the lean
    void look(float t);        // the sight test
    bool dropStaleTarget();
    bool listenToPlayer(float t, float distance);
    void followLean(float t, float distance);
    bool lineBlocked(engine::Vec3 origin);  // along targetDirection for targetDistance
    void listenToTarget(float t);

    // Fighting.
    bool targetGone() const;
    void leaveFight();
    void taunt(float t);
    bool pursue(float distance);
    void aim();
    void holdStill();
    float yawErrorTo(engine::Vec3 point) const;  // degrees between its facing and the point

    void findPlayer();
    void stopStep();
    void followStep(bool initAnim);
    void voice(const engine::AudioClipRef& clip, float volume, float spatialBlend);
    bool jokeIsPlaying(float now) const;
    engine::Transform* leanTransform() const;
    float playerCapsuleHeight() const;
    float now() const;
    void setAnimState(kit::AnimState state);
    // The animator's Aiming (its target in sight) and Stance.
    void setAiming(bool on);
    void setStance(kit::Stance stance);
    engine::AudioSource* addVoiceSource(float volume);
    void ownVoiceSource(engine::Ref<engine::AudioSource>& source, float volume);
    void contentError(const char* what);

    SoldierState state_ = SoldierState::Waiting;
    engine::RoutineHandle footstepRoutine_{}, yawRoutine_{};
    std::vector<engine::RaycastHit> hits_;
    std::vector<engine::Collider*> ownColliders_;
    // The frames of its routines, made while it waits to come in and let go as it does:
    // the routine pool has them ready for it then.
    std::vector<engine::Routine> heldFrames_;
    int animStateId_ = -1, aimingId_ = -1, stanceId_ = -1;
    bool navmeshMissing_ = false;
    bool reportedMissing_ = false;
    int watchCycles_ = 0;
    int engagements_ = 0;
};

}  // namespace sortie
