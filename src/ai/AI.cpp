/*
 * Runs a soldier as coroutines: one main routine loops over a node (watch, patrol or attack), and
 * each pass calls a plain step function whose Step says whether to wait, change node, end, fight
 * or shoot. Enabling caches components and normally starts the spawn routine, which checks the
 * navmesh and picks the first node. Perception writes shared fields such as target, targetVisible,
 * timeout and lastVisibleTargetPosition, and the movement and combat steps read them.
 * attackFinished is the lock between those parts: while a volley is running, TravelToPoint and
 * SearchTarget refuse new orders. Footsteps, model yaw and turning run as routines of their own
 * beside the main one.
 */
#include "ai/AI.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraControl.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/kit/Body.h"
#include "platform/kit/Layers.h"
#include "platform/kit/NPCAttack.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/NPCSpawner.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WaypointGroup.h"
#include "platform/kit/WeaponBehaviour.h"

namespace sortie {

using namespace engine;

// ---------------------------------------------------------------------------
// Record, enabling, registration, spawning

void AI::reflect(TypeBuilder<AI>& t) {
    t.ENGINE_FIELD(AI, spawned)
        .ENGINE_FIELD(AI, playerObj)
        .ENGINE_FIELD(AI, playerTransform)
        .ENGINE_FIELD(AI, WalkerComponent)
        .ENGINE_FIELD(AI, AttackComponent)
        .ENGINE_FIELD(AI, WeaponsComponent)
        .ENGINE_FIELD(AI, CurrentWeaponComponent)
        .ENGINE_FIELD(AI, DamageComponent)
        .ENGINE_FIELD(AI, SpawnerComponent)
        .ENGINE_FIELD(AI, RegistryComponent)
        .ENGINE_FIELD(AI, TargetAIComponent)
        .ENGINE_FIELD(AI, agent)
        .ENGINE_FIELD(AI, colliders)
        .ENGINE_FIELD(AI, collisionState)
        .ENGINE_FIELD(AI, AnimController)
        .ENGINE_FIELD(AI, objectWithAnims)
        .ENGINE_FIELD(AI, randomSpawnChance)
        .ENGINE_FIELD(AI, runSpeed)
        .ENGINE_FIELD(AI, walkSpeed)
        .ENGINE_FIELD(AI, speedAmt)
        .ENGINE_FIELD(AI, lastRunTime)
        .ENGINE_FIELD(AI, idleYaw)
        .ENGINE_FIELD(AI, movingYaw)
        .ENGINE_FIELD(AI, yawAmt)
        .ENGINE_FIELD(AI, factionNum)
        .ENGINE_FIELD(AI, ignoreFriendlyFire)
        .ENGINE_FIELD(AI, playerAttacked)
        .ENGINE_FIELD(AI, attackedTime)
        .ENGINE_FIELD(AI, myTransform)
        .ENGINE_FIELD(AI, upVec)
        .ENGINE_FIELD(AI, huntPlayer)
        .ENGINE_FIELD(AI, patrolOnce)
        .ENGINE_FIELD(AI, walkOnPatrol)
        .ENGINE_FIELD(AI, curWayPoint)
        .ENGINE_FIELD(AI, waypointGroup)
        .ENGINE_FIELD(AI, firstWaypoint)
        .ENGINE_FIELD(AI, standWatch)
        .ENGINE_FIELD(AI, followPlayer)
        .ENGINE_FIELD(AI, followOnUse)
        .ENGINE_FIELD(AI, leadPlayer)
        .ENGINE_FIELD(AI, orderedMove)
        .ENGINE_FIELD(AI, animInit)
        .ENGINE_FIELD(AI, animInitialized)
        .ENGINE_FIELD(AI, commandedTime)
        .ENGINE_FIELD(AI, talkedTime)
        .ENGINE_FIELD(AI, countBackwards)
        .ENGINE_FIELD(AI, pickNextDestDist)
        .ENGINE_FIELD(AI, startPosition)
        .ENGINE_FIELD(AI, spawnTime)
        .ENGINE_FIELD(AI, vocalVol)
        .ENGINE_FIELD(AI, stayFx1)
        .ENGINE_FIELD(AI, stayFx2)
        .ENGINE_FIELD(AI, followFx1)
        .ENGINE_FIELD(AI, followFx2)
        .ENGINE_FIELD(AI, moveToFx1)
        .ENGINE_FIELD(AI, moveToFx2)
        .ENGINE_FIELD(AI, jokeFx)
        .ENGINE_FIELD(AI, jokeFx2)
        .ENGINE_FIELD(AI, jokeActivate)
        .ENGINE_FIELD(AI, jokePlaying)
        .ENGINE_FIELD(AI, jokeCount)
        .ENGINE_FIELD(AI, tauntSnds)
        .ENGINE_FIELD(AI, cancelAttackTaunt)
        .ENGINE_FIELD(AI, lastTauntTime)
        .ENGINE_FIELD(AI, tauntDelay)
        .ENGINE_FIELD(AI, tauntChance)
        .ENGINE_FIELD(AI, tauntVol)
        .ENGINE_FIELD(AI, alertSnds)
        .ENGINE_FIELD(AI, alertVol)
        .ENGINE_FIELD(AI, alertTaunt)
        .ENGINE_FIELD(AI, vocalFx)
        .ENGINE_FIELD(AI, footstepsFx)
        .ENGINE_FIELD(AI, footSteps)
        .ENGINE_FIELD(AI, footStepVol)
        .ENGINE_FIELD(AI, walkStepTime)
        .ENGINE_FIELD(AI, runStepTime)
        .ENGINE_FIELD(AI, stepInterval)
        .ENGINE_FIELD(AI, shootRange)
        .ENGINE_FIELD(AI, attackRange)
        .ENGINE_FIELD(AI, listenRange)
        .ENGINE_FIELD(AI, shotDuration)
        .ENGINE_FIELD(AI, attackRangeAmt)
        .ENGINE_FIELD(AI, sneakRangeMod)
        .ENGINE_FIELD(AI, shootAngle)
        .ENGINE_FIELD(AI, delayShootTime)
        .ENGINE_FIELD(AI, shootStance)
        .ENGINE_FIELD(AI, eyeHeight)
        .ENGINE_FIELD(AI, drawDebugGizmos)
        .ENGINE_FIELD(AI, target)
        .ENGINE_FIELD(AI, targetVisible)
        .ENGINE_FIELD(AI, targetPos)
        .ENGINE_FIELD(AI, attackTime)
        .ENGINE_FIELD(AI, attackFinished)
        .ENGINE_FIELD(AI, turning)
        .ENGINE_FIELD(AI, cancelRotate)
        .ENGINE_FIELD(AI, followed)
        .ENGINE_FIELD(AI, targetDistance)
        .ENGINE_FIELD(AI, targetDirection)
        .ENGINE_FIELD(AI, sightBlocked)
        .ENGINE_FIELD(AI, playerIsBehind)
        .ENGINE_FIELD(AI, targetEyeHeight)
        .ENGINE_FIELD(AI, pursueTarget)
        .ENGINE_FIELD(AI, lastVisibleTargetPosition)
        .ENGINE_FIELD(AI, timeout)
        .ENGINE_FIELD(AI, heardPlayer)
        .ENGINE_FIELD(AI, heardTarget)
        .ENGINE_FIELD(AI, damaged)
        .ENGINE_FIELD(AI, searchMask)
        .property("spawnFailed", &AI::spawnFailed)
        .property("watchCycles", &AI::watchCycles)
        .property("engagements", &AI::engagements)
        .method("CommandNPC", &AI::CommandNPC)
        .method("GoToPosition", &AI::GoToPosition)
        .method("ChangeFaction", &AI::ChangeFaction)
        .method("CanSeeTarget", &AI::CanSeeTarget)
        .method("SearchTarget", &AI::SearchTarget)
        .method("TravelToPoint", &AI::TravelToPoint)
        .method("SetSpeed", &AI::SetSpeed)
        .method("InitializeAnim", &AI::InitializeAnim)
        .method("RotateTowards", &AI::RotateTowards);
}

float AI::now() const { return float(time().time); }

void AI::contentError(const char* what) {
    Log::error(std::string("Content: soldier '") + gameObject().name() + "' " + what);
}

AudioSource* AI::addVoiceSource(float volume) {
    auto* s = gameObject().addComponent<AudioSource>();
    s->spatialBlend = 1;
    s->volume = volume;
    s->playOnEnable = false;
    return s;
}

void AI::ownVoiceSource(Ref<AudioSource>& source, float volume) {
    // Made once and set up afresh at every enable; one that is not ours is replaced.
    if (source && &source->gameObject() != &gameObject()) {
        // The field can refer to a source on another object. That source is destroyed, and the
        // soldier then gets one on its own object.
        runtime().destroy(*source);
        source = {};
    }
    if (!source) source = addVoiceSource(volume);
    AudioSource* s = source.get();
    // Set again even on a source just made or kept from before, because voice() changes the
    // volume, pitch and spatial blend while the soldier is in use.
    s->spatialBlend = 1;
    s->volume = volume;
    s->pitch = 1;
    s->dopplerLevel = 0;
    s->bypassEffects = s->bypassListenerEffects = s->bypassReverbZones = true;
    s->maxDistance = 10;
    s->rolloff = Rolloff::Linear;
    s->playOnEnable = false;
}

// Does the allocating work ahead of time, so that a later enable finds the voice sources, buffers,
// animator and joints in place. Calling it again is harmless to the held routines: they are made
// only while heldFrames_ is empty.
void AI::prepare() {
    hits_.reserve(32);
    ownVoiceSource(footstepsFx, footStepVol);
    ownVoiceSource(vocalFx, vocalVol);
    gameObject().getComponentsInChildren<Collider>(ownColliders_, true);
    colliders.reserve(ownColliders_.size());
    GameObject& model = objectWithAnims ? objectWithAnims->gameObject() : gameObject();
    Animator* anim = model.getComponent<Animator>();
    if (!anim) anim = model.getComponentInChildren<Animator>(true);
    if (anim) anim->prepare();
    // The skin's joints found now too: coming in later makes nothing.
    if (auto* skin = model.getComponent<ModelRenderer>()) skin->bindJoints();
    if (auto* damage = getComponent<kit::NPCDamage>()) damage->prepare();
    if (auto* attack = getComponent<kit::NPCAttack>()) attack->prepare();
    if (heldFrames_.empty()) {
        // Nodes: a watch or patrol with its fight, and the next node during a hand-over.
        heldFrames_.reserve(8);
        // These routines are never handed to startRoutine. They are held only so that their frames
        // are allocated now; onEnabled() lets them go just before the real ones are needed.
        heldFrames_.push_back(SpawnNPC());
        heldFrames_.push_back(Run(SoldierState::Watching));
        heldFrames_.push_back(Run(SoldierState::Patrolling));
        heldFrames_.push_back(Run(SoldierState::Attacking));
        heldFrames_.push_back(Shoot());
        heldFrames_.push_back(RotateTowardsRoutine(Vec3(0), 0, 0, false));
        heldFrames_.push_back(PlayFootSteps());
        heldFrames_.push_back(UpdateModelYaw());
    }
}

// Finds the player through the camera control, first on the main camera and then anywhere in the
// scene. Without a control nothing is changed. It is called on enabling and retried by
// onFirstFrame() and SpawnNPC() while references are still empty, since the player may appear
// after the soldier.
void AI::findPlayer() {
    Camera* cam = Camera::main();
    CameraControl* control = cam ? cam->gameObject().getComponent<CameraControl>() : nullptr;
    if (!control) control = runtime().findObjectOfType<CameraControl>();
    if (!control) return;
    playerObj = control->playerObj;
    playerTransform = playerObj ? Ref<Transform>(playerObj->transform()) : Ref<Transform>();
    // The camera fills weaponObj on its own first frame: it may still be empty here.
    if (control->weaponObj) {
        auto* w = control->weaponObj->getComponentInChildren<kit::PlayerWeapons>(true);
        WeaponsComponent = w;
    } else if (!WeaponsComponent && playerObj) {
        // Only a fallback: it searches the player object when the camera has no weapon object yet,
        // and never replaces weapons that were already found.
        WeaponsComponent = playerObj->getComponentInChildren<kit::PlayerWeapons>(true);
    }
    WalkerComponent = playerObj ? playerObj->getComponent<kit::Walker>() : nullptr;
}

void AI::onEnabled() {
    heldFrames_.clear();  // back to the pool, for the routines starting now
    hits_.reserve(32);  // sight lines are cast every think; grown here, not mid-fight
    myTransform = Ref<Transform>(transform());
    upVec = Vec3(0, 1, 0);
    startPosition = transform().position();
    timeout = 0;
    // Far enough back to count as not recently hurt from the very start: tests of the form t <
    // attackedTime + 6 compare with -10, which is false at time 0.
    attackedTime = -16;
    // Puts the last joke in the past, so jokeIsPlaying() is false from time 0. With a 4 second
    // clip this gives -8, and the joke counts as over at -4.
    if (jokeFx) jokePlaying = -2 * jokeFx->length();
    // Makes lookAround() set up the ignored collisions with the player again, because the collider
    // list is rebuilt below.
    collisionState = false;
    // An interrupted volley or turn must not leave the soldier frozen.
    attackFinished = true;
    turning = false;
    cancelRotate = false;

    // Two sources of its own, set up afresh: re-enabling does not pile them up.
    ownVoiceSource(footstepsFx, footStepVol);
    ownVoiceSource(vocalFx, vocalVol);
    searchMask = int(kit::layers::kNpcSightMask);

    // Without a separate model the soldier's own transform stands in. SpawnNPC() compares the two
    // and then starts no yaw routine.
    if (!objectWithAnims) objectWithAnims = myTransform;
    AnimController = objectWithAnims->gameObject().getComponent<Animator>();
    if (!AnimController) AnimController = objectWithAnims->gameObject().getComponentInChildren<Animator>(true);
    // An id of -1 marks a missing animator, and the setters skip any negative id, so a soldier
    // without one still runs.
    animStateId_ = AnimController ? AnimController->parameterId("AnimState") : -1;
    aimingId_ = AnimController ? AnimController->parameterId("Aiming") : -1;
    stanceId_ = AnimController ? AnimController->parameterId("Stance") : -1;

    findPlayer();
    AttackComponent = getComponent<kit::NPCAttack>();
    DamageComponent = getComponent<kit::NPCDamage>();
    colliders.clear();
    gameObject().getComponentsInChildren<Collider>(ownColliders_, true);
    for (auto* c : ownColliders_) colliders.push_back(Ref<Collider>(c));
    if (!reportedMissing_) {
        reportedMissing_ = true;
        if (!AnimController) contentError("has no animator on its model (objectWithAnims)");
        if (!AttackComponent) contentError("has no NPCAttack: it cannot fire");
        if (!DamageComponent) contentError("has no NPCDamage: it cannot be hurt");
    }
    attackRangeAmt = attackRange;
    setAnimState(kit::AnimState::Still);
    setAiming(false);
    setStance(kit::Stance::Standing);
    // A soldier marked as spawned does not start by itself here; startSpawn() enters the same node
    // for it. For the others, old routines are stopped and their handles cleared first, so that
    // SpawnNPC() starts the endless ones afresh and no second main routine is left running.
    if (!spawned) {
        stopAllRoutines();
        footstepRoutine_ = yawRoutine_ = {};
        enter(SoldierState::Spawning);
    }
}

void AI::onFirstFrame() {
    GameObject* manager = runtime().find(kit::NPCRegistry::kObjectName);
    kit::NPCRegistry* registry = manager ? manager->getComponent<kit::NPCRegistry>() : nullptr;
    if (!registry) {
        Log::error(std::string("Content: no object \"") + kit::NPCRegistry::kObjectName +
                   "\" with an NPCRegistry in the scene; soldier '" + gameObject().name() +
                   "' fights without picking targets");
    } else {
        RegistryComponent = registry;
        registry->Register(*this);
    }
    agent = getComponent<NavAgent>();
    if (!WeaponsComponent) findPlayer();
    float draw = Random::value();
    // The higher the draw, the likelier the removal: with a chance of 0.7, a draw of 0.8 removes
    // the soldier and 0.6 keeps it. It was registered above, so it has to be unregistered before
    // it is destroyed.
    if (draw > randomSpawnChance) {
        if (registry) registry->Unregister(*this);
        // Gone before it fought: its spawner must not keep waiting for it to fall.
        if (auto* spawner = SpawnerComponent.get()) spawner->npcDied(*this);
        SpawnerComponent.reset();
        runtime().destroy(gameObject());
    }
}

void AI::setAnimState(kit::AnimState state) {
    if (AnimController && animStateId_ >= 0) AnimController->setParameter(animStateId_, float(int(state)));
}

void AI::setAiming(bool on) {
    if (AnimController && aimingId_ >= 0) AnimController->setParameter(aimingId_, on ? 1.f : 0.f);
}

void AI::setStance(kit::Stance stance) {
    if (AnimController && stanceId_ >= 0) AnimController->setParameter(stanceId_, float(int(stance)));
}

// ---------------------------------------------------------------------------
// Running the nodes

void AI::startSpawn() { enter(SoldierState::Spawning); }

// Starts a new routine and does not stop the current one. The caller must finish right after
// entering, as Run() does with co_return, or two nodes would steer the same soldier.
void AI::enter(SoldierState node) {
    if (node == SoldierState::Spawning) startRoutine(SpawnNPC());
    else startRoutine(Run(node));
}

// Each pass asks step() for a decision, plays out a fight or a volley inside this same routine,
// and then acts on the Step that follows. Since those nested routines are awaited, the node cannot
// think again until they are over.
Routine AI::Run(SoldierState node) {
    for (;;) {
        // At the level's start a fight holds for a second: the player is still coming in.
        if (node == SoldierState::Attacking && time().timeSinceLevelLoad() < 1) co_await WaitSeconds{1};
        state_ = node;
        Step next = step(node);
        if (next.then == Step::Then::Fight) {
            ++engagements_;
            co_await AttackTarget();
            state_ = node;
            next = afterFight(node);
        } else if (next.then == Step::Then::Shoot) {
            co_await Shoot();
            // Shoot() left state_ at Shooting, so the node's own state is put back before it goes
            // on.
            state_ = node;
            next = pace();
        }
        switch (next.then) {
            case Step::Then::Wait: co_await WaitSeconds{next.seconds}; break;
            case Step::Then::Enter: enter(next.next); co_return;
            // The main routine is over at this point and nothing here restarts it; the soldier
            // stays in Waiting until enter() is called again.
            case Step::Then::End: state_ = SoldierState::Waiting; co_return;
            default: co_await NextFrame{}; break;  // a fight or a volley is never asked twice in a think
        }
    }
}

Step AI::step(SoldierState node) {
    switch (node) {
        case SoldierState::Watching: return watchStep();
        case SoldierState::Patrolling: return patrolStep();
        case SoldierState::Attacking: return attackStep();
        default: return Step::end();
    }
}

// A watch goes straight back to its post; a patrol takes a breath before its route.
Step AI::afterFight(SoldierState node) { return node == SoldierState::Watching ? watchMove() : Step::wait(0.3f); }

// Thinks on the next frame while animInit is set, and otherwise every 0.3 seconds.
Step AI::pace() const { return animInit ? Step::frame() : Step::wait(0.3f); }

// Brings the soldier in: waits a moment, sets up the agent, checks that it stands on the navmesh,
// starts the endless routines and takes a post. If the agent is missing or off the mesh, it ends
// in Waiting and no node is entered.
Routine AI::SpawnNPC() {
    state_ = SoldierState::Spawning;
    co_await WaitSeconds{0.1f};
    agent = getComponent<NavAgent>();
    if (!agent) {
        contentError("has no NavAgent: it cannot move");
        navmeshMissing_ = true;
        state_ = SoldierState::Waiting;
        co_return;
    }
    agent->setEnabled(false);
    agent->setEnabled(true);
    agent->setSpeed(runSpeed);
    agent->setAcceleration(60);
    // An agent that is not on the mesh gets one more frame before the soldier gives up.
    // navmeshMissing_ stays set after a failure, so a repeated failure does not log the warning
    // again.
    if (!agent->isOnNavMesh()) {
        co_await NextFrame{};
        if (!agent->isOnNavMesh()) {
            if (!navmeshMissing_) Log::warning(kNoNavmeshMessage);
            navmeshMissing_ = true;
            state_ = SoldierState::Waiting;
            co_return;
        }
    }
    navmeshMissing_ = false;
    if (!WeaponsComponent || !WalkerComponent || !playerTransform) findPlayer();
    // Starts the one second during which perceive() only repeats what was known before.
    spawnTime = now();
    // Spawning again (a soldier turned hunter) keeps the endless routines it has.
    auto& sched = runtime().scheduler();
    if (!sched.running(footstepRoutine_)) footstepRoutine_ = startRoutine(PlayFootSteps());
    // UpdateModelYaw() overwrites the local rotation every frame. On the soldier's own transform
    // that would undo the turning done by RotateTowardsRoutine(), so it runs only for a separate
    // model.
    if (objectWithAnims && objectWithAnims.get() != myTransform.get() && !sched.running(yawRoutine_))
        yawRoutine_ = startRoutine(UpdateModelYaw());
    takePost();
}

// Picks the first node in order of priority: a hunter attacks, a soldier with a usable first
// waypoint that is not set to stand watch patrols, and all others watch from startPosition.
void AI::takePost() {
    if (huntPlayer) {
        // A hunter joins faction 2 whatever it was before and goes for the player without having
        // to see or hear anything first.
        factionNum = 2;
        if (playerTransform) {
            targetPlayerBody();
            lastVisibleTargetPosition = target->position() + target->up() * targetEyeHeight;
        }
        attackRange = 2048;
        enter(SoldierState::Attacking);
        speedAmt = runSpeed;
        if (playerObj) TravelToPoint(playerObj->transform().position());
        return;
    }
    // firstWaypoint counts from 1 while the group counts from 0, so a value of 3 asks for at(2).
    Ref<Transform> first = waypointGroup ? waypointGroup->at(firstWaypoint - 1) : Ref<Transform>();
    if (!standWatch && waypointGroup && first) {
        curWayPoint = first;
        speedAmt = runSpeed;
        // The post moves to the first waypoint, which replaces the position stored on enabling.
        startPosition = first->position();
        TravelToPoint(first->position());
        enter(SoldierState::Patrolling);
        return;
    }
    if (waypointGroup && !standWatch && !first)
        Log::warning("Soldier '" + gameObject().name() + "': waypoint " + std::to_string(firstWaypoint) +
                     " is not in its group; it stands watch instead");
    TravelToPoint(startPosition);
    enter(SoldierState::Watching);
}

// The first call sets both flags, the second clears animInit, and later calls leave it clear
// because animInitialized is not reset here. Through pace(), a soldier starting to move therefore
// thinks again on the next frame once, and every 0.3 seconds after its second call.
void AI::InitializeAnim() {
    if (animInit || animInitialized) {
        animInit = false;
    } else {
        animInit = true;
        animInitialized = true;
    }
}

void AI::ChangeFaction(int factionChange) {
    // The target was chosen under the old faction number, so it is dropped; lookAround() passes
    // the new number to the registry at its next request.
    target.reset();
    factionNum = factionChange;
}


// ---------------------------------------------------------------------------
// Watch and patrol

Step AI::watchStep() {
    ++watchCycles_;
    if (huntPlayer) return Step::enter(SoldierState::Spawning);  // turned hunter: it comes in again as one
    if (lookAround().engages()) return Step::fight();
    return watchMove();
}

Step AI::watchMove() {
    // Shoot() sets attackTime two seconds past the shot, so a soldier that fired at 10.0 does not
    // head back to its post or follow before 12.0.
    if (now() > attackTime) {
        if (!followPlayer || orderedMove) {
            // startPosition is the post, and GoToPosition() gives orders by moving it, so this one
            // branch serves both. pickNextDestDist is how close counts as arrived, which keeps the
            // soldier from shuffling around the exact point.
            if (glm::length(startPosition - position()) > pickNextDestDist) {
                speedAmt = orderedMove ? runSpeed : walkSpeed;
                InitializeAnim();
                TravelToPoint(startPosition);
            } else {
                stopStep();
            }
        } else {
            followStep(true);
        }
    }
    return pace();
}

Step AI::patrolStep() {
    ++watchCycles_;
    if (huntPlayer) return Step::enter(SoldierState::Spawning);
    if (!curWayPoint || !waypointGroup) return Step::enter(SoldierState::Watching);
    // Copied before routeEndsAt() may advance curWayPoint. This think still travels to the old
    // waypoint, and the next one, 0.3 seconds later, turns to the new one.
    const Vec3 wp = curWayPoint->position();
    const int i = waypointGroup->indexOf(curWayPoint);
    if (i < 0) {
        // The waypoint was taken out of its group: hold here rather than guess.
        speedAmt = 0;
        startPosition = position();
        return Step::enter(SoldierState::Watching);
    }
    if (routeEndsAt(wp, i)) {
        speedAmt = 0;
        // The end of the route becomes the post, so the watch that follows holds here and returns
        // here after a fight.
        startPosition = wp;
        return Step::enter(SoldierState::Watching);
    }
    if (lookAround().engages()) return Step::fight();
    return patrolMove(wp);
}

// Tells whether the patrol is over and, as a side effect, moves curWayPoint on when the current
// one is reached. With patrolOnce and 4 waypoints the route ends on reaching index 3; without it,
// only a group of one or an empty next entry ends it.
bool AI::routeEndsAt(Vec3 wp, int i) {
    const float d = glm::length(wp - position());
    const int count = waypointGroup->count();
    if (patrolOnce && i == count - 1) return d < pickNextDestDist;
    if (!(d < pickNextDestDist)) return false;
    if (count == 1) return true;
    Ref<Transform> next = PickNextWaypoint(curWayPoint, i);
    if (!next) return true;  // an empty entry ahead: the route ends here
    curWayPoint = next;
    // A soldier marked as spawned runs to its first waypoint unless already set to walk, and walks
    // the legs after it; patrolMove() reads this flag.
    if (spawned) walkOnPatrol = true;
    return false;
}

Step AI::patrolMove(Vec3 wp) {
    if (now() > attackTime) {
        // Equal flags mean the route goes on: either no order was given or the two cancel out.
        // With only followPlayer set it follows the player, and with only orderedMove set it runs
        // to startPosition and turns to watching on arrival.
        if (orderedMove == followPlayer) {
            speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
            TravelToPoint(wp);
        } else if (followPlayer) {
            followStep(false);
        } else if (glm::length(startPosition - position()) > pickNextDestDist) {
            speedAmt = runSpeed;
            TravelToPoint(startPosition);
        } else {
            stopStep();
            return Step::enter(SoldierState::Watching);
        }
    }
    return Step::wait(0.3f);
}

// ---------------------------------------------------------------------------
// Perception

Transform* AI::leanTransform() const {
    kit::Walker* w = WalkerComponent.get();
    return w && w->leanObj ? &w->leanObj->transform() : nullptr;
}

bool AI::targetIsPlayer() const { return target && playerTransform && target.get() == playerTransform.get(); }

bool AI::targetIsLean() const {
    Transform* lean = leanTransform();
    return target && lean && target.get() == lean;
}

float AI::playerCapsuleHeight() const {
    kit::Walker* w = WalkerComponent.get();
    return w ? w->capsuleHeight() : 1.8f;
}

void AI::targetPlayerBody() {
    target = playerTransform;
    // The aim point lies a quarter of the capsule height above the player's transform, so 0.45 for
    // a height of 1.8. It shrinks with the capsule, and look() adds it along the target's up axis.
    targetEyeHeight = 0.25f * playerCapsuleHeight();
}

// Reports Absent for a missing or inactive player and Standing when there is no walker to ask.
// Crouching is tested first, so it wins if both flags are set.
kit::PlayerStance AI::playerStance() const {
    if (!playerTransform || !playerTransform->gameObject().activeInHierarchy()) return kit::PlayerStance::Absent;
    kit::Walker* w = WalkerComponent.get();
    if (!w) return kit::PlayerStance::Standing;
    if (w->crouched) return kit::PlayerStance::Crouching;
    if (w->prone) return kit::PlayerStance::Prone;
    return kit::PlayerStance::Standing;
}

// Only such a target is looked at, searched for or fired on; a soldier counts only while its
// transform is still the target.
bool AI::targetValid() const {
    if (targetIsPlayer() || targetIsLean()) return true;
    return target && TargetAIComponent && TargetAIComponent->enabled();
}


// targetVisible can outlive the target it was set for, so sight also needs a target that still
// exists.
Perception AI::seen() const { return {targetVisible && bool(target), heardPlayer, heardTarget}; }

// The look used while watching or patrolling: it sets the reach, perceives and, if nothing calls
// for a fight, asks the registry for the closest target. An attacking soldier calls perceive()
// directly.
Perception AI::lookAround() {
    ProfileScope profile(ProfileSection::AI);
    const float t = now();
    // For six seconds after being hurt the soldier reaches six times as far, so an attackRange of
    // 50 becomes 300 and a distant shooter can be answered.
    attackRangeAmt = t < attackedTime + 6 ? 6 * attackRange : attackRange;
    // Done once per enabling, and only when the player is active and has a capsule; until then
    // each look tries again. collisionState records that the pairs are set.
    if (!collisionState && playerObj && playerObj->activeInHierarchy() && WalkerComponent &&
        WalkerComponent->capsule) {
        auto& physics = runtime().system<PhysicsWorld>();
        for (auto& c : colliders)
            if (c) physics.ignoreCollision(*c, *WalkerComponent->capsule);
        collisionState = true;
    }
    const Perception p = perceive();
    // p was taken before this request, so a target picked here can only count from the next think.
    if (!p.engages() && RegistryComponent)
        RegistryComponent->closestTarget(gameObject(), *this, position(), attackRangeAmt, factionNum);
    return p;
}

Perception AI::perceive() {
    ProfileScope profile(ProfileSection::AI);
    const float t = now();
    // Blind for a second after coming in: what it made out before stands.
    if (t < spawnTime + 1) return seen();
    // Has to come first, because the steps below read through target. Dropping one ends this look,
    // and a replacement is sought at the next.
    if (dropStaleTarget()) return seen();
    if (mindPlayer(t)) return seen();  // heard firing: it knows where without looking
    look(t);
    return seen();
}

// Returns true only when the player is newly heard, which lets perceive() skip the sight test.
// Once heardPlayer is set it stops listening until the end of a fight clears the flag. A hunter
// skips listening and is pointed at the player on every look.
bool AI::mindPlayer(float t) {
    kit::Walker* walker = WalkerComponent.get();
    // Its own side minds the player only once the player has hurt it.
    if (!((factionNum != 1 || playerAttacked) && walker && walker->capsule && playerTransform)) return false;
    const Vec3 chest = playerTransform->position() + upVec * (0.25f * playerCapsuleHeight());
    const float d = glm::length(chest - eyePoint());
    if (huntPlayer) {
        targetPlayerBody();
    } else if (!heardPlayer && listenToPlayer(t, d)) {
        return true;
    }
    followLean(t, d);
    return false;
}

// Decides targetVisible in steps from cheap to costly: a valid target, then range, then the area
// behind the back, and only then the ray cast. Each early exit clears targetVisible, so no old
// sighting is left standing.
void AI::look(float t) {
    if (!targetValid()) {
        targetVisible = false;
        return;
    }
    kit::Walker* walker = WalkerComponent.get();
    const Vec3 origin = eyePoint();
    targetPos = target->position() + target->up() * targetEyeHeight;
    const Vec3 delta = targetPos - origin;
    targetDistance = glm::length(delta);
    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }
    // Eyes on the target's own point: nothing in between, and no direction to speak of.
    targetDirection = targetDistance > 1e-5f ? delta / targetDistance : transform().forward();
    // A player it has no cause to look for is not seen behind its back (a sprint is heard).
    if (!huntPlayer && timeout < t && t > attackedTime + 6 && targetIsPlayer() && !heardPlayer &&
        !(walker && walker->sprintActive)) {
        // The dot product is 1 straight ahead, 0 to the side and -1 directly behind. Below -0.45
        // means more than about 117 degrees off the facing direction, so a player at the side is
        // still seen.
        if (glm::dot(targetDirection, transform().forward()) < -0.45f) {
            sightBlocked = true;
            playerIsBehind = true;
            targetVisible = false;
            return;
        }
    }
    sightBlocked = lineBlocked(origin);
    playerIsBehind = false;
    if (!sightBlocked) {
        // Remembers whether the last sighting was of the lean point; aim() and the turning routine
        // use this to choose where to look.
        pursueTarget = targetIsLean();
        targetVisible = true;
        return;
    }
    listenToTarget(t);
    targetVisible = false;
}

bool AI::dropStaleTarget() {
    // A target is stale when its soldier component is disabled, its object is inactive, or the
    // reference tests false while still carrying a handle. A reference with index 0 does not count
    // as stale, so perceive() can go on to listen for the player.
    if ((TargetAIComponent && !TargetAIComponent->enabled()) ||
        (target && !target->gameObject().activeInHierarchy()) || (!target && target.handle().index != 0)) {
        target.reset();
        TargetAIComponent.reset();
        targetVisible = false;
        heardTarget = false;
        return true;
    }
    return false;
}

// Heard means a shot that is not silenced, begun less than 2 seconds ago, within listenRange, by a
// player whose dropTime is more than 2.5 seconds past. A soldier already set on another soldier
// does not switch. The walker is used unchecked because mindPlayer() has tested it.
bool AI::listenToPlayer(float t, float d) {
    kit::Walker* walker = WalkerComponent.get();
    const bool targetFits = !target || targetIsPlayer() || targetIsLean();
    bool heard = false;
    if (t > walker->dropTime + 2.5f && d < listenRange && targetFits && WeaponsComponent &&
        WeaponsComponent->CurrentWeaponBehaviour) {
        CurrentWeaponComponent = WeaponsComponent->CurrentWeaponBehaviour;
        heard = t < CurrentWeaponComponent->shootStartTime + 2 && !CurrentWeaponComponent->silentShots;
    }
    if (!heard) return false;
    if (targetIsLean()) {
        targetEyeHeight = 0;
        pursueTarget = true;
    } else {
        targetPlayerBody();
    }
    // Gives the search six seconds from this moment; fightUnseen() gives up once they have run
    // out.
    timeout = t + 6;
    heardPlayer = true;
    return true;
}

void AI::followLean(float t, float d) {
    Transform* lean = leanTransform();
    if (!(d < attackRangeAmt) || !lean) return;
    // A player leaning out of cover it already has cause to look for: it looks at the lean.
    const float leanAmt = std::abs(WalkerComponent->leanAmt);
    if (d > 2 && leanAmt > 0.1f && targetIsPlayer() && (t < attackedTime + 6 || heardPlayer)) {
        target = Ref<Transform>(lean);
        targetEyeHeight = 0;
    }
    if ((d < 2 || leanAmt < 0.1f) && targetIsLean()) targetPlayerBody();
}

// True when something stands between the eyes and the target. Hits are taken in the order given:
// the soldier's own body is skipped, and the first other one decides. Comparing bodies rather than
// hit objects lets any collider of the target count as the target. With no hits the line is open.
bool AI::lineBlocked(Vec3 origin) {
    auto& physics = runtime().system<PhysicsWorld>();
    if (targetDistance > 1e-5f)
        physics.raycastAll(origin, targetDirection, targetDistance, hits_, QueryFilter(uint32_t(searchMask), true));
    else
        hits_.clear();
    // Triggers are passed over above; the eyes stop at the first other body but the target's.
    GameObject* targetBody = &kit::bodyOf(target->gameObject());
    GameObject* self = &kit::bodyOf(gameObject());
    for (auto& h : hits_) {
        GameObject* o = h.gameObject.get();
        if (!o) continue;
        GameObject* body = &kit::bodyOf(*o);
        if (body == targetBody) return false;
        if (body == self) continue;
        return true;
    }
    return false;
}

void AI::listenToTarget(float t) {
    // Its soldier target out of sight may still be heard firing.
    if (TargetAIComponent && !huntPlayer && TargetAIComponent->attackTime > t &&
        glm::length(TargetAIComponent->position() - position()) < listenRange) {
        timeout = t + 6;
        heardTarget = true;
    }
}

// Sends the soldier running to where its target is now, unless a volley is still running. A hunter
// gets no order here because pursue() already sends it to the player. Without a valid target,
// timeout drops to 0 and fightUnseen() gives up at its next check.
void AI::SearchTarget(Vec3) {
    ProfileScope profile(ProfileSection::AI);
    if (!attackFinished) return;
    if (targetValid()) {
        if (!huntPlayer) {
            speedAmt = runSpeed;
            TravelToPoint(target->position());
        }
        return;
    }
    timeout = 0;
    damaged = false;
}


// ---------------------------------------------------------------------------
// Movement

void AI::stopStep() {
    speedAmt = 0;
    if (agent) agent->setStopped(true);
    SetSpeed(0);
}

void AI::followStep(bool initAnim) {
    ProfileScope profile(ProfileSection::AI);
    if (!playerTransform) {
        stopStep();
        return;
    }
    const float t = now();
    const float d = glm::length(playerTransform->position() - position());
    if (d > pickNextDestDist) {
        // With pickNextDestDist at 3, the soldier runs beyond 6, stops within 3, and in between
        // drops to a walk only 2 seconds after it last ran. That delay keeps it from switching
        // between gaits at the edge.
        if (d > 2 * pickNextDestDist) {
            speedAmt = runSpeed;
            lastRunTime = t;
        } else if (t > lastRunTime + 2) {
            speedAmt = walkSpeed;
        }
        if (initAnim) InitializeAnim();
        TravelToPoint(playerTransform->position());
    } else {
        stopStep();
    }
}


// Walks the route back and forth. With 4 waypoints the indices go 0, 1, 2, 3, 2, 1, 0, 1, and
// countBackwards holds the direction between calls, turning at either end.
Ref<Transform> AI::PickNextWaypoint(Ref<Transform>, int n) {
    if (!waypointGroup) return {};
    const int count = waypointGroup->count();
    // A route of one (or none) has nowhere else to go.
    if (count <= 1) return waypointGroup->at(0);
    if (countBackwards) {
        if (n <= 0) {
            countBackwards = false;
            return waypointGroup->at(1);
        }
        // The clamps here and in the last line keep the index inside the group even when n is out
        // of range: with 4 waypoints, n = 9 going back gives index 3, and n = -1 going forward
        // gives 0.
        return waypointGroup->at(std::min(n, count) - 1);
    }
    if (n >= count - 1) {
        countBackwards = true;
        return waypointGroup->at(count - 2);
    }
    return waypointGroup->at(std::max(n, -1) + 1);
}

// Ignored during a volley, so shooting soldiers stay put. speedAmt is read here, so a caller that
// wants another pace must set it first. Lifting the stop matters because stopStep(), holdStill()
// and turning leave the agent stopped.
void AI::TravelToPoint(Vec3 p) {
    ProfileScope profile(ProfileSection::AI);
    if (!attackFinished || !agent || !agent->isActiveAndEnabled()) return;
    agent->setDestination(p);
    agent->setStopped(false);
    agent->setSpeed(speedAmt);
    SetSpeed(speedAmt);
}

// Sets only the stance, animation and step interval; the agent's own speed is set elsewhere. A
// speed equal to walkSpeed still walks, and only a higher one runs. Without a path the soldier is
// treated as standing, whatever speed is passed.
void AI::SetSpeed(float speed) {
    ProfileScope profile(ProfileSection::AI);
    // A path being planned counts: the order was given and the soldier is about to move.
    const bool path = agent && agent->isActiveAndEnabled() && (agent->hasPath() || agent->pathPending());
    if (speed > 0 && path) setStance(kit::Stance::Standing);  // up to move
    if (speed > walkSpeed && path) {
        setAnimState(kit::AnimState::Run);
        stepInterval = runStepTime;
    } else if (speed > 0 && path) {
        setAnimState(kit::AnimState::Walk);
        stepInterval = walkStepTime;
    } else {
        // The still pose is held back during a volley and until attackTime has passed, so that it
        // does not cut off the shooting animation. The interval of -1 mutes PlayFootSteps() and
        // sends UpdateModelYaw() back to idleYaw.
        if (attackFinished && attackTime < now()) setAnimState(kit::AnimState::Still);
        stepInterval = -1;
    }
}

Routine AI::PlayFootSteps() {
    for (;;) {
        if (!footSteps.empty() && stepInterval > 0 && footstepsFx) {
            footstepsFx->pitch = 1;
            footstepsFx->volume = footStepVol;
            footstepsFx->playOneShot(footSteps[size_t(Random::range(0, int(footSteps.size())))]);
        }
        // Waiting between steps gives the rhythm. While standing it checks every frame instead, so
        // the first step sounds as soon as the soldier moves.
        if (stepInterval > 0) co_await WaitSeconds{stepInterval};
        else co_await NextFrame{};
    }
}

Routine AI::UpdateModelYaw() {
    for (;;) {
        {
            // The inner block ends the profile scope before the co_await, so it does not stay open
            // while the routine is suspended.
            ProfileScope profile(ProfileSection::AI);
            const float goal = stepInterval > 0 ? movingYaw : idleYaw;
            // Turns the model by at most 180 degrees per second, so a change of 45 degrees takes a
            // quarter of a second instead of snapping.
            yawAmt = math::moveTowards(yawAmt, goal, 180 * time().deltaTime);
            if (objectWithAnims) {
                if (yawAmt != yawWritten_) {
                    yawTurn_ = math::angleAxis(yawAmt, Vec3(0, 1, 0));
                    yawWritten_ = yawAmt;
                }
                objectWithAnims->setLocalRotation(yawTurn_);
            }
        }
        co_await NextFrame{};
    }
}

// ---------------------------------------------------------------------------
// Combat

void AI::voice(const AudioClipRef& clip, float volume, float spatialBlend) {
    if (!clip || !vocalFx) return;
    vocalFx->volume = volume;
    vocalFx->spatialBlend = spatialBlend;
    vocalFx->pitch = Random::range(0.94f, 1.0f);
    vocalFx->playOneShot(clip);
}


// One think of a fight, in a fixed order: check the target, speak, chase, aim, look, then act on
// what was seen. aim() comes before perceive(), which may drop the target; in that case nothing
// counts as seen, and fightUnseen() reaches the target only through the checks in SearchTarget().
Step AI::attackStep() {
    const float t = now();
    if (targetGone()) {
        leaveFight();
        return Step::end();
    }
    taunt(t);
    const float distance = glm::length(position() - target->position());
    if (!pursue(distance)) return Step::end();
    if (!target) return Step::wait(0.3f);  // a hunter whose player is gone
    aim();
    const Perception seen = perceive();
    setAiming(seen.seesTarget);
    return seen.seesTarget ? fightSeen(distance) : fightUnseen(now());
}

bool AI::targetGone() const {
    return !target || (TargetAIComponent && !TargetAIComponent->enabled() && !huntPlayer);
}

void AI::leaveFight() {
    setAiming(false);
    // A heardPlayer left set would keep mindPlayer() from listening again in the next encounter.
    damaged = heardPlayer = heardTarget = false;
    timeout = 0;
    TargetAIComponent.reset();
}

// An alert comes first, once per fight, and random taunts are held back until it was given or if
// there are no alert sounds. The alert also sets lastTauntTime, so the first taunt waits at least
// tauntDelay. At most one of the two plays in a think.
void AI::taunt(float t) {
    if (t > lastTauntTime + tauntDelay && Random::value() < tauntChance && (alertTaunt || alertSnds.empty()) &&
        !tauntSnds.empty()) {
        voice(tauntSnds[size_t(Random::range(0, int(tauntSnds.size())))], tauntVol, 1);
        lastTauntTime = t;
    }
    if (!alertTaunt && !alertSnds.empty()) {
        voice(alertSnds[size_t(Random::range(0, int(alertSnds.size())))], alertVol, 1);
        lastTauntTime = t;
        alertTaunt = true;
    }
}

// Returns false when the soldier has let its target go, which ends the fight. A hunter never lets
// go through distance: it runs at the player on each think, and its target may come back empty,
// which attackStep() checks afterwards.
bool AI::pursue(float distance) {
    if (huntPlayer) {
        InitializeAnim();
        target = playerTransform;
        speedAmt = runSpeed;
        if (playerTransform) TravelToPoint(playerTransform->position());
        return true;
    }
    if (heardPlayer && (targetIsPlayer() || targetIsLean())) {
        InitializeAnim();
        speedAmt = runSpeed;
        SearchTarget(lastVisibleTargetPosition);
    }
    if (heardTarget) {
        InitializeAnim();
        speedAmt = runSpeed;
        SearchTarget(lastVisibleTargetPosition);
    }
    if (distance > attackRangeAmt) {  // out of its reach: it lets the target go
        setAiming(false);
        target.reset();
        speedAmt = walkSpeed;
        return false;
    }
    return true;
}

void AI::aim() {
    Transform* lean = leanTransform();
    lastVisibleTargetPosition = pursueTarget && lean ? lean->position()
                                                     : target->position() + target->up() * targetEyeHeight;
}

void AI::holdStill() {
    speedAmt = 0;
    SetSpeed(0);
    if (agent) agent->setStopped(true);
}

// Angle in degrees between the facing direction and the point, ignoring height. Facing (0, 0, 1)
// with the point at offset (3, 1, 3) gives 45. The clamp is needed because rounding can push the
// dot product slightly past 1, where acos has no value.
float AI::yawErrorTo(Vec3 point) const {
    Vec3 toAim = point - eyePoint();
    toAim.y = 0;
    Vec3 fwd = transform().forward();
    fwd.y = 0;
    // Straight above or below: no yaw to speak of, so no shot.
    if (!(glm::length(toAim) > 1e-5f && glm::length(fwd) > 1e-5f)) return 180;
    const float c = glm::dot(glm::normalize(toAim), glm::normalize(fwd));
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * math::kRad2Deg;
}

Step AI::fightSeen(float distance) {
    // Each sighting renews the search time, so a target lost at 20.0 is looked for until 26.0.
    timeout = now() + 6;
    if (distance > shootRange) {
        if (!huntPlayer) SearchTarget(lastVisibleTargetPosition);
    } else {
        // Only one turn runs at a time: RotateTowards() starts a separate routine, and a second
        // would compete for the same rotation. The running turn follows a moving target by itself.
        if (!turning) RotateTowards(lastVisibleTargetPosition, 20, 2, true);
        speedAmt = 0;
        SetSpeed(0);
        if (agent) agent->setSpeed(0);
    }
    InitializeAnim();
    speedAmt = runSpeed;
    // Fires only when near enough and facing the target: with a shootAngle of 10, an error of 6
    // degrees shoots and one of 25 leaves the turn to go on. If a volley is already running, it
    // just holds still.
    if (distance < shootRange && yawErrorTo(lastVisibleTargetPosition) < shootAngle) {
        if (attackFinished) return Step::shoot();
        holdStill();
    }
    return pace();
}

Step AI::fightUnseen(float t) {
    if (huntPlayer || !attackFinished) return pace();  // a hunter runs on; a volley ends first
    if (timeout <= t) {  // searched long enough: back to its post
        // Clearing alertTaunt lets the next fight open with an alert sound again.
        heardPlayer = heardTarget = alertTaunt = false;
        holdStill();
        setAiming(false);
        target.reset();
        return Step::end();
    }
    InitializeAnim();
    speedAmt = runSpeed;
    SetSpeed(runSpeed);
    SearchTarget(lastVisibleTargetPosition);
    return pace();
}

// With delayShootTime 0.2 and shotDuration 1, the shot falls at 0.2 seconds and the volley ends
// between 1.4 and 2.15. If the routine is stopped midway, attackFinished stays false and blocks
// movement until onEnabled() sets it again.
Routine AI::Shoot() {
    state_ = SoldierState::Shooting;
    // Set before anything else, so that SetSpeed(), called through holdStill(), does not choose
    // the still pose.
    attackFinished = false;
    holdStill();
    setStance(kit::Stance(shootStance));
    setAnimState(kit::AnimState::Shoot);
    if (AnimController) AnimController->setTrigger("Attack");
    co_await WaitSeconds{delayShootTime};
    if (AttackComponent) AttackComponent->Fire();
    if (cancelAttackTaunt && vocalFx) vocalFx->stop();
    // Three things read this time: the return to the post, the still pose in SetSpeed(), and the
    // hearing of other soldiers in listenToTarget().
    attackTime = now() + 2;
    co_await WaitSeconds{delayShootTime + Random::range(shotDuration, shotDuration + 0.75f)};
    attackFinished = true;
    setAnimState(kit::AnimState::Still);
}

void AI::RotateTowards(Vec3 p, float rotationSpeed, float turnTimer, bool attacking) {
    startRoutine(RotateTowardsRoutine(p, rotationSpeed, turnTimer, attacking));
}

// Turns for turnTimer seconds or until cancelRotate is set, and goes on tracking the point even
// once it faces it. The agent is stopped at the start and stays so until the next TravelToPoint().
Routine AI::RotateTowardsRoutine(Vec3 point, float rotationSpeed, float turnTimer, bool attacking) {
    const float start = now();
    SetSpeed(0);
    if (agent) agent->setStopped(true);
    while (now() < start + turnTimer && !cancelRotate) {
        turning = true;
        Vec3 p;
        if (pursueTarget) {
            if (Transform* lean = leanTransform()) point = lean->position();
            p = lastVisibleTargetPosition;
        } else if (target && attacking &&
                   (targetIsPlayer() || (TargetAIComponent && TargetAIComponent->enabled()))) {
            p = target->position() + target->up() * targetEyeHeight;
            // Kept up to date during the turn, so that fightSeen() measures its angle against
            // where the target really is.
            lastVisibleTargetPosition = p;
        } else {
            p = point;
            lastVisibleTargetPosition = p;
        }
        Vec3 offset = p - position();
        if (offset.x == 0 || offset.z == 0) break;
        {
            ProfileScope profile(ProfileSection::AI);
            Quat look = math::lookRotation(Vec3(offset.x, 0, offset.z));
            // Covers a share of the remaining angle each frame: at speed 20 and 0.02 seconds per
            // frame the share is 0.4, so 90 degrees left become 54 and then 32.4. Only the yaw is
            // kept afterwards, which holds the soldier upright.
            Quat r = math::slerp(transform().rotation(), look, rotationSpeed * time().deltaTime);
            Vec3 e = math::eulerAngles(r);
            transform().setRotation(math::euler(Vec3(0, e.y, 0)));
        }
        co_await NextFrame{};
    }
    turning = false;
    cancelRotate = false;
}

// ---------------------------------------------------------------------------
// Orders

bool AI::jokeIsPlaying(float t) const { return jokeFx && t <= jokePlaying + jokeFx->length(); }

// Switches between following and staying, for soldiers of faction 1 with followOnUse, at most once
// every half second. The joke count below runs on each call, so quick presses that are too soon to
// switch still count.
void AI::CommandNPC() {
    const float t = now();
    if (factionNum == 1 && followOnUse && t > commandedTime + 0.5f) {
        orderedMove = false;
        // A cancel left over from GoToPosition() would end the turn started below before its first
        // step.
        cancelRotate = false;
        commandedTime = t;
        if (attackFinished && !turning && playerTransform) {
            RotateTowards(playerTransform->position(), 10, 2, false);
        }
        if (followPlayer) {
            if ((stayFx1 || stayFx2) && !jokeIsPlaying(t)) voice(Random::value() > 0.5f ? stayFx1 : stayFx2, vocalVol, 1);
            // The place where it is told to stay becomes its post; otherwise watchMove() would
            // walk it back to the old one.
            startPosition = position();
            followPlayer = false;
        } else {
            if ((followFx1 || followFx2) && !jokeIsPlaying(t))
                voice(Random::value() > 0.5f ? followFx1 : followFx2, vocalVol, 1);
            followPlayer = true;
        }
    }
    if (jokeFx && factionNum == 1 && followOnUse) {
        float since;
        // Counts presses that follow each other within half a second. The first is measured
        // against itself and always counts; a later one is measured against the press before. With
        // jokeActivate at 3 the joke plays on the fourth quick press, and a slow press resets the
        // count.
        if (jokeCount != 0) {
            since = talkedTime;
        } else {
            since = t;
            talkedTime = t;
        }
        if (t < since + 0.5f) {
            talkedTime = t;
            ++jokeCount;
            if (jokeCount > jokeActivate) {
                voice(jokeFx2 && Random::value() <= 0.5f ? jokeFx2 : jokeFx, vocalVol, 1);
                jokePlaying = t;
                jokeCount = 0;
            }
        } else {
            jokeCount = 0;
        }
    }
}

// Gives the order by moving the post; the next watch or patrol think carries it out. With runToPos
// a watching soldier obeys even while following the player. Without it, a patrol keeps to its
// route and a follower keeps following.
void AI::GoToPosition(Vec3 p, bool runToPos) {
    startPosition = p;
    orderedMove = runToPos;
    cancelRotate = true;
}

// ---------------------------------------------------------------------------
// Debug drawing (F3)

void AI::onLateFrame() {
    if (!drawDebugGizmos || !DebugDraw::enabled()) return;
    const Vec3 pos = position();
    const Vec3 up = transform().up();
    const Vec3 eye = pos + up * eyeHeight;
    const Color yellow{1, 0.92f, 0.016f, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    DebugDraw::sphere(pos, 0.2f, yellow);
    DebugDraw::sphere(pos + Vec3(0, eyeHeight, 0), 0.2f, red);
    const bool hit = runtime().system<PhysicsWorld>().linecast(eye, lastVisibleTargetPosition);
    // Green means a clear line to the last known target point and red an obstructed one; the
    // yellow line goes to the live target instead.
    DebugDraw::line(eye, lastVisibleTargetPosition, hit ? red : green);
    DebugDraw::sphere(lastVisibleTargetPosition, 0.2f, hit ? red : green);
    if (target) DebugDraw::line(eye, target->position() + up * targetEyeHeight, yellow);
    const Vec3 fwd = transform().forward();
    DebugDraw::sphere(pos + fwd * 0.6f + up * eyeHeight, 0.2f, green);
    const Vec3 left = math::angleAxis(-90, Vec3(0, 1, 0)) * fwd;
    // The blue spheres mark the agent's width at eye height, with 0.5 used when there is no agent.
    const float r = agent ? agent->radius() : 0.5f;
    DebugDraw::sphere(eye + left * r, 0.2f, blue);
    DebugDraw::sphere(eye - left * r, 0.2f, blue);
}

}  // namespace sortie
