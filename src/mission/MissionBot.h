#pragma once
// The autoplay bot: sits by the player's input component and plays the mission through
// the same actions and axes a player's thumbs feed (move, look, fire, aim, grenade, the
// med-kit button), walking the navmesh toward the enemy and falling back to cover when hurt.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace engine {
class Runtime;
class Input;
class PhysicsWorld;
class NavigationWorld;
}  // namespace engine

namespace kit {
class Look;
class NPCRecord;
class SupplyCrate;
class NPCRegistry;
class PlayerCharacter;
class PlayerWeapons;
class WeaponBehaviour;
}  // namespace kit

namespace sortie {

class MissionShell;

class MissionBot : public engine::Component {
    ENGINE_TYPE(MissionBot)
    static void reflect(engine::TypeBuilder<MissionBot>& t);

    // From then on every gameplay scene that loads gets a bot on its player.
    static void enableAutoplay(engine::Runtime& runtime);
    static bool autoplayEnabled(const engine::Runtime& runtime);

    // How human the bot is: seconds from seeing a soldier to shooting, turn speed (degrees a second).
    float reactionTime = 0.35f;
    float turnRate = 220;

    int healthPacksUsed = 0;
    int grenadesThrown = 0;
    int shotsFired = 0;
    float hitPoints() const;  // the player's, for the autoplay report
    // What it is doing, for the driver and tests: "advance", "hold", "cover" or "search".
    std::string mode() const;
    bool seesTarget() const { return visible_; }
    std::string targetName() const;
    // Rounds left in the gun in hand (loaded and reserve), and in every gun carried.
    int roundsInHand() const;
    int roundsCarried() const;
    bool ranDry = false;  // every gun carried was empty at some moment (the balance table's)

    void onFirstFrame() override;
    void onFrame() override;
    void onDisabled() override;

private:
    enum class Mode { Advance, Hold, Cover, Search };
    // What one frame of play works from: sensed first, then filled in by the outputs in turn.
    struct Frame {
        double now = 0;          // game seconds
        engine::Vec3 eye{0}, feet{0}, forward{0};
        kit::NPCRecord* target = nullptr;
        bool hasTarget = false;  // a target, still alive
        engine::Vec3 aimPoint{0};
        float dist = 0;          // metres from the eye to the aim point (far when no target)
        bool inReach = false;    // near enough, or under fire, or holding ground
        bool fighting = false;   // in sight long enough to have reacted
        engine::Vec3 move{0}, fwdFlat{0}, right{0};
        float yawErr = 0, pitchErr = 0;  // degrees off the aim
    };
    void senseTarget(Frame& f, const kit::PlayerCharacter& pc);
    void takeHealthPack(const Frame& f, const kit::PlayerCharacter& pc);
    engine::Vec3 steer(const Frame& f);
    void walk(Frame& f, engine::Input& in);
    void unstick(const Frame& f, engine::Input& in);
    void turn(Frame& f, engine::Input& in, const kit::Look& look);
    void shoot(const Frame& f, engine::Input& in);
    void crouch(const Frame& f, engine::Input& in, kit::PlayerCharacter& pc);
    void throwGrenade(const Frame& f, engine::Input& in);

    // The thinking, a few times a second: sense, decide, act.
    struct Pick {
        kit::NPCRecord* npc = nullptr;
        bool visible = false;
    };
    void think(double now, engine::Vec3 eye, engine::Vec3 feet);
    void trackGrenade(double now);
    void forgetThreats(double now);
    Pick pickTarget(double now, engine::Vec3 eye, engine::PhysicsWorld& physics);
    float targetScore(const kit::NPCRecord& npc, engine::Vec3 chest, engine::Vec3 eye, float d, bool seen, double now) const;
    int crowdAround(const kit::NPCRecord& best) const;
    void retarget(Pick pick, double now);
    Mode chooseMode(double now, float bestDist) const;
    void replan(Mode& wanted, double now, engine::Vec3 feet, float bestDist, engine::PhysicsWorld& physics,
                engine::NavigationWorld& nav);
    engine::Vec3 advanceGoal(kit::NPCRecord& best, double now, engine::Vec3 feet, engine::PhysicsWorld& physics,
                             engine::NavigationWorld& nav);
    engine::Vec3 vantagePoint(const kit::NPCRecord& best, engine::Vec3 feet, engine::PhysicsWorld& physics,
                              engine::NavigationWorld& nav);
    bool fetchAmmo(Mode& wanted, engine::Vec3& goal, double now, engine::Vec3 feet, float bestDist);
    void sidestep(double now);
    engine::Vec3 coverPoint(engine::Vec3 feet, engine::PhysicsWorld& physics, engine::NavigationWorld& nav);
    engine::Vec3 throwLanding(engine::Vec3 eye, engine::Vec3 forward, const kit::WeaponBehaviour& grenade);
    engine::Vec3 searchPoint(engine::Vec3 feet, engine::NavigationWorld& nav);
    void release();
    // Low on rounds: the nearest magazine on the ground or crate with uses left, within
    // `reach` metres (any distance when every gun is dry). False when there is none.
    bool ammoGoal(engine::Vec3 feet, float reach, engine::Vec3& goal);

    static constexpr double kThinkInterval = 0.2;
    static constexpr float kChestHeight = 1.25f;
    static constexpr float kPackAt = 45;       // hit points at which a med kit goes in
    static constexpr float kCoverAt = 65;      // and below which the bot falls back
    static constexpr float kCoverUntil = 95;   // until regeneration brings them back here
    static constexpr float kEngageRange = 26;  // holds ground and shoots inside this
    static constexpr float kMarksmanReach = 70;  // a marksman farther off is no duel for a rifle
    static constexpr double kGiveUpAfter = 30;  // seconds of working round to a soldier never seen
    static constexpr double kShelveFor = 45;    // and then how long he is left alone
    static constexpr float kStandAndFight = 12;  // a soldier this near is fought even when hurt
    static constexpr float kAimBeyond = 12;    // aims down the sights past this
    static constexpr float kStillBeyond = 20;  // stands still to shoot past this (less spread)
    static constexpr float kFirstAimSlopDeg = 2.0f;  // degrees off a fresh target at first
    static constexpr float kSettleTime = 0.45f;      // seconds for that to shrink to a third
    static constexpr float kWobbleDeg = 0.45f;       // degrees the crosshair drifts while held on
    static constexpr double kThreatMemory = 5.0;     // seconds a soldier out of sight stays in mind
    // Aim, trigger and stick.
    static constexpr engine::Vec3 kWobbleRate{1.7f, 2.3f, 1.1f};  // radians a second of the drift, per axis
    static constexpr float kWobbleUp = 0.6f;          // the drift is flatter up and down than across
    static constexpr engine::Vec3 kWobblePhase{0.0f, 1.0f, 2.0f};  // radians: the axes drift out of step
    static constexpr float kLevelGain = 0.5f;         // of the view's tilt levelled each frame while walking
    static constexpr double kUnderFireFor = 2.0;      // seconds a hit counts as being under fire
    static constexpr float kReachOverEngage = 1.3f;   // shoots out to this much past the engage range
    static constexpr double kPackEvery = 2.0;         // seconds between med kits
    static constexpr float kWaypointReached = 0.6f;   // metres from a path corner that count as there
    static constexpr float kGrenadeMargin = 2.5f;     // metres kept past our own grenade's reach
    static constexpr float kSprintStick = 0.7f;       // the forward stick past which it sprints
    static constexpr float kWalking = 0.3f;           // a move at least this long means walking
    static constexpr float kProgressStep = 0.75f;     // metres that count as getting somewhere
    static constexpr double kStuckAfter = 1.5;        // seconds without that before a hop and a sidestep
    static constexpr double kSidestepFor = 0.8;       // seconds of the sidestep
    static constexpr double kJumpHeld = 0.1;          // seconds the jump is held
    static constexpr float kLookAlongMove = 0.1f;     // a move this long is looked along (and is not still)
    static constexpr float kTurnGain = 0.5f;          // of the error turned each frame, up to turnRate
    static constexpr float kLeastAimError = 0.12f;    // degrees the trigger always allows
    static constexpr float kHalfTargetWidth = 0.22f;  // metres either side of a soldier's middle
    static constexpr float kHalfBodyWidth = 0.3f;     // metres a burst's cone may spread either side
    static constexpr float kPitchSlack = 1.5f;        // up and down allows this much more than across
    static constexpr float kSlowestFireRate = 0.5f;   // shots a second a semi-automatic is paced at, at least
    static constexpr double kPressGap = 0.05;         // seconds between a release and the next press
    static constexpr double kSwitchEvery = 1.5;       // seconds between weapon switches
    static constexpr double kCrouchEvery = 0.5;       // seconds between crouching and standing
    static constexpr float kThrowNearest = 7;         // metres: grenades only past this
    static constexpr float kThrowFarthest = 24;       // and short of this
    static constexpr int kThrowAtGroup = 2;           // soldiers together worth a grenade
    static constexpr float kThrowAimError = 4;        // degrees off the target a throw allows
    static constexpr float kThrowClearOfUs = 9.0f;    // metres from our feet a landing must be
    static constexpr float kThrowOnTarget = 4.0f;     // metres from the target it must land within
    static constexpr double kThrowEvery = 7.0;        // seconds between grenades
    static constexpr double kGrenadeWatch = 5.0;      // seconds our grenade is watched for
    // Choosing whom to fight.
    static constexpr float kFar = 1e9f;               // metres: the distance to nobody
    static constexpr float kNoScore = 1e30f;          // worse than any soldier's score
    static constexpr int kAllyFaction = 1;            // the player's side
    static constexpr float kSightRange = 150;         // metres a soldier can be seen at
    static constexpr float kSeenWeight = 0.5f;        // a soldier in sight counts as this much nearer
    static constexpr float kFromHitSide = 0.9f;       // cosine: a soldier this close to where the hit came from
    static constexpr float kShooterWeight = 0.3f;     // is likely the shooter, and comes first
    static constexpr float kKeepSeenWeight = 0.8f;    // the one we fight stays first, in sight
    static constexpr float kKeepHiddenWeight = 0.5f;  // and out of it
    static constexpr float kMarksmanWeight = 0.25f;   // a marksman in sight and within reach
    static constexpr float kCrowdRadius = 6;          // metres round the target that make a group
    static constexpr float kFullTurn = 6.2831853f;    // radians
    static constexpr float kLeastSlop = 0.5f;         // of the first aim's slop, at least
    static constexpr float kSlopUp = 0.6f;            // the slop is flatter up and down than across
    // Choosing the mode.
    static constexpr float kFullHealth = 100;
    static constexpr double kStandAfterHit = 3.0;     // seconds a hit keeps us standing our ground
    static constexpr int kOutnumberedBy = 3;          // soldiers in sight that make a walk in the open foolish
    static constexpr float kOutnumberedReach = 1.5f;  // out to this much past the engage range
    // Choosing the way.
    static constexpr double kRepathEvery = 1.0;       // seconds between new paths
    static constexpr float kGoalReached = 0.5f;       // metres from the goal that need no path
    static constexpr double kStuckOnTheWayRound = 4.0;  // seconds without progress that give up a way round
    static constexpr float kVantageReached = 1.5f;    // metres from the vantage that count as there
    static constexpr double kVantageTime = 4.0;       // seconds a new way round is given
    static constexpr int kVantageTries = 32;          // spots tried for a vantage
    static constexpr int kNearVantageTries = 12;      // of them near the soldier, the rest farther out
    static constexpr float kVantageNearest = 6.0f;    // metres from the soldier
    static constexpr float kVantageNear = 30.0f;
    static constexpr float kVantageFarthest = 60.0f;
    static constexpr float kVantageSnap = 3.0f;       // metres a spot may be off the mesh
    static constexpr float kEyeHeight = 1.6f;         // metres: our eyes above our feet
    static constexpr float kBlindCost = 1000.0f;      // metres a spot that does not see him is worth less
    static constexpr int kLowOnMagazines = 2;         // rounds under this many magazines are low
    static constexpr float kAnyDistance = 1e6f;       // metres walked for rounds when dry
    static constexpr double kAmmoRepath = 0.5;        // seconds before the way to rounds is looked at again
    static constexpr float kSidestepChance = 0.35f;   // of a new plan while holding
    static constexpr float kLeastSide = 0.1f;         // a sidestep shorter than this keeps the last
    static constexpr float kSidestepSpeed = 0.6f;     // of the stick
    static constexpr double kSidestepTime = 0.5;      // seconds
    // Falling back, sweeping, throwing.
    static constexpr int kCoverDirections = 16;       // round us, this many degrees apart:
    static constexpr float kCoverStepDeg = 22.5f;
    static constexpr float kCoverRings[] = {3.0f, 6.0f, 10.0f, 15.0f};  // metres out
    static constexpr float kCoverSnap = 1.5f;         // metres a spot may be off the mesh
    static constexpr float kSeenCost = 30.0f;         // metres a spot is worth less for each soldier who sees it
    static constexpr float kForwardCost = 1.5f;       // and for each metre it takes us toward them
    static constexpr float kHeadHeight = 1.5f;        // metres: what a soldier must not see, above our feet
    static constexpr int kSearchTries = 8;            // spots tried for a sweep
    static constexpr float kSearchStep = 25.0f;       // metres either way a sweep goes
    static constexpr float kSearchSnap = 4.0f;        // metres a spot may be off the mesh
    static constexpr float kThrowFromEye = 0.5f;      // metres in front of the eyes a throw leaves
    static constexpr int kThrowSteps = 60;            // steps of the arc judged
    static constexpr float kThrowStep = 0.05f;        // seconds a step

    engine::Ref<MissionShell> shell_;  // the mission's manager, or the match's
    bool playing() const;
    void useHealthPack();
    engine::Ref<kit::PlayerCharacter> player_;
    engine::Ref<kit::PlayerWeapons> weapons_;
    engine::Ref<kit::Look> look_;
    engine::Ref<kit::NPCRegistry> registry_;
    engine::Ref<kit::NPCRecord> target_;
    engine::Input* input_ = nullptr;  // a system of the runtime: lives as long as it does

    Mode mode_ = Mode::Advance;
    bool visible_ = false, repath_ = true, firedLastFrame_ = false;
    int crowd_ = 0;
    std::vector<engine::Vec3> path_;
    struct Threat {
        engine::Ref<kit::NPCRecord> npc;
        engine::Vec3 eye{0};
        double seen = 0;
    };
    std::vector<Threat> threats_;  // hostile soldiers seen lately, where their eyes were
    int inSight_ = 0;              // how many are in sight right now
    engine::Vec3 coverGoal_{0};
    engine::Vec3 vantage_{0};  // a spot that sees the hidden soldier we work round to
    engine::Ref<kit::NPCRecord> vantageFor_;
    bool hasVantage_ = false;
    engine::Ref<kit::NPCRecord> shelved_;  // a soldier we could not get a sight of, left for later
    double shelvedUntil_ = 0, unseenSince_ = 0;
    bool hasCover_ = false;
    void remember(kit::NPCRecord& npc, double now);
    static bool isMarksman(const kit::NPCRecord& npc);
    static bool hostileAndUp(const kit::NPCRecord& npc);
    int seenBy(engine::Vec3 spot, engine::PhysicsWorld& physics) const;
    size_t pathIndex_ = 0;
    engine::Vec3 strafe_{0}, lastProgressPos_{0};
    double nextThink_ = 0, nextPath_ = 0, seenSince_ = 0, nextShot_ = 0, nextPack_ = 0, nextGrenade_ = 0;
    double nextCrouch_ = 0;
    double grenadeWatchUntil_ = 0;  // our grenade may be live until then
    engine::Vec3 grenadeAt_{0};
    engine::Vec3 aimSlop_{0};
    float grenadeReach_ = 7;
    double nextSwitch_ = 0, strafeUntil_ = 0, lastProgressTime_ = 0;
    std::vector<kit::SupplyCrate*> crates_;  // the level's, found on the first thought
    std::vector<engine::Ref<kit::SupplyCrate>> crateRefs_;
    bool cratesFound_ = false;
    static constexpr float kAmmoDetour = 30;  // metres the bot walks for rounds while it has some
};

}  // namespace sortie
