#include "mission/MissionBot.h"

#include <algorithm>
#include <cmath>

#include "core/GlobalValue.h"
#include "mission/AutoplaySystem.h"
#include "mission/MissionShell.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/AmmoDrops.h"
#include "platform/kit/Body.h"
#include "platform/kit/Grenade.h"
#include "platform/kit/Layers.h"
#include "platform/kit/Look.h"
#include "platform/kit/NPCAttack.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/SupplyCrate.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"

namespace sortie {

using engine::Vec3;

void MissionBot::reflect(engine::TypeBuilder<MissionBot>& t) {
    t.ENGINE_FIELD(MissionBot, healthPacksUsed)
        .ENGINE_FIELD(MissionBot, grenadesThrown)
        .ENGINE_FIELD(MissionBot, shotsFired)
        .ENGINE_FIELD(MissionBot, ranDry)
        .ENGINE_FIELD(MissionBot, reactionTime)
        .ENGINE_FIELD(MissionBot, turnRate)
        .method("hitPoints", &MissionBot::hitPoints)
        .method("mode", &MissionBot::mode)
        .method("seesTarget", &MissionBot::seesTarget)
        .method("targetName", &MissionBot::targetName)
        // After the player's own components have read this frame's input.
        .executionOrder(50);
}

void MissionBot::enableAutoplay(engine::Runtime& runtime) { runtime.system<AutoplaySystem>(); }

bool MissionBot::autoplayEnabled(const engine::Runtime& runtime) { return runtime.findSystem<AutoplaySystem>() != nullptr; }

namespace {

float flatAngle(Vec3 from, Vec3 to) {
    from.y = to.y = 0;
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-5f || lt < 1e-5f) return 0;
    from /= lf;
    to /= lt;
    float s = glm::cross(from, to).y, c = glm::dot(from, to);
    return glm::degrees(std::atan2(s, c));  // + turns right
}

Vec3 fwdFlatOf(Vec3 f) {
    f.y = 0;
    return glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0, 0, 1);
}

float pitchOf(Vec3 d) { return glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))); }

}  // namespace

std::string MissionBot::mode() const {
    switch (mode_) {
        case Mode::Advance: return "advance";
        case Mode::Hold: return "hold";
        case Mode::Cover: return "cover";
        case Mode::Search: return "search";
    }
    return "";
}

std::string MissionBot::targetName() const {
    auto* t = target_.get();
    return t ? t->gameObject().name() : std::string();
}

float MissionBot::hitPoints() const {
    auto* p = kit::PlayerCharacter::Instance.get();
    return p ? p->hitPoints : 0.0f;
}

void MissionBot::onFirstFrame() {
    if (auto* shell = MissionShell::live()) shell_ = shell;
    input_ = &runtime().system<engine::Input>();
    if (auto* p = kit::PlayerCharacter::Instance.get()) player_ = p;
    if (player_ && player_->weaponObj) weapons_ = player_->weaponObj->getComponentInChildren<kit::PlayerWeapons>(true);
    if (!weapons_) weapons_ = runtime().findObjectOfType<kit::PlayerWeapons>(true);
    look_ = runtime().findObjectOfType<kit::Look>(true);
    if (auto* npcs = runtime().find(kit::NPCRegistry::kObjectName)) registry_ = npcs->getComponent<kit::NPCRegistry>();
    lastProgressTime_ = time().time;
    if (player_) lastProgressPos_ = player_->transform().position();
    path_.reserve(64);
    threats_.reserve(64);  // every soldier of the biggest level in sight at once
    crates_.reserve(8);
    crateRefs_.reserve(8);
}

void MissionBot::onDisabled() { release(); }

// The bot plays until the outcome is decided (in the match: once the teams are out, too).
bool MissionBot::playing() const {
    const MissionShell* shell = shell_.get();
    return shell && shell->inPlay();
}

void MissionBot::useHealthPack() {
    if (MissionShell* shell = shell_.get()) shell->HealthIncrease();
}

void MissionBot::release() {
    if (!input_) return;
    engine::Input* in = input_;
    for (const char* a : {"fire", "aim", "grenade", "reload", "sprint", "jump", "crouch", "nextWeapon"}) in->setAction(a, false);
    for (const char* a : {"moveX", "moveY", "lookX", "lookY"}) in->setAxis(a, 0);
}

// Sense: the target as this frame sees it, and where the crosshair should be on him.
void MissionBot::senseTarget(Frame& f, const kit::PlayerCharacter& pc) {
    f.target = target_.get();
    f.hasTarget = f.target && f.target->DamageComponent && !f.target->DamageComponent->dead();
    // A thumb on glass: the first aim at a soldier lands off him and settles in, and the
    // crosshair never sits dead still.
    aimSlop_ *= std::exp(-float(time().deltaTime) / kSettleTime);
    const float t = float(f.now);
    f.aimPoint = f.eye + f.forward;
    if (f.hasTarget) {
        const Vec3 chest = f.target->position() + Vec3(0, kChestHeight, 0);
        // Both are angles: a far soldier is harder to keep under the crosshair than a near one.
        const float reach = glm::length(chest - f.eye) * glm::radians(1.0f);
        const Vec3 wobble = kWobbleDeg * Vec3(std::sin(t * kWobbleRate.x), kWobbleUp * std::sin(t * kWobbleRate.y + kWobblePhase.y),
                                              std::sin(t * kWobbleRate.z + kWobblePhase.z));
        f.aimPoint = chest + (aimSlop_ + wobble) * reach;
    }
    f.dist = f.hasTarget ? glm::length(f.aimPoint - f.eye) : kFar;
    const bool underFire = f.now - pc.lastHitTime < kUnderFireFor;
    f.inReach = f.hasTarget && (f.dist < kEngageRange * kReachOverEngage || underFire || mode_ == Mode::Hold);
    f.fighting = f.hasTarget && visible_ && f.now >= seenSince_ + reactionTime;
}

// Health: a pack when low (cover while hit points come back is the thinking's).
void MissionBot::takeHealthPack(const Frame& f, const kit::PlayerCharacter& pc) {
    if (pc.hitPoints < kPackAt && f.now >= nextPack_ && GlobalValue::TotalHealth() > 0) {
        nextPack_ = f.now + kPackEvery;
        const int before = GlobalValue::TotalHealth();
        useHealthPack();
        if (GlobalValue::TotalHealth() < before) ++healthPacksUsed;
    }
}

// The way to go this frame: along the path to the chosen point, less what the fight and
// our own grenade ask.
Vec3 MissionBot::steer(const Frame& f) {
    Vec3 move(0);
    if (!path_.empty()) {
        while (pathIndex_ < path_.size()) {
            Vec3 d = path_[pathIndex_] - f.feet;
            d.y = 0;
            if (glm::length(d) > kWaypointReached) break;
            ++pathIndex_;
        }
        if (pathIndex_ < path_.size()) {
            Vec3 d = path_[pathIndex_] - f.feet;
            d.y = 0;
            if (glm::length(d) > 1e-3f) move = glm::normalize(d);
        }
    }
    if (strafeUntil_ > f.now) move += strafe_;
    // Far shots want a still gun; close ones are taken on the move.
    if (f.hasTarget && visible_ && f.inReach && f.now >= seenSince_ + reactionTime && mode_ != Mode::Cover &&
        f.dist > kStillBeyond)
        move = Vec3(0);
    // Our own grenade is live: keep out of its reach until it has gone off.
    if (f.now < grenadeWatchUntil_) {
        Vec3 away = f.feet - grenadeAt_;
        away.y = 0;
        if (glm::length(away) < grenadeReach_ + kGrenadeMargin)
            move = glm::length(away) > 1e-3f ? glm::normalize(away) : -fwdFlatOf(f.forward);
    }
    return move;
}

// Act: the sticks and sprint for the way chosen.
void MissionBot::walk(Frame& f, engine::Input& in) {
    f.move = steer(f);
    f.fwdFlat = Vec3(f.forward.x, 0, f.forward.z);
    if (glm::length(f.fwdFlat) > 1e-4f) f.fwdFlat = glm::normalize(f.fwdFlat);
    f.right = Vec3(f.fwdFlat.z, 0, -f.fwdFlat.x);
    float mx = std::clamp(glm::dot(f.move, f.right), -1.0f, 1.0f), my = std::clamp(glm::dot(f.move, f.fwdFlat), -1.0f, 1.0f);
    in.setAxis("moveX", mx);
    in.setAxis("moveY", my);
    in.setAction("sprint", mode_ == Mode::Advance && !visible_ && my > kSprintStick);
}

// Stuck: a hop and a sidestep.
void MissionBot::unstick(const Frame& f, engine::Input& in) {
    if (glm::length(f.move) > kWalking) {
        if (glm::length(f.feet - lastProgressPos_) > kProgressStep) {
            lastProgressPos_ = f.feet;
            lastProgressTime_ = f.now;
        } else if (f.now - lastProgressTime_ > kStuckAfter) {
            in.setAction("jump", true);
            strafe_ = f.right * (engine::Random::value() < 0.5f ? -1.0f : 1.0f);
            strafeUntil_ = f.now + kSidestepFor;
            lastProgressTime_ = f.now;
            repath_ = true;
        }
    }
    if (f.now - lastProgressTime_ > kJumpHeld) in.setAction("jump", false);
}

// Aim: turn toward the target at a human rate (level with the way while walking).
void MissionBot::turn(Frame& f, engine::Input& in, const kit::Look& look) {
    Vec3 lookAt = f.fighting || (f.hasTarget && visible_) ? f.aimPoint
                                                          : f.eye + (glm::length(f.move) > kLookAlongMove ? f.move : f.fwdFlat);
    Vec3 toAim = lookAt - f.eye;
    f.yawErr = flatAngle(f.forward, toAim);
    f.pitchErr = pitchOf(toAim) - pitchOf(f.forward);
    if (!f.hasTarget || !visible_) f.pitchErr = -pitchOf(f.forward) * kLevelGain;  // level the view while walking
    const float maxTurn = turnRate * time().deltaTime;
    float turnYaw = std::clamp(f.yawErr * kTurnGain, -maxTurn, maxTurn);
    float turnPitch = std::clamp(f.pitchErr * kTurnGain, -maxTurn, maxTurn);
    float perUnit = look.mouseDegrees * std::max(look.lookScale(), 1e-3f);
    in.setAxis("lookX", turnYaw / perUnit);
    in.setAxis("lookY", turnPitch / perUnit);
}

// The trigger, the reload and the weapon switch; down the sights for far shots.
void MissionBot::shoot(const Frame& f, engine::Input& in) {
    kit::WeaponBehaviour* gun = weapons_ ? weapons_->CurrentWeaponBehaviour.get() : nullptr;
    const float dist = f.dist;
    bool fire = false;
    if (f.fighting && gun && gun->kind == kit::WeaponKind::Gun) {
        // The error the target's width allows at its distance.
        const float allowed = std::max(kLeastAimError, glm::degrees(std::atan2(kHalfTargetWidth, dist)));
        // Bursts: the trigger waits while the cone is wider than the soldier at that distance.
        const float cone = std::max(2.0f * glm::degrees(std::atan2(kHalfBodyWidth, dist)), gun->aimSpread * 2.0f);
        const bool steady = gun->currentSpread <= cone;
        if (std::abs(f.yawErr) < allowed && std::abs(f.pitchErr) < allowed * kPitchSlack && dist < gun->range && steady &&
            f.inReach) {
            fire = gun->semiAuto ? (f.now >= nextShot_) : true;
            if (gun->semiAuto && fire) nextShot_ = f.now + 1.0 / std::max(kSlowestFireRate, gun->fireRate) + kPressGap;
        }
        if (gun->bulletsLeft <= 0) {
            fire = false;
            if (gun->ammo > 0 && !gun->reloading) in.setAction("reload", true);
            else if (gun->ammo <= 0) in.setAction("nextWeapon", f.now >= nextSwitch_);
        }
    }
    if (gun && gun->bulletsLeft > 0) in.setAction("reload", false);
    if (f.now >= nextSwitch_ && in.action("nextWeapon")) nextSwitch_ = f.now + kSwitchEvery;
    else in.setAction("nextWeapon", false);
    if (fire && gun && gun->semiAuto && firedLastFrame_) fire = false;  // a press needs a release
    in.setAction("fire", fire);
    if (fire) ++shotsFired;
    firedLastFrame_ = fire;
    in.setAction("aim", f.fighting && f.inReach && dist > kAimBeyond);
}

// Low while trading shots from a spot; up to move.
void MissionBot::crouch(const Frame& f, engine::Input& in, kit::PlayerCharacter& pc) {
    kit::Walker* walker = pc.walker.get();
    const bool wantLow = f.fighting && f.inReach && glm::length(f.move) < kLookAlongMove && mode_ == Mode::Hold;
    in.setAction("crouch", walker && walker->crouched != wantLow && f.now >= nextCrouch_);
    if (walker && walker->crouched != wantLow && f.now >= nextCrouch_) nextCrouch_ = f.now + kCrouchEvery;
}

// Grenades: at a group, or at a soldier dug in behind cover we cannot reach quickly.
void MissionBot::throwGrenade(const Frame& f, engine::Input& in) {
    bool throwNow = false;
    if (f.hasTarget && visible_ && f.now >= nextGrenade_ && f.dist > kThrowNearest && f.dist < kThrowFarthest &&
        crowd_ >= kThrowAtGroup && std::abs(f.yawErr) < kThrowAimError) {
        kit::WeaponBehaviour* g = weapons_ ? weapons_->grenadeWeapon() : nullptr;
        // Judge the arc first: a throw that comes down near our own feet (a wall or a ledge
        // in the way) or well short of the soldiers is no throw.
        const Vec3 landing = g ? throwLanding(f.eye, f.forward, *g) : f.eye;
        Vec3 fromUs = landing - f.feet, atTarget = landing - f.target->position();
        fromUs.y = atTarget.y = 0;
        if (g && g->ammo >= 1 && glm::length(fromUs) > kThrowClearOfUs && glm::length(atTarget) < kThrowOnTarget) {
            throwNow = true;
            nextGrenade_ = f.now + kThrowEvery;
            grenadeAt_ = landing;
            grenadeWatchUntil_ = f.now + kGrenadeWatch;
            ++grenadesThrown;
        }
    }
    in.setAction("grenade", throwNow);
}

// Sense, think a few times a second, then act on every output.
void MissionBot::onFrame() {
    engine::Input* in = input_;
    kit::PlayerCharacter* pc = player_.get();
    kit::Look* look = look_.get();
    if (!in || !pc || !look || !shell_) return;
    if (!playing() || runtime().time().timeScale <= 0) {
        release();
        return;
    }
    Frame f;
    f.now = time().time;
    // Shots leave from the main camera: aim with its eyes, not the pivot's.
    engine::Camera* cam = engine::Camera::main();
    const engine::Transform& view = cam ? cam->transform() : look->transform();
    f.eye = view.position();
    f.feet = pc->transform().position();
    f.forward = view.forward();

    // Decisions a few times a second; steering and aim every frame.
    if (f.now >= nextThink_) {
        nextThink_ = f.now + kThinkInterval;
        think(f.now, f.eye, f.feet);
    }
    senseTarget(f, *pc);
    takeHealthPack(f, *pc);
    walk(f, *in);
    unstick(f, *in);
    turn(f, *in, *look);
    shoot(f, *in);
    crouch(f, *in, *pc);
    throwGrenade(f, *in);
}

// Sense, decide, act: who to fight and what is known of him, the mode that suits, and
// the way there. Every random draw comes in this order.
void MissionBot::think(double now, Vec3 eye, Vec3 feet) {
    if (roundsCarried() == 0) ranDry = true;
    trackGrenade(now);
    auto& physics = runtime().system<engine::PhysicsWorld>();
    forgetThreats(now);
    retarget(pickTarget(now, eye, physics), now);
    kit::NPCRecord* best = target_.get();
    const float bestDist = best ? glm::length(best->position() - feet) : kFar;
    Mode wanted = chooseMode(now, bestDist);
    auto& nav = runtime().system<engine::NavigationWorld>();
    // On the way to cover that still hides us: keep going there rather than dither.
    const bool keepCover = wanted == Mode::Cover && mode_ == Mode::Cover && !repath_ && hasCover_ &&
                           seenBy(coverGoal_, physics) == 0;
    if (!keepCover && (wanted != mode_ || repath_ || now >= nextPath_)) replan(wanted, now, feet, bestDist, physics, nav);
    if (wanted != Mode::Cover) hasCover_ = false;
    mode_ = wanted;
}

// Sense: where our grenade really is (it bounces and rolls), as the thrower sees it.
void MissionBot::trackGrenade(double now) {
    if (now >= grenadeWatchUntil_) return;
    kit::Grenade* g = runtime().findObjectOfType<kit::Grenade>();
    if (g && !g->exploded) {
        grenadeAt_ = g->transform().position();
        grenadeReach_ = g->radius;
    } else if (g && g->exploded) {
        grenadeWatchUntil_ = 0;
    }
}

// Who shot at us or showed himself lately stays in mind a few seconds, as a player
// remembers where the fire came from; the dead and the long-unseen are forgotten.
void MissionBot::forgetThreats(double now) {
    crowd_ = 0;
    threats_.erase(std::remove_if(threats_.begin(), threats_.end(),
                                  [&](const Threat& t) {
                                      kit::NPCRecord* n = t.npc.get();
                                      return !n || now - t.seen > kThreatMemory ||
                                             (n->DamageComponent && n->DamageComponent->dead());
                                  }),
                   threats_.end());
    inSight_ = 0;
}

// A hostile soldier still in the fight.
bool MissionBot::hostileAndUp(const kit::NPCRecord& npc) {
    if (!npc.gameObject().activeInHierarchy() || npc.factionNum == kAllyFaction) return false;
    return !(npc.DamageComponent && npc.DamageComponent->dead());
}

// Sense: the soldier to fight (the nearest, with those in sight, shooting at us or
// marksmen first) and whether he is in sight; remembers everyone seen on the way.
MissionBot::Pick MissionBot::pickTarget(double now, Vec3 eye, engine::PhysicsWorld& physics) {
    Pick pick;
    kit::NPCRegistry* reg = registry_.get();
    if (!reg) return pick;
    float bestScore = kNoScore;
    for (auto& ref : reg->Npcs) {
        kit::NPCRecord* npc = ref.get();
        if (!npc || !hostileAndUp(*npc)) continue;
        if (npc == shelved_.get() && now < shelvedUntil_) continue;
        const Vec3 chest = npc->position() + Vec3(0, kChestHeight, 0);
        const float d = glm::length(chest - eye);
        engine::RaycastHit hit;
        bool seen = false;
        if (d < kSightRange && physics.linecast(eye, chest, hit, engine::QueryFilter(kit::layers::kPlayerBulletMask, true)))
            seen = hit.gameObject && &kit::bodyOf(*hit.gameObject) == &npc->gameObject();
        if (seen) remember(*npc, now);
        const float score = targetScore(*npc, chest, eye, d, seen, now);
        if (score < bestScore) {
            bestScore = score;
            pick = {npc, seen};
        }
    }
    if (pick.npc) crowd_ = crowdAround(*pick.npc);
    return pick;
}

// Lower is sooner: the distance, less for whoever we see, shoots at us, we fight already or is a marksman.
float MissionBot::targetScore(const kit::NPCRecord& npc, Vec3 chest, Vec3 eye, float d, bool seen, double now) const {
    float score = d * (seen ? kSeenWeight : 1.0f);
    // Whoever just hit us comes first: the shot came from their side.
    const kit::PlayerCharacter* pc = player_.get();
    if (seen && pc && now - pc->lastHitTime < kUnderFireFor) {
        const Vec3 to = glm::normalize(chest - eye);
        if (glm::dot(to, pc->lastHitDirection) > kFromHitSide) score *= kShooterWeight;
    }
    // Keep on the one we fight, and on the one we are working round to: swapping
    // between two hidden soldiers walks us to and fro for ever.
    if (&npc == target_.get()) score *= seen ? kKeepSeenWeight : kKeepHiddenWeight;
    // Marksmen first: one of their shots costs more than a rifleman's burst.
    if (seen && isMarksman(npc) && d < kMarksmanReach) score *= kMarksmanWeight;
    return score;
}

// Hostile soldiers close round `best` (him too): a group is worth a grenade.
int MissionBot::crowdAround(const kit::NPCRecord& best) const {
    int n = 0;
    for (auto& ref : registry_->Npcs) {
        const kit::NPCRecord* npc = ref.get();
        if (npc && hostileAndUp(*npc) && glm::length(npc->position() - best.position()) < kCrowdRadius) ++n;
    }
    return n;
}

// Sense: a new target, or one just come into sight, is aimed at afresh; one worked round
// to for long and never once in sight (up on a roof, say) is left for later.
void MissionBot::retarget(Pick pick, double now) {
    if (pick.npc != target_.get() || (pick.visible && !visible_)) {
        seenSince_ = now;
        const float a = engine::Random::range(0.0f, kFullTurn);
        aimSlop_ = kFirstAimSlopDeg * engine::Random::range(kLeastSlop, 1.0f) *
                   Vec3(std::cos(a), kSlopUp * std::sin(a), std::sin(a));
    }
    if (pick.npc != target_.get() || pick.visible) unseenSince_ = now;
    else if (pick.npc && now - unseenSince_ > kGiveUpAfter) {
        shelved_ = pick.npc;
        shelvedUntil_ = now + kShelveFor;
        unseenSince_ = now;
    }
    target_ = pick.npc;
    visible_ = pick.visible;
}

// Decide: search with nobody known; otherwise fight close, fall back hurt, hold when in
// range or outgunned in the open, and advance on the rest.
MissionBot::Mode MissionBot::chooseMode(double now, float bestDist) const {
    const kit::NPCRecord* best = target_.get();
    const kit::PlayerCharacter* pc = player_.get();
    const float hp = pc ? pc->hitPoints : kFullHealth;
    if (!best) return Mode::Search;
    // One at arm's length is fought, not run from: a back turned to him is a back shot.
    if (visible_ && bestDist < kStandAndFight) return Mode::Hold;
    if (hp < kCoverAt && (visible_ || now - pc->lastHitTime < kUnderFireFor)) return Mode::Cover;
    if (mode_ == Mode::Cover && hp < kCoverUntil) return Mode::Cover;
    // Trade shots from here: walking at a marksman or a crowd in the open is the end.
    if (visible_ && (bestDist < kEngageRange || now - pc->lastHitTime < kStandAfterHit ||
                     (isMarksman(*best) && bestDist < kMarksmanReach) ||
                     (inSight_ >= kOutnumberedBy && bestDist < kEngageRange * kOutnumberedReach)))
        return Mode::Hold;
    return Mode::Advance;
}

// Act: the goal for the mode (or rounds first when running low), and the path there.
void MissionBot::replan(Mode& wanted, double now, Vec3 feet, float bestDist, engine::PhysicsWorld& physics,
                        engine::NavigationWorld& nav) {
    repath_ = false;
    nextPath_ = now + kRepathEvery;
    kit::NPCRecord* best = target_.get();
    Vec3 goal = feet;
    if (wanted == Mode::Advance && best) goal = advanceGoal(*best, now, feet, physics, nav);
    else if (wanted == Mode::Cover && best) {
        goal = coverPoint(feet, physics, nav);
        coverGoal_ = goal;
        hasCover_ = true;
    } else if (wanted == Mode::Search) goal = searchPoint(feet, nav);
    if (!fetchAmmo(wanted, goal, now, feet, bestDist) && wanted == Mode::Hold) sidestep(now);
    path_.clear();
    pathIndex_ = 0;
    if (wanted != Mode::Hold && glm::length(goal - feet) > kGoalReached)
        if (nav.calculatePath(feet, goal, &path_) == engine::NavPathStatus::Invalid) {
            path_.clear();
            path_.push_back(goal);  // no mesh here: head straight for it
        }
}

// Act: at the soldier, or round to a spot that sees him when he stays out of sight.
Vec3 MissionBot::advanceGoal(kit::NPCRecord& best, double now, Vec3 feet, engine::PhysicsWorld& physics,
                             engine::NavigationWorld& nav) {
    if (visible_ || vantageFor_.get() != &best) hasVantage_ = false;
    Vec3 toVantage = vantage_ - feet;
    toVantage.y = 0;
    const bool stuck = now - lastProgressTime_ > kStuckOnTheWayRound;
    // Still on the way round: keep to it.
    if (!visible_ && hasVantage_ && glm::length(toVantage) > kVantageReached && !stuck) return vantage_;
    if (visible_ || !(pathIndex_ >= path_.size() || stuck || hasVantage_)) return best.position();
    const Vec3 goal = vantagePoint(best, feet, physics, nav);
    vantage_ = goal;
    vantageFor_ = &best;
    lastProgressTime_ = now;
    nextPath_ = now + kVantageTime;  // give the new way a few seconds
    return goal;
}

// Arrived as near as the mesh goes and still nothing in sight (a roof, a window): a spot
// on the mesh from which the soldier can be seen, as near as may be; farther out too, for
// a soldier on a roof or a crest seen only from afar.
Vec3 MissionBot::vantagePoint(const kit::NPCRecord& best, Vec3 feet, engine::PhysicsWorld& physics,
                              engine::NavigationWorld& nav) {
    const Vec3 chest = best.position() + Vec3(0, kChestHeight, 0);
    Vec3 goal = best.position();
    float bestCost = kNoScore;
    for (int tries = 0; tries < kVantageTries; ++tries) {
        const bool far = tries >= kNearVantageTries;
        float a = engine::Random::range(0.0f, kFullTurn),
              r = engine::Random::range(kVantageNearest, far ? kVantageFarthest : kVantageNear);
        // Far spots are looked for at our own level: the ground, not the roof he is on.
        Vec3 around = best.position() + Vec3(std::sin(a) * r, 0, std::cos(a) * r);
        if (far) around.y = feet.y;
        Vec3 onMesh;
        if (!nav.samplePosition(around, kVantageSnap, onMesh)) continue;
        const bool sees = !physics.linecast(onMesh + Vec3(0, kEyeHeight, 0), chest,
                                            engine::QueryFilter(kit::layers::kWorldMask, true));
        const float cost = glm::length(onMesh - feet) + (sees ? 0.0f : kBlindCost);
        if (cost < bestCost) {
            bestCost = cost;
            goal = onMesh;
            hasVantage_ = sees;
        }
    }
    return goal;
}

// Act: running low, and nobody at arm's length: the rounds on the ground or in a crate
// first. Dry, nothing else will do. True when the goal is rounds now.
bool MissionBot::fetchAmmo(Mode& wanted, Vec3& goal, double now, Vec3 feet, float bestDist) {
    const bool dry = roundsCarried() == 0;
    const bool low = weapons_ && weapons_->CurrentWeaponBehaviour &&
                     roundsInHand() < kLowOnMagazines * std::max(weapons_->CurrentWeaponBehaviour->bulletsPerClip, 1);
    if (!(dry || (low && wanted != Mode::Hold && wanted != Mode::Cover)) || (visible_ && bestDist < kStandAndFight && !dry))
        return false;
    Vec3 ammo;
    if (ammoGoal(feet, dry ? kAnyDistance : kAmmoDetour, ammo)) {
        goal = ammo;
        if (wanted == Mode::Hold) wanted = Mode::Advance;  // walk to it, do not stand
        hasVantage_ = false;
        nextPath_ = now + kAmmoRepath;
    }
    return true;
}

// Act: small steps side to side while shooting: a harder target.
void MissionBot::sidestep(double now) {
    if (engine::Random::value() >= kSidestepChance) return;
    Vec3 side(engine::Random::range(-1.0f, 1.0f), 0, engine::Random::range(-1.0f, 1.0f));
    if (glm::length(side) > kLeastSide) strafe_ = glm::normalize(side) * kSidestepSpeed;
    strafeUntil_ = now + kSidestepTime;
}

int MissionBot::roundsInHand() const {
    const kit::WeaponBehaviour* w = weapons_ ? weapons_->CurrentWeaponBehaviour.get() : nullptr;
    return w && w->kind == kit::WeaponKind::Gun ? w->bulletsLeft + w->ammo : 0;
}

int MissionBot::roundsCarried() const {
    int n = 0;
    for (int i = 0; weapons_ && i < weapons_->weaponCount(); ++i)
        if (const kit::WeaponBehaviour* w = weapons_->weaponAt(i); w && w->kind == kit::WeaponKind::Gun && w->haveWeapon)
            n += w->bulletsLeft + w->ammo;
    return n;
}

bool MissionBot::ammoGoal(Vec3 feet, float reach, Vec3& goal) {
    if (!cratesFound_) {
        cratesFound_ = true;
        crateRefs_.clear();
        for (auto& root : runtime().activeScene().roots()) {
            root->getComponentsInChildren<kit::SupplyCrate>(crates_, false);
            for (auto* c : crates_) crateRefs_.emplace_back(c);
        }
    }
    float best = reach;
    bool found = false;
    auto consider = [&](Vec3 at) {
        const float d = glm::length(at - feet);
        if (d < best) best = d, goal = at, found = true;
    };
    if (kit::AmmoDrops* drops = kit::AmmoDrops::Instance.get())
        for (auto& child : drops->gameObject().children())
            if (child->activeSelf()) consider(child->transform().position());
    for (auto& ref : crateRefs_)
        if (kit::SupplyCrate* c = ref.get(); c && c->uses != 0 && c->gameObject().activeInHierarchy())
            consider(c->transform().position());
    return found;
}

void MissionBot::remember(kit::NPCRecord& npc, double now) {
    ++inSight_;
    for (Threat& t : threats_)
        if (t.npc.get() == &npc) {
            t.eye = npc.eyePoint();
            t.seen = now;
            return;
        }
    threats_.push_back({engine::Ref<kit::NPCRecord>(&npc), npc.eyePoint(), now});
}

// A long rifle is plain to see: one heavy round at a time from far off.
bool MissionBot::isMarksman(const kit::NPCRecord& npc) {
    const kit::NPCAttack* a = npc.AttackComponent.get();
    return a && a->burstCount <= 1 && a->range >= 150;
}

int MissionBot::seenBy(Vec3 spot, engine::PhysicsWorld& physics) const {
    int n = 0;
    for (const Threat& t : threats_)
        if (!physics.linecast(t.eye, spot + Vec3(0, kHeadHeight, 0), engine::QueryFilter(kit::layers::kWorldMask, true))) ++n;
    return n;
}

Vec3 MissionBot::throwLanding(Vec3 eye, Vec3 forward, const kit::WeaponBehaviour& grenade) {
    // The throw as the weapons component makes it, stepped until it meets the world.
    auto& physics = runtime().system<engine::PhysicsWorld>();
    const Vec3 gravity = physics.gravity();
    Vec3 p = eye + forward * kThrowFromEye, v = forward * grenade.throwSpeed + Vec3(0, grenade.throwUp, 0);
    const engine::QueryFilter world(kit::layers::kWorldMask, true);
    for (int i = 0; i < kThrowSteps; ++i) {
        const float dt = kThrowStep;
        Vec3 next = p + v * dt + 0.5f * gravity * dt * dt;
        v += gravity * dt;
        engine::RaycastHit hit;
        if (physics.linecast(p, next, hit, world)) return hit.point;
        p = next;
    }
    return p;
}

Vec3 MissionBot::coverPoint(Vec3 feet, engine::PhysicsWorld& physics, engine::NavigationWorld& nav) {
    // The nearest spot on the mesh that none of the soldiers we know of can see our head
    // at, and rather back than forward: cover toward the guns is no way to get well.
    Vec3 centre(0);
    for (const Threat& t : threats_) centre += t.eye;
    const bool known = !threats_.empty();
    if (known) centre /= float(threats_.size());
    Vec3 best = feet;
    float bestScore = kNoScore;
    for (int i = 0; i < kCoverDirections; ++i) {
        float a = float(i) * kCoverStepDeg;
        for (float r : kCoverRings) {
            Vec3 p = feet + Vec3(std::sin(glm::radians(a)) * r, 0, std::cos(glm::radians(a)) * r);
            Vec3 onMesh;
            if (!nav.samplePosition(p, kCoverSnap, onMesh)) continue;
            float score = glm::length(onMesh - feet) + kSeenCost * float(seenBy(onMesh, physics));
            if (known) {
                Vec3 was = feet - centre, will = onMesh - centre;
                was.y = will.y = 0;
                score += kForwardCost * std::max(0.0f, glm::length(was) - glm::length(will));
            }
            if (score < bestScore) {
                bestScore = score;
                best = onMesh;
            }
        }
    }
    return best;
}

Vec3 MissionBot::searchPoint(Vec3 feet, engine::NavigationWorld& nav) {
    // Nobody in sight and nobody known: sweep the level in wide steps.
    for (int tries = 0; tries < kSearchTries; ++tries) {
        Vec3 p = feet + Vec3(engine::Random::range(-kSearchStep, kSearchStep), 0, engine::Random::range(-kSearchStep, kSearchStep));
        Vec3 onMesh;
        if (nav.samplePosition(p, kSearchSnap, onMesh)) return onMesh;
    }
    return feet;
}

}  // namespace sortie
