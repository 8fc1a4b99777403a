/*
 * Runs the player's weapons: which one is in hand, timed switches, ammunition picked up, and
 * grenades thrown while another weapon stays selected. onFrame turns PlayerInput's presses into
 * calls, then advances the switch and the throw by game time; SelectWeapon and ThrowGrenade mostly
 * just start these, and later frames finish them. Grenades come from a store kept under a
 * switched-off holder: onFirstFrame fills it, finishThrow draws from it and putBack returns to it.
 * Where HookPoints callbacks are set, they take over the first selection and the late-frame
 * placement.
 */
#include "platform/kit/PlayerWeapons.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/physics/RigidBody.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/Body.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/Grenade.h"
#include "platform/kit/HookPoints.h"
#include "platform/kit/Layers.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"

namespace kit {

using engine::Vec3;

void PlayerWeapons::reflect(engine::TypeBuilder<PlayerWeapons>& t) {
    t.ENGINE_FIELD(PlayerWeapons, weaponOrder)
        .ENGINE_FIELD(PlayerWeapons, grenadeSlot)
        .ENGINE_FIELD(PlayerWeapons, currentWeapon)
        .ENGINE_FIELD(PlayerWeapons, CurrentWeaponBehaviour)
        .ENGINE_FIELD(PlayerWeapons, playerObj)
        .ENGINE_FIELD(PlayerWeapons, switchTime)
        .ENGINE_FIELD(PlayerWeapons, switchDuration)
        .ENGINE_FIELD(PlayerWeapons, switching)
        .ENGINE_FIELD(PlayerWeapons, offhandThrowActive)
        .ENGINE_FIELD(PlayerWeapons, offhandThrowStart)
        .ENGINE_FIELD(PlayerWeapons, pendingWeapon)
        .ENGINE_FIELD(PlayerWeapons, pickupSound)
        .ENGINE_FIELD(PlayerWeapons, lastPickupRounds)
        .ENGINE_FIELD(PlayerWeapons, lastPickupTime)
        .method("TakeAmmo", &PlayerWeapons::TakeAmmo)
        .method("RefillAmmo", &PlayerWeapons::RefillAmmo)
        .method("SelectWeapon", &PlayerWeapons::SelectWeapon)
        .method("NextWeapon", &PlayerWeapons::NextWeapon)
        .method("PrevWeapon", &PlayerWeapons::PrevWeapon)
        .method("ThrowGrenade", &PlayerWeapons::ThrowGrenade)
        .executionOrder(60);
}

void PlayerWeapons::onCreated() {}

// Gives the rounds to a single gun: the one in hand if it has room, else the first in weapon order
// that does. What does not fit is not passed on to another gun. Returns the number taken, 0 when
// no gun has room, so the caller can tell whether the pickup was used.
int PlayerWeapons::TakeAmmo(int rounds) {
    // Anything that cannot take rounds counts as having no room: an empty slot, a weapon that is
    // not a gun or not carried, or one with infinite ammunition.
    auto room = [](const WeaponBehaviour* w) {
        return w && w->kind == WeaponKind::Gun && w->haveWeapon && !w->infiniteAmmo ? w->maxAmmo - w->ammo : 0;
    };
    WeaponBehaviour* to = CurrentWeaponBehaviour.get();
    if (room(to) <= 0) {
        to = nullptr;
        for (int i = 0; i < weaponCount() && !to; ++i)
            if (room(weaponAt(i)) > 0) to = weaponAt(i);
    }
    if (!to) return 0;
    // A count of 0 or less asks for one clip, and at least one round. For example, rounds = 0 with
    // 30 per clip and 170 of 180 in reserve wants 30, has room for 10 and takes 10.
    const int want = rounds > 0 ? rounds : std::max(to->bulletsPerClip, 1);
    const int taken = std::min(want, room(to));
    to->ammo += taken;
    ammoArrived(taken);
    return taken;
}

// Fills the reserve of each carried gun but returns only what the gun in hand gained. A result of
// 0 can therefore still mean that other guns were filled, and no pickup is announced then.
int PlayerWeapons::RefillAmmo() {
    int gained = 0;
    for (int i = 0; i < weaponCount(); ++i) {
        WeaponBehaviour* w = weaponAt(i);
        if (!w || w->kind != WeaponKind::Gun || !w->haveWeapon || w->ammo >= w->maxAmmo) continue;
        if (w == CurrentWeaponBehaviour.get()) gained = w->maxAmmo - w->ammo;
        w->ammo = w->maxAmmo;
    }
    if (gained > 0) ammoArrived(gained);
    return gained;
}

void PlayerWeapons::ammoArrived(int rounds) {
    if (rounds <= 0) return;
    // PlayerHud reads these two to show the rising "+30". They are set before the player is looked
    // up, so the label works without an audio source.
    lastPickupRounds = rounds;
    lastPickupTime = float(runtime().time().time);
    if (PlayerCharacter* pc = player_.get())
        if (auto* audio = pc->getComponent<engine::AudioSource>(); audio && pickupSound) audio->playOneShot(pickupSound, 0.8f);
}

// A position outside the list gives null, so callers can pass -1 or an outdated index. The search
// includes switched-off objects, which it must, as weapons not in hand are switched off.
WeaponBehaviour* PlayerWeapons::weaponAt(int position) const {
    if (position < 0 || position >= int(weaponOrder.size())) return nullptr;
    engine::GameObject* o = weaponOrder[size_t(position)].get();
    return o ? o->getComponentInChildren<WeaponBehaviour>(true) : nullptr;
}

// A position that matches no slot, such as -1, hides them all.
void PlayerWeapons::showOnly(int position) {
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (engine::GameObject* o = weaponOrder[size_t(i)].get()) o->setActive(i == position);
}

void PlayerWeapons::onFirstFrame() {
    if (auto* p = playerObj.get()) {
        input_ = p->getComponent<PlayerInput>();
        player_ = p->getComponent<PlayerCharacter>();
    }
    if (HookPoints::weaponsSetupBegin) HookPoints::weaponsSetupBegin(*this);
    // Our own set-up: every weapon knows its rig and waits out of sight.
    for (int i = 0; i < int(weaponOrder.size()); ++i)
        if (WeaponBehaviour* w = weaponAt(i)) w->weapons = this;
    // With everything hidden, the first SelectWeapon takes its immediate path instead of a timed
    // switch, so this has to come before the selection below.
    showOnly(-1);
    if (HookPoints::weaponsSetupEnd) {
        HookPoints::weaponsSetupEnd(*this);
    } else {
        // No game: start with the current behaviour's weapon, else the first one carried.
        int start = -1;
        for (int i = 0; i < int(weaponOrder.size()) && start < 0; ++i)
            if (WeaponBehaviour* w = weaponAt(i); w && w == CurrentWeaponBehaviour.get()) start = i;
        // Runs only if the search above left start at -1. Grenades are passed over because
        // SelectWeapon refuses them.
        for (int i = 0; i < int(weaponOrder.size()) && start < 0; ++i)
            if (WeaponBehaviour* w = weaponAt(i); w && w->haveWeapon && w->kind != WeaponKind::Grenade) start = i;
        if (start >= 0) SelectWeapon(start);
    }
    // Built now so that the first throws find a grenade ready instead of having to instantiate one
    // in mid-play.
    if (WeaponBehaviour* g = grenadeWeapon(); g && g->grenadeTemplate)
        for (int i = 0; i < kGrenadesAhead; ++i)
            if (engine::GameObject* o = buildGrenade(*g))
                if (auto* gr = o->getComponent<Grenade>()) grenades_.push_back(engine::Ref<Grenade>(gr));
}

// The caller must have checked grenadeTemplate, which is dereferenced here. The new grenade is
// returned without being put in the store; that is left to the caller.
engine::GameObject* PlayerWeapons::buildGrenade(const WeaponBehaviour& from) {
    // Kept under a switched-off object of their own, out of the player's tree.
    if (!grenadeHolder_) {
        engine::GameObject& h = runtime().createObject("GrenadeHolder");
        h.setActive(false);
        grenadeHolder_ = engine::Ref<engine::GameObject>(h);
    }
    // Its parent is switched off, so the new grenade stays inactive until it is taken out.
    engine::GameObject& obj = runtime().instantiate(*from.grenadeTemplate, grenadeHolder_.get());
    if (auto* gr = obj.getComponent<Grenade>()) {
        gr->prepare(*this);
        // Keeps room for all the grenades built so far, so when they come back putBack can add
        // them without growing the list.
        grenades_.reserve(size_t(++grenadesBuilt_));
    }
    runtime().makeRoomFor(obj);
    const int colliders = int(obj.getComponentsInChildren<engine::Collider>(true).size());
    if (colliders > 0) runtime().system<engine::PhysicsWorld>().reserve(colliders);
    if (thrownColliders_.capacity() < size_t(colliders)) thrownColliders_.reserve(size_t(colliders));
    return &obj;
}

// Takes the most recently stored grenade first. References whose grenade has since been destroyed
// are dropped on the way, and an empty store falls back to building a new one, so the result is
// not null.
engine::GameObject* PlayerWeapons::takeGrenade(const WeaponBehaviour& from) {
    while (!grenades_.empty()) {
        Grenade* gr = grenades_.back().get();
        grenades_.pop_back();
        if (gr) return &gr->gameObject();
    }
    return buildGrenade(from);
}

void PlayerWeapons::putBack(Grenade& grenade) {
    // With no holder there is nowhere to keep the grenade switched off, so it is destroyed instead
    // of stored.
    if (!grenadeHolder_) {
        runtime().destroy(grenade.gameObject());
        return;
    }
    grenade.gameObject().setParent(grenadeHolder_.get(), false);  // switched off with the holder
    grenade.rearm();
    grenades_.push_back(engine::Ref<Grenade>(grenade));
}

// True means the weapon is in hand or on its way, including when it was already selected. False
// means the slot is empty, holds a grenade or is not carried, and nothing has changed.
bool PlayerWeapons::SelectWeapon(int position) {
    WeaponBehaviour* w = weaponAt(position);
    if (!w || w->kind == WeaponKind::Grenade) return false;
    if (!w->haveWeapon) return false;
    float now = float(runtime().time().time);
    bool nothingShown = true;
    for (auto& o : weaponOrder)
        if (o && o->activeSelf()) nothingShown = false;
    if (nothingShown) {
        // Nothing in hand (the first selection): take it out at once.
        currentWeapon = position;
        CurrentWeaponBehaviour = w;
        showOnly(position);
        switching = false;
        pendingWeapon = -1;
        switchTime = now;
        w->Ready(now);
        return true;
    }
    // During a switch the current weapon is still a valid choice: it becomes the pending one, and
    // the switch ends by readying it again.
    if (position == currentWeapon && !switching) return true;
    pendingWeapon = position;
    // A new choice during a switch replaces only the pending weapon. switchTime stays, so changing
    // one's mind does not lengthen the wait. A reload under way is dropped when the switch starts.
    if (!switching) {
        switching = true;
        switchTime = now;
        if (WeaponBehaviour* cur = CurrentWeaponBehaviour.get()) cur->reloading = false;
    }
    if (CameraRig* rig = CameraRig::find()) rig->resetCameraAnglesAnim();
    return true;
}

void PlayerWeapons::cycle(int step) {
    int n = int(weaponOrder.size());
    if (n == 0) return;
    // Counts from the pending weapon during a switch, so quick presses step on through the list
    // instead of repeating the same choice.
    int from = switching && pendingWeapon >= 0 ? pendingWeapon : currentWeapon;
    for (int k = 1; k <= n; ++k) {
        // The second modulo is for stepping back, as % keeps the sign in C++: with n = 4, from = 0
        // and step = -1, -1 % 4 is -1, then (-1 + 4) % 4 = 3, the last slot.
        int i = ((from + step * k) % n + n) % n;
        WeaponBehaviour* w = weaponAt(i);
        if (w && w->haveWeapon && w->kind != WeaponKind::Grenade) {
            // The last round of the loop comes back to the starting slot, so with a single carried
            // weapon nothing is selected.
            if (i != from) SelectWeapon(i);
            return;
        }
    }
}

void PlayerWeapons::NextWeapon() { cycle(1); }
void PlayerWeapons::PrevWeapon() { cycle(-1); }

// Only starts the throw; onFrame releases the grenade later. Refused while another throw or a
// switch is running, when dead, or with none left.
bool PlayerWeapons::ThrowGrenade() {
    WeaponBehaviour* g = grenadeWeapon();
    if (!g || offhandThrowActive || switching) return false;
    if (player_ && player_->dead) return false;
    if (g->ammo < 1) return false;
    if (WeaponBehaviour* cur = CurrentWeaponBehaviour.get()) cur->reloading = false;
    offhandThrowActive = true;
    offhandThrowStart = float(runtime().time().time);
    grenadeReleased_ = false;
    // Paid for at the start of the throw, not at the release.
    g->ammo -= 1;
    if (HookPoints::grenadeThrowStarted) HookPoints::grenadeThrowStarted(*this);
    if (CameraRig* rig = CameraRig::find()) rig->resetCameraAnglesAnim();
    return true;
}

void PlayerWeapons::finishThrow() {
    WeaponBehaviour* g = grenadeWeapon();
    engine::Camera* cam = engine::Camera::main();
    // Must come before takeGrenade, which may need the template to build a new grenade.
    if (!g || !g->grenadeTemplate || !cam) return;
    const auto& ct = cam->transform();
    Vec3 at = ct.position() + ct.forward() * 0.5f + ct.right() * 0.15f - Vec3(0, 0.1f, 0);
    engine::GameObject& obj = *takeGrenade(*g);
    obj.transform().setPosition(at);
    obj.transform().setRotation(ct.rotation());
    obj.setLayer(layers::kProjectile);
    obj.setParent(nullptr, true);  // out of the hand: switched on where it was placed
    Vec3 carry(0);
    Walker* walker = playerObj ? playerObj->getComponent<Walker>() : nullptr;
    // The grenade inherits 60% of the thrower's velocity: moving at 5 adds 3 in that direction.
    if (walker) carry = walker->velocity * 0.6f;
    if (auto* rb = obj.getComponent<engine::RigidBody>()) {
        rb->setVelocity(ct.forward() * g->throwSpeed + Vec3(0, g->throwUp, 0) + carry);
        rb->setAngularVelocity(Vec3(400, 120, 0));
    }
    if (auto* gr = obj.getComponent<Grenade>()) {
        gr->attacker = Attacker::Player;
        gr->thrower = playerObj ? engine::Ref<engine::GameObject>(bodyOf(*playerObj)) : engine::Ref<engine::GameObject>();
    }
    // The grenade leaves the hand: it must not bounce off the thrower's own capsule.
    if (walker && walker->capsule) {
        // Fills a member list whose room was reserved when the grenade was built, so a throw can
        // reuse that storage.
        obj.getComponentsInChildren<engine::Collider>(thrownColliders_, true);
        for (auto* c : thrownColliders_) runtime().system<engine::PhysicsWorld>().ignoreCollision(*c, *walker->capsule);
    }
}

void PlayerWeapons::onFrame() {
    float now = float(runtime().time().time);
    // On a frame where no time passes, both the presses and the timers are left alone.
    if (runtime().time().deltaTime <= 0) return;
    PlayerInput* in = input_.get();
    // Death blocks new presses only. A switch or throw already begun still runs to its end below.
    bool dead = player_ && player_->dead;
    if (in && !dead) {
        if (in->nextWeaponPress) NextWeapon();
        if (in->prevWeaponPress) PrevWeapon();
        if (in->selectWeaponPress >= 0) {
            // Number keys pick among the carried weapons, in order.
            int seen = 0;
            for (int i = 0; i < int(weaponOrder.size()); ++i) {
                WeaponBehaviour* w = weaponAt(i);
                if (!w || !w->haveWeapon || w->kind == WeaponKind::Grenade) continue;
                // The press counts carried weapons from 0, not slots. If slot 1 is not carried and
                // slot 2 is the grenade, key 2 gives 1 and selects slot 3.
                if (seen++ == in->selectWeaponPress) {
                    SelectWeapon(i);
                    break;
                }
            }
        }
        if (in->grenadePress) ThrowGrenade();
    }
    if (switching && now >= switchTime + switchDuration) {
        int next = pendingWeapon;
        // Cleared before the lookup, so if the pending weapon has gone the switch still ends, with
        // the old one left in hand.
        switching = false;
        pendingWeapon = -1;
        if (WeaponBehaviour* w = weaponAt(next)) {
            currentWeapon = next;
            CurrentWeaponBehaviour = w;
            showOnly(next);
            w->Ready(now);
        }
    }
    if (offhandThrowActive) {
        WeaponBehaviour* g = grenadeWeapon();
        // The fixed times let a throw end even if the grenade weapon disappears partway through.
        float release = g ? g->throwReleaseDelay : 0.3f, total = g ? g->throwTime : 0.8f;
        // Tested before the end of the throw, so one long frame that passes both times still
        // releases the grenade. throwReleaseDelay must not exceed throwTime, or the throw can end
        // with nothing released.
        if (!grenadeReleased_ && now >= offhandThrowStart + release) {
            grenadeReleased_ = true;
            finishThrow();
        }
        if (now >= offhandThrowStart + total) {
            offhandThrowActive = false;
            // Passes a start time in the past, so the weapon counts as 40% through its readying:
            // with a readyTime of 1 s, as if begun 0.4 s ago.
            if (WeaponBehaviour* cur = CurrentWeaponBehaviour.get()) cur->Ready(now - cur->readyTime * 0.4f);
        }
    }
}

// A hook replaces the default placement altogether. Otherwise the rig is moved to the camera's
// position after the frame's updates, and its rotation is left alone here.
void PlayerWeapons::onLateFrame() {
    if (HookPoints::weaponsLateFrame) {
        HookPoints::weaponsLateFrame(*this);
        return;
    }
    if (engine::Camera* cam = engine::Camera::main()) transform().setPosition(cam->transform().position());
}

}  // namespace kit
