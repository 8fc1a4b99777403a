#pragma once
// The soldier's behaviour: spawning onto the navmesh, perception, watch and patrol,
// combat, the player's orders and the debug drawing. Everything runs in timed routines.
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

class AI final : public kit::NPCRecord {
    ENGINE_TYPE(AI)
    static void reflect(engine::TypeBuilder<AI>& t);
    static constexpr const char* kNoNavmeshMessage =
        "<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or reposition NPC closer "
        "to navmesh.";

    // Fields of the record that only the behaviour uses (the shared ones are in NPCRecord).
    engine::Ref<kit::Walker> WalkerComponent;
    engine::Ref<kit::PlayerWeapons> WeaponsComponent;
    engine::Ref<kit::WeaponBehaviour> CurrentWeaponComponent;
    bool collisionState = false;
    float randomSpawnChance = 1;
    float runSpeed = 6;
    float walkSpeed = 1;
    float speedAmt = 1;
    float lastRunTime = 0;
    float idleYaw = 0;
    float movingYaw = 0;
    float yawAmt = 0;
    bool patrolOnce = false;
    engine::Ref<engine::Transform> curWayPoint;
    bool animInit = false;
    bool animInitialized = false;
    float commandedTime = 0;
    float talkedTime = 0;
    bool countBackwards = false;
    engine::Vec3 startPosition{0};
    float spawnTime = 0;
    float vocalVol = 0.7f;
    engine::AudioClipRef stayFx1, stayFx2, followFx1, followFx2, jokeFx, jokeFx2;
    int jokeActivate = 33;
    float jokePlaying = 0;
    int jokeCount = 0;
    std::vector<engine::AudioClipRef> tauntSnds;
    bool cancelAttackTaunt = false;
    float lastTauntTime = 0;
    float tauntDelay = 2;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    std::vector<engine::AudioClipRef> alertSnds;
    float alertVol = 0.7f;
    bool alertTaunt = false;
    engine::Ref<engine::AudioSource> footstepsFx;
    std::vector<engine::AudioClipRef> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1;
    float runStepTime = 1;
    float stepInterval = 0;
    float shootRange = 15;
    float attackRange = 30;
    float listenRange = 30;
    float shotDuration = 0;
    float attackRangeAmt = 30;
    float shootAngle = 3;
    float delayShootTime = 0.35f;
    int shootStance = 0;  // how it fires when it stops to: 0 standing, 1 kneeling, 2 lying down
    bool drawDebugGizmos = false;
    bool targetVisible = false;
    engine::Vec3 targetPos{0};
    bool attackFinished = true;
    bool turning = false;
    float targetDistance = 0;
    engine::Vec3 targetDirection{0};
    bool sightBlocked = false;
    bool pursueTarget = false;
    float timeout = 0;
    bool heardTarget = false;

    // Lifecycle.
    void onEnabled() override;
    void onFirstFrame() override;
    void onLateFrame() override;  // debug drawing only

    // Routines and operations.
    engine::Routine SpawnNPC();
    void InitializeAnim();
    void ChangeFaction(int factionChange);
    void CanSeeTarget();
    void SearchTarget(engine::Vec3 position);
    engine::Routine StandWatch();
    engine::Routine Patrol();
    void TravelToPoint(engine::Vec3 position);
    void SetSpeed(float speed);
    engine::Ref<engine::Transform> PickNextWaypoint(engine::Ref<engine::Transform> currentWaypoint,
                                                    int curWaypointNumber);
    engine::Routine PlayFootSteps();
    engine::Routine UpdateModelYaw();
    engine::Routine AttackTarget();
    engine::Routine Shoot();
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
    void findPlayer();
    void perceptionStep(bool& engage);
    void stopStep();
    void followStep(bool initAnim);
    void voice(const engine::AudioClipRef& clip, float volume, float spatialBlend);
    bool jokeIsPlaying(float now) const;
    engine::Transform* leanTransform() const;
    float playerCapsuleHeight() const;
    float now() const;
    void setAnimState(int state);
    // The animator's Aiming (its target in sight) and Stance.
    void setAiming(bool on);
    void setStance(int stance);
    engine::AudioSource* addVoiceSource(float volume);
    void ownVoiceSource(engine::Ref<engine::AudioSource>& source, float volume);
    void contentError(const char* what);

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
