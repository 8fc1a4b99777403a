/*
 * Runs one player weapon: firing, ammunition, reloading, melee, spread and the pose of its model.
 * onFrame is the hub: it settles the spread, finishes a due reload, lands a due melee hit, reads
 * the input, and finally poses the model from the state just updated. Fire, Reload and MeleeSwing
 * start things that onFrame completes later by comparing stored times with the game clock. Shots
 * are rays from the camera, while flash, tracer and casing are for show. updateView and moveParts
 * build the pose from stored rest values on every run, so offsets do not pile up.
 */
#include "platform/kit/WeaponBehaviour.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/GunSway.h"
#include "platform/kit/Hits.h"
#include "platform/kit/HookPoints.h"
#include "platform/engine/render/Light.h"
#include "platform/kit/Effects.h"
#include "platform/kit/ImpactMarks.h"
#include "platform/kit/IronSights.h"
#include "platform/kit/Layers.h"
#include "platform/kit/Look.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"

namespace kit {

using engine::Vec3;
namespace math = engine::math;

void WeaponBehaviour::reflect(engine::TypeBuilder<WeaponBehaviour>& t) {
    t.ENGINE_FIELD(WeaponBehaviour, weaponName)
        .ENGINE_FIELD(WeaponBehaviour, kind)
        .ENGINE_FIELD(WeaponBehaviour, haveWeapon)
        .ENGINE_FIELD(WeaponBehaviour, bulletsPerClip)
        .ENGINE_FIELD(WeaponBehaviour, bulletsLeft)
        .ENGINE_FIELD(WeaponBehaviour, ammo)
        .ENGINE_FIELD(WeaponBehaviour, maxAmmo)
        .ENGINE_FIELD(WeaponBehaviour, infiniteAmmo)
        .ENGINE_FIELD(WeaponBehaviour, damage)
        .ENGINE_FIELD(WeaponBehaviour, fireRate)
        .ENGINE_FIELD(WeaponBehaviour, semiAuto)
        .ENGINE_FIELD(WeaponBehaviour, projectileCount)
        .ENGINE_FIELD(WeaponBehaviour, range)
        .ENGINE_FIELD(WeaponBehaviour, effectiveRange)
        .ENGINE_FIELD(WeaponBehaviour, bulletMask)
        .ENGINE_FIELD(WeaponBehaviour, hipSpread)
        .ENGINE_FIELD(WeaponBehaviour, aimSpread)
        .ENGINE_FIELD(WeaponBehaviour, moveSpread)
        .ENGINE_FIELD(WeaponBehaviour, spreadPerShot)
        .ENGINE_FIELD(WeaponBehaviour, maxSpread)
        .ENGINE_FIELD(WeaponBehaviour, spreadRecovery)
        .ENGINE_FIELD(WeaponBehaviour, recoilPitch)
        .ENGINE_FIELD(WeaponBehaviour, recoilYaw)
        .ENGINE_FIELD(WeaponBehaviour, silentShots)
        .ENGINE_FIELD(WeaponBehaviour, force)
        .ENGINE_FIELD(WeaponBehaviour, zoomFov)
        .ENGINE_FIELD(WeaponBehaviour, fpZoomForTp)
        .ENGINE_FIELD(WeaponBehaviour, scoped)
        .ENGINE_FIELD(WeaponBehaviour, hipPosition)
        .ENGINE_FIELD(WeaponBehaviour, aimPosition)
        .ENGINE_FIELD(WeaponBehaviour, sprintPosition)
        .ENGINE_FIELD(WeaponBehaviour, reloadTime)
        .ENGINE_FIELD(WeaponBehaviour, boltAction)
        .ENGINE_FIELD(WeaponBehaviour, magazineDrop)
        .ENGINE_FIELD(WeaponBehaviour, readyTime)
        .ENGINE_FIELD(WeaponBehaviour, meleeSwingDelay)
        .ENGINE_FIELD(WeaponBehaviour, meleeDamage)
        .ENGINE_FIELD(WeaponBehaviour, meleeRange)
        .ENGINE_FIELD(WeaponBehaviour, meleeSwingTime)
        .ENGINE_FIELD(WeaponBehaviour, meleeHitDelay)
        .ENGINE_FIELD(WeaponBehaviour, grenadeTemplate)
        .ENGINE_FIELD(WeaponBehaviour, throwSpeed)
        .ENGINE_FIELD(WeaponBehaviour, throwUp)
        .ENGINE_FIELD(WeaponBehaviour, throwTime)
        .ENGINE_FIELD(WeaponBehaviour, throwReleaseDelay)
        .ENGINE_FIELD(WeaponBehaviour, shootStartTime)
        .ENGINE_FIELD(WeaponBehaviour, lastShotTime)
        .ENGINE_FIELD(WeaponBehaviour, releaseTimer)
        .ENGINE_FIELD(WeaponBehaviour, reloading)
        .ENGINE_FIELD(WeaponBehaviour, reloadStartTime)
        .ENGINE_FIELD(WeaponBehaviour, readyAt)
        .ENGINE_FIELD(WeaponBehaviour, currentSpread)
        .ENGINE_FIELD(WeaponBehaviour, shotsFired)
        .ENGINE_FIELD(WeaponBehaviour, hitsLanded)
        .ENGINE_FIELD(WeaponBehaviour, lastHitTime)
        .ENGINE_FIELD(WeaponBehaviour, viewModel)
        .ENGINE_FIELD(WeaponBehaviour, muzzleFlash)
        .ENGINE_FIELD(WeaponBehaviour, fireSound)
        .ENGINE_FIELD(WeaponBehaviour, reloadSound)
        .ENGINE_FIELD(WeaponBehaviour, emptySound)
        .ENGINE_FIELD(WeaponBehaviour, readySound)
        .ENGINE_FIELD(WeaponBehaviour, shellSound)
        .ENGINE_FIELD(WeaponBehaviour, meleeSound)
        .ENGINE_FIELD(WeaponBehaviour, fireVolume)
        .ENGINE_FIELD(WeaponBehaviour, weapons)
        .method("Reload", &WeaponBehaviour::Reload)
        .method("Fire", &WeaponBehaviour::Fire)
        .method("MeleeSwing", &WeaponBehaviour::MeleeSwing)
        .method("isReady", &WeaponBehaviour::isReady)
        .executionOrder(70);
}

void WeaponBehaviour::onCreated() {
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow.
    bulletsLeft = std::clamp(bulletsLeft, 0, std::max(bulletsPerClip, 0));
    ammo = std::max(ammo, 0);
}

void WeaponBehaviour::onFirstFrame() {
    audio_ = getComponent<engine::AudioSource>();
    if (!weapons) weapons = gameObject().getComponentInParent<PlayerWeapons>();
    if (auto* pw = weapons.get())
        if (auto* p = pw->playerObj.get()) {
            input_ = p->getComponent<PlayerInput>();
            player_ = p->getComponent<PlayerCharacter>();
            walker_ = p->getComponent<Walker>();
        }
    if (engine::Camera* cam = engine::Camera::main()) {
        // Recoil goes to the Look on the camera's parent; without one, shots simply do not kick
        // the view.
        if (engine::GameObject* pivot = cam->gameObject().parent()) look_ = pivot->getComponent<Look>();
        if (engine::GameObject* l = cam->gameObject().find("MuzzleLight")) muzzleLight_ = l->getComponent<engine::Light>();
    }
    hits_.reserve(16);
}

void WeaponBehaviour::onEnabled() {
    // Forgetting the trigger means that one still held when the weapon comes out counts as a fresh
    // press.
    triggerWasDown_ = false;
    showFlash(false);
}

// The flash stays in the world and is shown by its size: switching objects on and off for
// every shot would re-register its renderer each time.
void WeaponBehaviour::showFlash(bool on) {
    engine::GameObject* f = muzzleFlash.get();
    if (!f) return;
    // The authored size must be taken before the first scaling below, or the flash would be
    // remembered as having no size. The object is switched on this once and stays on.
    if (!flashScaleKnown_) {
        flashScale_ = f->transform().localScale();
        flashScaleKnown_ = true;
        f->setActive(true);
    }
    flashShown_ = on;
    f->transform().setLocalScale(on ? flashScale_ : Vec3(0));
    if (auto* l = muzzleLight_.get()) l->intensity = on ? 2.2f : 0.0f;
}

void WeaponBehaviour::onDisabled() {
    // The light hangs under the camera and not under the weapon, so a weapon whose flash is
    // already out leaves it alone here.
    if (flashShown_) showFlash(false);
    // Rounds change hands only when a reload finishes in onFrame, so putting the weapon away
    // midway gains and costs nothing.
    reloading = false;
    meleeSwingDelay = 0;
    meleeHitAt_ = -1;
}

// A bulletMask of 0 means the player's default layers, not that nothing can be hit.
uint32_t WeaponBehaviour::mask() const { return bulletMask ? uint32_t(bulletMask) : layers::kPlayerBulletMask; }

bool WeaponBehaviour::isReady() const { return runtime().time().time >= readyAt; }

// Leaves out ammunition and rate of fire on purpose of its callers: onFrame also uses it to decide
// on the empty click and the automatic reload, both of which happen with no rounds left.
bool WeaponBehaviour::canFire() const {
    if (kind != WeaponKind::Gun || reloading || meleeSwingDelay > 0 || !isReady()) return false;
    if (auto* pw = weapons.get())
        if (pw->switching || pw->offhandThrowActive || pw->CurrentWeaponBehaviour.get() != this) return false;
    if (player_ && player_->dead) return false;
    return true;
}

// Starts the draw. Until readyAt the weapon can neither fire nor swing, and readyPhase lifts the
// model into view over the same span.
void WeaponBehaviour::Ready(float now) {
    readyStart_ = now;
    readyAt = now + readyTime;
    reloading = false;
    meleeSwingDelay = 0;
    playClip(readySound, 0.6f);
}

float WeaponBehaviour::readyPhase() const {
    // With no draw time the weapon counts as fully raised, which also avoids dividing by zero.
    if (readyTime <= 0) return 1;
    return std::clamp((float(runtime().time().time) - readyStart_) / readyTime, 0.0f, 1.0f);
}

float WeaponBehaviour::reloadPhase() const {
    if (!reloading || reloadTime <= 0) return 0;
    return std::clamp((float(runtime().time().time) - reloadStartTime) / reloadTime, 0.0f, 1.0f);
}

// Only starts the reload and returns whether it did; onFrame moves the rounds after reloadTime. A
// full magazine, an empty reserve or a weapon switch refuses it. Aiming is dropped at once.
bool WeaponBehaviour::Reload() {
    if (kind != WeaponKind::Gun || reloading || bulletsLeft >= bulletsPerClip) return false;
    if (ammo <= 0 && !infiniteAmmo) return false;
    if (auto* pw = weapons.get(); pw && (pw->switching || pw->offhandThrowActive)) return false;
    reloading = true;
    reloadStartTime = float(runtime().time().time);
    if (player_) player_->zoomed = false;
    playClip(reloadSound, 0.8f);
    return true;
}

void WeaponBehaviour::playClip(const engine::AudioClipRef& clip, float volume, float pitch) {
    auto* a = audio_.get();
    if (!a || !clip) return;
    a->pitch = pitch;
    a->playOneShot(clip, volume);
}

// Does not check the time since the last shot; onFrame does that before calling. Another caller
// must keep the rate itself.
bool WeaponBehaviour::Fire() {
    if (!canFire() || bulletsLeft <= 0) return false;
    float now = float(runtime().time().time);
    // A pause longer than one and a half shot intervals begins a new burst. At 10 shots a second
    // that is a gap above 0.15 s. It must be worked out before lastShotTime is overwritten.
    if (now - lastShotTime > 1.5f / std::max(fireRate, 0.01f)) shootStartTime = now;
    lastShotTime = now;
    if (!infiniteAmmo) --bulletsLeft;
    ++shotsFired;
    // Comes before the spread grows below, so a shot flies with the spread that earlier shots left
    // and widens only the next one.
    fireRays();
    bool aimed = player_ && player_->zoomed;
    if (auto* l = look_.get()) {
        // The factors multiply: aiming while crouched leaves 0.6 * 0.75 = 0.45 of the recoil.
        float k = aimed ? 0.6f : 1.0f;
        if (walker_ && (walker_->crouched || walker_->prone)) k *= 0.75f;
        l->AddRecoil(recoilPitch * k, engine::Random::range(-recoilYaw, recoilYaw) * k);
    }
    currentSpread = std::min(currentSpread + spreadPerShot, maxSpread);
    flashUntil_ = now + 0.05f;
    showFlash(true);
    if (auto* f = muzzleFlash.get()) f->transform().setLocalRotation(math::euler(Vec3(0, 0, engine::Random::range(0.0f, 360.0f))));
    playClip(fireSound, fireVolume, engine::Random::range(0.95f, 1.05f));
    // One shell sound waits at a time. A further shot within 0.3 s moves it back, so fast fire is
    // followed by a single sound after the last round.
    shellPending_ = true;
    shellAt_ = now + 0.3f;
    if (!boltAction) ejectCasing();
    return true;
}

// The spent case leaves the ejection port, up and to the right, tumbling.
void WeaponBehaviour::ejectCasing() {
    Effects* fx = Effects::Instance.get();
    engine::GameObject* view = viewModel.get();
    engine::Camera* cam = engine::Camera::main();
    // While the scope picture is up the model is scaled to nothing, so there is no visible port
    // for a casing to leave.
    if (!fx || !view || !cam || scopeHidden_) return;
    const auto& ct = cam->transform();
    Vec3 port = Vec3(view->transform().localToWorld() * engine::Vec4(0.035f, 0.025f, 0.02f, 1));
    // Varied by the shot's number, not the game's random draws, which stay as they were.
    float k = std::sin(float(shotsFired) * 2.39996f);
    // k runs from -1 to 1 and works against itself: a casing thrown further right (1.9 at k = 1)
    // rises less (1.0), and one thrown less far (1.3) rises more (1.5).
    Vec3 v = ct.right() * (1.6f + 0.3f * k) + ct.up() * (1.25f - 0.25f * k) - ct.forward() * 0.4f;
    fx->Casing(port, v);
}

void WeaponBehaviour::fireRays() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const auto& ct = cam->transform();
    // Rays start at the eye, so a shot goes where the view points even when the barrel is beside a
    // wall.
    Vec3 origin = ct.position(), fwd = ct.forward(), right = ct.right(), up = ct.up();
    auto& physics = runtime().system<engine::PhysicsWorld>();
    engine::QueryFilter filter(mask(), true);
    // Only when the mask could hit our own capsule: ignoring it would also pass by every
    // collider that ignores the capsule, and soldiers' hit boxes do (they never push the player).
    if (walker_ && walker_->capsule && (mask() & layers::bit(walker_->capsule->gameObject().layer())))
        filter.ignore = walker_->capsule.get();
    float spread = currentSpread;
    engine::GameObject* shooter = player_ ? &bodyOf(player_->gameObject()) : nullptr;
    Effects* fx = Effects::Instance.get();
    bool traced = fx && fx->NextShotTraced();
    // Tracers leave from about where the barrel is, low and right of the eye.
    Vec3 muzzle = origin + fwd * 0.6f + right * 0.12f - up * 0.12f;
    for (int p = 0; p < std::max(projectileCount, 1); ++p) {
        // A uniform spot inside the cone.
        float a = engine::Random::range(0.0f, 6.2831853f);
        // The square root spreads hits evenly over the disc; without it they would crowd the
        // middle. A draw of 0.25 gives half the radius, and that inner half holds a quarter of the
        // area. The spread is the full angle: 4 degrees means at most 2 off centre, about 1.75 m
        // at 50 m.
        float r = std::sqrt(engine::Random::value()) * std::tan(spread * 0.5f * math::kDeg2Rad);
        Vec3 dir = glm::normalize(fwd + right * (std::cos(a) * r) + up * (std::sin(a) * r));
        engine::RaycastHit hit;
        bool struck = physics.raycast(origin, dir, range, hit, filter);
        // Only the first pellet draws a tracer. A miss ends it at the weapon's range or 150 m,
        // whichever is nearer.
        if (traced && p == 0) fx->Tracer(muzzle, struck ? hit.point : origin + dir * std::min(range, 150.0f));
        if (!struck) continue;
        engine::GameObject* obj = hit.gameObject.get();
        if (!obj) continue;
        DamageReceiver* receiver = findDamageReceiver(*obj);
        // A receiver that no longer accepts hits takes no damage and adds nothing to the count,
        // but it still gets the push, the mark and the impact effect below.
        bool alive = receiver && receiver->acceptsHits();
        if (alive) {
            DamageInfo info;
            info.amount = damage;
            info.point = hit.point;
            info.direction = dir;
            info.attacker = Attacker::Player;
            info.source = shooter;
            info.explosion = false;
            receiver->takeDamage(info);
            // Counted per pellet, while shotsFired counts per shot, so one shot with several
            // pellets can add several hits.
            ++hitsLanded;
            lastHitTime = float(runtime().time().time);
        }
        if (auto* col = hit.collider.get())
            if (auto* rb = col->attachedRigidBody()) rb->addForce(dir * force, engine::ForceMode::Impulse);
        if (auto* marks = ImpactMarks::Instance.get()) marks->Place(hit, receiver != nullptr);
        if (fx) fx->Impact(hit, Effects::surfaceOf(hit, receiver != nullptr));
    }
}

// Starts a swing and sets the moment its hit lands. meleeSwingDelay is the time left in the swing;
// while it is above 0, canFire and a second swing are refused.
void WeaponBehaviour::MeleeSwing() {
    if (meleeSwingDelay > 0 || reloading || !isReady()) return;
    if (auto* pw = weapons.get(); pw && (pw->switching || pw->offhandThrowActive)) return;
    float now = float(runtime().time().time);
    meleeSwingDelay = meleeSwingTime;
    meleeHitAt_ = now + meleeHitDelay;
    playClip(meleeSound, 0.8f);
}

void WeaponBehaviour::onFrame() {
    // The game's hook runs first (automatic fire holds the trigger from here).
    if (HookPoints::weaponFrameStart) HookPoints::weaponFrameStart(*this);
    const auto& time = runtime().time();
    float dt = time.deltaTime;
    if (dt <= 0) return;
    float now = float(time.time);
    // A weapon without a PlayerWeapons above it counts as the one in hand.
    bool current = !weapons || weapons->CurrentWeaponBehaviour.get() == this;

    // Spread: settles towards what stance and movement allow.
    bool aimed = player_ && player_->zoomed;
    float base = aimed ? aimSpread : hipSpread;
    if (Walker* w = walker_.get()) {
        float speed = glm::length(Vec3(w->velocity.x, 0, w->velocity.z));
        // Movement adds spread in proportion to walking speed, up to one and a half times
        // moveSpread: sprinting at 6.8 against a walk of 4.3 gives 1.58, cut to 1.5. Aiming keeps
        // 35% of it.
        base += moveSpread * std::clamp(speed / std::max(w->walkSpeed, 0.1f), 0.0f, 1.5f) * (aimed ? 0.35f : 1.0f);
        if (!w->grounded && !w->swimming) base += 3;
        // Stance factors come last, so they also shrink the share added by moving or being
        // airborne.
        if (w->crouched) base *= 0.75f;
        if (w->prone) base *= 0.55f;
    }
    // The spread jumps up to a wider base at once but shrinks back gradually, by spreadRecovery
    // per second.
    currentSpread = std::max(base, math::moveTowards(currentSpread, base, spreadRecovery * dt));

    // Takes what the reserve can give: with 30 to a magazine, 12 left and 10 in reserve, need is
    // 18, take is 10 and 22 end up loaded. Done before the input is read, so the weapon can fire
    // in this same frame.
    if (reloading && now >= reloadStartTime + reloadTime) {
        int need = bulletsPerClip - bulletsLeft;
        int take = infiniteAmmo ? need : std::min(need, ammo);
        bulletsLeft += take;
        if (!infiniteAmmo) ammo -= take;
        reloading = false;
    }
    if (meleeSwingDelay > 0) {
        meleeSwingDelay = std::max(0.0f, meleeSwingDelay - dt);
        // The hit is tested only during the swing, so meleeHitDelay has to be shorter than
        // meleeSwingTime. Setting the time to -1 makes a swing strike at most once.
        if (meleeHitAt_ >= 0 && now >= meleeHitAt_) {
            meleeHitAt_ = -1;
            if (engine::Camera* cam = engine::Camera::main()) {
                const auto& ct = cam->transform();
                engine::QueryFilter f(mask(), true);
                if (walker_ && walker_->capsule && (mask() & layers::bit(walker_->capsule->gameObject().layer())))
                    f.ignore = walker_->capsule.get();
                engine::RaycastHit hit;
                // A thick ray of 0.2 m radius forgives a slightly misplaced blow, and the first
                // thing it meets is the only one struck.
                if (runtime().system<engine::PhysicsWorld>().sphereCast(ct.position(), 0.2f, ct.forward(), meleeRange, hit, f))
                    if (auto* obj = hit.gameObject.get())
                        if (DamageReceiver* r = findDamageReceiver(*obj); r && r->acceptsHits()) {
                            DamageInfo info{meleeDamage, hit.point, ct.forward(), Attacker::Player,
                                            player_ ? &bodyOf(player_->gameObject()) : nullptr, false, true};
                            r->takeDamage(info);
                            ++hitsLanded;
                            lastHitTime = now;
                        }
            }
        }
    }

    PlayerInput* in = input_.get();
    if (current && in && kind == WeaponKind::Gun) {
        if (in->reloadPress) Reload();
        if (in->meleePress) MeleeSwing();
        bool trigger = in->fireHold;
        bool pressed = trigger && !triggerWasDown_;
        // Automatic weapons go on while the trigger is held; semi-automatic ones need a new press.
        // A press that comes before the interval has passed is not kept for later.
        if (trigger && (!semiAuto || pressed) && canFire()) {
            if (bulletsLeft > 0) {
                float interval = 1.0f / std::max(fireRate, 0.01f);
                // The small allowance keeps float rounding from delaying a due shot by a whole
                // frame.
                if (now >= lastShotTime + interval - 1e-4f) Fire();
            } else if (pressed) {
                // Tied to the press, so holding the trigger on an empty weapon clicks once.
                playClip(emptySound, 0.7f);
            }
        }
        if (!trigger && triggerWasDown_) releaseTimer = now;
        triggerWasDown_ = trigger;
        // An empty magazine reloads itself at once.
        if (bulletsLeft == 0 && !reloading && canFire()) Reload();
    }
    if (shellPending_ && now >= shellAt_) {
        shellPending_ = false;
        if (boltAction) ejectCasing();  // out as the bolt comes back
        playClip(shellSound, 0.35f, engine::Random::range(0.9f, 1.1f));
    }
    // Checked against the time Fire set in this frame, so even a slow frame shows the flash once
    // before it goes out.
    if (flashShown_ && now >= flashUntil_) showFlash(false);
    updateView(dt);
}

void WeaponBehaviour::updateView(float dt) {
    (void)dt;
    engine::GameObject* model = viewModel.get();
    if (!model) return;
    float now = float(runtime().time().time);
    IronSights* sights = walker_ ? walker_->getComponent<IronSights>() : nullptr;
    float aim = sights ? sights->aimBlend : 0.0f;
    float sprint = sights ? sights->sprintBlend : 0.0f;
    Vec3 pos = math::lerp(hipPosition, aimPosition, aim);
    // Aiming outweighs sprinting: at full aim the sprint pose has no share left.
    pos = math::lerp(pos, sprintPosition, sprint * (1 - aim));
    Vec3 tilt(0);
    tilt.y -= sprint * (sights ? sights->sprintTilt : 25.0f) * (1 - aim);
    tilt.x += sprint * 8 * (1 - aim);
    if (sights) {
        pos += sights->bobOffset;
        tilt += sights->bobTilt;
        pos.y += sights->jumpAmt;
    }
    if (auto* pw = weapons.get())
        if (auto* sway = pw->getComponent<GunSway>(); sway && sway->enabled()) {
            pos.x += sway->localSide;
            pos.y += sway->localRaise;
        }
    auto ease = [](float x) { return x * x * (3 - 2 * x); };
    // Switching: the weapon drops out of view, the next one rises in.
    float down = 1 - ease(readyPhase());
    if (auto* pw = weapons.get()) {
        if (pw->switching && pw->CurrentWeaponBehaviour.get() == this)
            down = std::max(down, ease(std::clamp((now - pw->switchTime) / std::max(pw->switchDuration, 0.01f), 0.0f, 1.0f)));
        if (pw->offhandThrowActive) {
            // The off-hand throw dips the weapon along half a sine wave over 0.8 s, to 60% of the
            // way down at the middle.
            float k = std::clamp((now - pw->offhandThrowStart) / 0.8f, 0.0f, 1.0f);
            down = std::max(down, std::sin(k * 3.14159265f) * 0.6f);
        }
    }
    pos.y -= down * 0.32f;
    tilt.x += down * 35;
    // Reload: the weapon tips down and rolls over to take the fresh magazine.
    if (reloading) {
        // Half a sine wave is 0 at both ends, so the weapon leaves and regains its normal pose
        // without a jump.
        float r = std::sin(reloadPhase() * 3.14159265f);
        // A quick tug on the bolt near the end.
        float bolt = std::max(0.0f, std::sin((reloadPhase() - 0.75f) * 4 * 3.14159265f)) * (reloadPhase() > 0.75f);
        pos.y -= r * 0.035f;
        pos.x -= r * 0.03f;
        pos.z -= r * 0.02f + bolt * 0.02f;
        tilt.z += r * 28;
        tilt.x -= r * 6;
        tilt.y += r * 10;
    }
    // Kick of the last shot: harder for the heavier rounds.
    float since = now - lastShotTime;
    // For a recoilPitch of 1 the kick lasts 0.09 s and starts with a push back of 0.032, fading
    // evenly to nothing. Aiming halves the push but not the tilt.
    float kickTime = 0.07f + recoilPitch * 0.02f;
    if (since < kickTime) {
        float k = 1 - since / kickTime;
        pos.z -= (0.02f + recoilPitch * 0.012f) * k * (aim > 0.5f ? 0.5f : 1.0f);
        tilt.x -= (1.5f + recoilPitch * 1.2f) * k;
    }
    if (meleeSwingDelay > 0) {
        // The time left is turned into progress from 0 to 1, so the thrust is furthest in the
        // middle of the swing.
        float k = std::sin((1 - meleeSwingDelay / std::max(meleeSwingTime, 0.01f)) * 3.14159265f);
        pos.z += 0.18f * k;
        pos.x -= 0.08f * k;
        tilt.y += 30 * k;
    }
    // Looking through a scope: the scope's picture replaces the weapon (the HUD draws it).
    if (!viewScaleKnown_) {
        // Must be read before the scope first hides the model, because hiding sets this same scale
        // to zero.
        viewScale_ = model->transform().localScale();
        viewScaleKnown_ = true;
    }
    bool throughScope = scoped && aim > 0.95f && !reloading;
    // The scale is written only when the state changes. scopeHidden_ also holds back casings and
    // answers lookingThroughScope.
    if (throughScope != scopeHidden_) {
        scopeHidden_ = throughScope;
        model->transform().setLocalScale(throughScope ? Vec3(0) : viewScale_);
    }
    model->transform().setLocalPose(pos, math::euler(tilt));
    moveParts(now);
}

void WeaponBehaviour::moveParts(float now) {
    engine::GameObject* model = viewModel.get();
    // Parts are looked up once and their rest pose is kept, since later poses are offsets from it.
    // A model without one of these parts leaves its entry empty, and that part is skipped below.
    if (!partsFound_) {
        partsFound_ = true;
        auto take = [&](MovingPart& p, const char* path) {
            if (engine::GameObject* o = model->find(path)) {
                p.object = engine::Ref<engine::GameObject>(*o);
                p.rest = o->transform().localPosition();
                p.restRotation = o->transform().localRotation();
            }
        };
        take(magazine_, "Model/Magazine");
        take(bolt_, "Model/Bolt");
        take(hand_, "Arms/HandL");
    }
    // Eases from 0 at a to 1 at b, flat at both ends; a and b must differ. Subtracting a later
    // ease from an earlier one gives a move out, a hold and a move back.
    auto smooth = [](float a, float b, float x) {
        float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
        return t * t * (3 - 2 * t);
    };
    // The model's own axes: the barrel points along -x, up is +y.
    float p = reloadPhase();
    // The magazine drops between 10% and 32% of the reload, stays away until 50% and is home by
    // 78%. At 21% it is halfway.
    float out = reloading ? smooth(0.1f, 0.32f, p) - smooth(0.5f, 0.78f, p) : 0.0f;
    Vec3 magMove(-0.04f * out, -magazineDrop * out, 0);
    if (auto* m = magazine_.object.get()) m->transform().setLocalPosition(magazine_.rest + magMove);
    // The off hand goes down with the old magazine and brings the new one up.
    if (auto* h = hand_.object.get()) {
        // The hand lets go before the magazine moves and returns after it is seated, so its span
        // encloses the one above.
        float reach = reloading ? smooth(0.02f, 0.12f, p) - smooth(0.8f, 0.95f, p) : 0.0f;
        h->transform().setLocalPosition(hand_.rest + magMove + Vec3(0.06f * reach, -0.03f * reach, 0));
    }
    if (auto* b = bolt_.object.get()) {
        float back = 0, lift = 0;
        if (boltAction) {
            // Up, back, forward, down after each shot; open through a reload.
            float t = now - lastShotTime;
            // Times are seconds since the shot. The handle is fully up at 0.25 before the slide
            // starts back, and the slide is home at 0.6 before the handle turns down. Both are at
            // rest by 0.75, ahead of the 0.8 cut-off.
            float cycle = t > 0 && t < 0.8f ? smooth(0.12f, 0.25f, t) - smooth(0.6f, 0.75f, t) : 0.0f;
            float slide = t > 0 && t < 0.8f ? smooth(0.25f, 0.38f, t) - smooth(0.46f, 0.6f, t) : 0.0f;
            float open = reloading ? smooth(0.0f, 0.1f, p) - smooth(0.85f, 0.97f, p) : 0.0f;
            lift = std::max(cycle, open);
            // Shot and reload may overlap, since the last round starts a reload at once; the
            // larger value wins, so the bolt does not travel twice as far.
            back = std::max(slide, reloading ? smooth(0.08f, 0.16f, p) - smooth(0.8f, 0.88f, p) : 0.0f);
        } else {
            // Other weapons get one short tug on the bolt late in the reload and do not turn it.
            back = reloading ? smooth(0.8f, 0.86f, p) - smooth(0.88f, 0.95f, p) : 0.0f;
        }
        b->transform().setLocalPosition(bolt_.rest + Vec3(0.07f * back, 0, 0));
        b->transform().setLocalRotation(bolt_.restRotation * math::euler(Vec3(-65 * lift, 0, 0)));
    }
}

// Gives the state of the last updateView, which needs a view model to change it.
bool WeaponBehaviour::lookingThroughScope() const { return scopeHidden_; }

}  // namespace kit
