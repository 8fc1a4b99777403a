#pragma once
// One weapon of the player: hitscan fire with spread and recoil against its bullet mask,
// magazine and reserve, reload, aim zoom, readying after a switch, melee swing, or (for the
// grenade slot) thrown grenades. Its view model sits under its object on the weapon-view layer.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/PhysicsTypes.h"
#include "platform/engine/render/Light.h"

namespace kit {

class PlayerWeapons;
class PlayerInput;
class PlayerCharacter;
class Walker;
class Look;

enum class WeaponKind { Gun = 0, Melee = 1, Grenade = 2 };

class WeaponBehaviour : public engine::Component {
    ENGINE_TYPE(WeaponBehaviour)
    static void reflect(engine::TypeBuilder<WeaponBehaviour>& t);

    std::string weaponName;
    WeaponKind kind = WeaponKind::Gun;
    bool haveWeapon = false;  // carried: the player may switch to it

    // Ammunition.
    int bulletsPerClip = 30;
    int bulletsLeft = 30;   // loaded rounds
    int ammo = 120;         // reserve (for the grenade slot: grenades carried)
    int maxAmmo = 240;
    bool infiniteAmmo = false;

    // Fire.
    float damage = 34;
    float fireRate = 8.5f;    // shots a second
    bool semiAuto = false;    // one shot per press
    int projectileCount = 1;  // pellets per shot
    float range = 120;
    float effectiveRange = 0; // automatic fire's reach: where the spread still lands on a body (0: range)
    int bulletMask = 0;       // 0: the player's bullet mask
    float hipSpread = 2.2f;   // degrees of cone at the hip
    float aimSpread = 0.35f;
    float moveSpread = 2.5f;  // added at full walking speed
    float spreadPerShot = 0.45f;
    float maxSpread = 6;
    float spreadRecovery = 9;  // degrees a second
    float recoilPitch = 0.9f;  // degrees a shot
    float recoilYaw = 0.35f;   // random either side
    float headshotMultiplier = 1;  // body parts scale damage themselves
    bool silentShots = false;
    float force = 2;          // push on struck bodies

    // Aim.
    float zoomFov = 45;       // field of view in the sights
    bool fpZoomForTp = false; // aiming with it forces first person (scopes)
    bool scoped = false;      // in the sights the view is the scope's: the model steps aside
    engine::Vec3 hipPosition{0.16f, -0.17f, 0.34f};   // view model position at the hip
    engine::Vec3 aimPosition{0.0f, -0.095f, 0.24f};   // in the sights
    engine::Vec3 sprintPosition{0.1f, -0.24f, 0.26f};

    // Handling.
    float reloadTime = 2.4f;
    bool boltAction = false;       // the bolt is worked by hand after every shot
    float magazineDrop = 0.22f;    // how far the magazine comes out on a reload (model metres)
    float readyTime = 0.45f;       // from switching to it until it fires
    float meleeSwingDelay = 0;     // > 0 while a swing is under way (seconds left)
    float meleeDamage = 50;
    float meleeRange = 1.8f;
    float meleeSwingTime = 0.45f;
    float meleeHitDelay = 0.15f;

    // Grenade slot.
    engine::TemplateRef grenadeTemplate;
    float throwSpeed = 17;
    float throwUp = 4;
    float throwTime = 0.8f;        // the off-hand throw animation
    float throwReleaseDelay = 0.3f;

    // State the camera, NPCs and HUD read.
    float shootStartTime = -10;    // when it last began to fire
    float lastShotTime = -10;
    float releaseTimer = -10;      // when the trigger was last let go after firing
    bool reloading = false;
    float reloadStartTime = -10;
    float readyAt = 0;             // game time it may fire again (switch, reload)
    float currentSpread = 0;       // degrees, the crosshair reads it
    int shotsFired = 0;
    int hitsLanded = 0;
    float lastHitTime = -10;       // a shot struck something that takes damage (hit marker)
    bool lastHitKilled = false;

    // View and sound.
    engine::Ref<engine::GameObject> viewModel;
    engine::Ref<engine::GameObject> muzzleFlash;
    engine::AudioClipRef fireSound, reloadSound, emptySound, readySound, shellSound, meleeSound;
    float fireVolume = 0.9f;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onEnabled() override;
    void onDisabled() override;

    bool Reload();
    // One shot now if the weapon may fire (used by the frame; public for tests and the driver).
    bool Fire();
    void MeleeSwing();
    // Readies the weapon after a switch: hidden models come out, fire waits `readyTime`.
    void Ready(float now);
    bool isReady() const;
    bool canFire() const;
    uint32_t mask() const;

    // Reload and switch animation phase, read by the view model placement: 0..1.
    float reloadPhase() const;
    bool lookingThroughScope() const;
    float readyPhase() const;

    engine::Ref<PlayerWeapons> weapons;

private:
    void fireRays();
    void ejectCasing();
    void updateView(float dt);
    void playClip(const engine::AudioClipRef& clip, float volume, float pitch = 1);
    void showFlash(bool on);
    void moveParts(float now);
    // Nodes of the view model the reload and the bolt move: the magazine, the bolt, the hand
    // that changes magazines. Found once; each keeps its rest position.
    struct MovingPart {
        engine::Ref<engine::GameObject> object;
        engine::Vec3 rest{0};
        engine::Quat restRotation{1, 0, 0, 0};
    };
    MovingPart magazine_, bolt_, hand_;
    bool partsFound_ = false;
    engine::Vec3 flashScale_{1};
    bool flashScaleKnown_ = false;
    bool flashShown_ = false;
    engine::Vec3 viewScale_{1};
    bool viewScaleKnown_ = false;
    bool scopeHidden_ = false;
    engine::Ref<engine::AudioSource> audio_;
    engine::Ref<engine::Light> muzzleLight_;
    engine::Ref<PlayerInput> input_;
    engine::Ref<PlayerCharacter> player_;
    engine::Ref<Walker> walker_;
    engine::Ref<Look> look_;
    std::vector<engine::RaycastHit> hits_;
    float readyStart_ = 0;
    float flashUntil_ = 0;
    float meleeHitAt_ = -1;
    bool triggerWasDown_ = false;
    bool shellPending_ = false;
    float shellAt_ = 0;
};

}  // namespace kit

template <>
struct engine::EnumNames<kit::WeaponKind> {
    static constexpr std::array<std::string_view, 3> names{"Gun", "Melee", "Grenade"};
};
