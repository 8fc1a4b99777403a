/*
 * Redraws the fight display once a frame from state held elsewhere. onFrame starts at the
 * PlayerCharacter instance, follows its weaponObj to PlayerWeapons and on to the weapon in hand,
 * and turns what it finds into widget positions, alphas and text. Timed effects keep no countdown
 * here: each is worked out again from the game time of the last hit, hurt or pickup, so a new
 * event restarts its effect simply by moving that time. What was decided is also left in reflected
 * fields such as crossOffset and directionShown.
 */
#include "platform/kit/PlayerHud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

namespace kit {

void PlayerHud::reflect(engine::TypeBuilder<PlayerHud>& t) {
    t.ENGINE_FIELD(PlayerHud, crossTop)
        .ENGINE_FIELD(PlayerHud, crossBottom)
        .ENGINE_FIELD(PlayerHud, crossLeft)
        .ENGINE_FIELD(PlayerHud, crossRight)
        .ENGINE_FIELD(PlayerHud, hitMarker)
        .ENGINE_FIELD(PlayerHud, damageFlash)
        .ENGINE_FIELD(PlayerHud, dirTop)
        .ENGINE_FIELD(PlayerHud, dirBottom)
        .ENGINE_FIELD(PlayerHud, dirLeft)
        .ENGINE_FIELD(PlayerHud, dirRight)
        .ENGINE_FIELD(PlayerHud, lowHealth)
        .ENGINE_FIELD(PlayerHud, healthFill)
        .ENGINE_FIELD(PlayerHud, ammoText)
        .ENGINE_FIELD(PlayerHud, grenadeText)
        .ENGINE_FIELD(PlayerHud, healthText)
        .ENGINE_FIELD(PlayerHud, scopeOverlay)
        .ENGINE_FIELD(PlayerHud, scopeShown)
        .ENGINE_FIELD(PlayerHud, pickupText)
        .ENGINE_FIELD(PlayerHud, pickupTime)
        .ENGINE_FIELD(PlayerHud, crossGap)
        .ENGINE_FIELD(PlayerHud, crossPerDegree)
        .ENGINE_FIELD(PlayerHud, hitMarkerTime)
        .ENGINE_FIELD(PlayerHud, flashTime)
        .ENGINE_FIELD(PlayerHud, directionTime)
        .ENGINE_FIELD(PlayerHud, crossOffset)
        .ENGINE_FIELD(PlayerHud, hitMarkerShown)
        .ENGINE_FIELD(PlayerHud, lowHealthShown)
        .ENGINE_FIELD(PlayerHud, directionShown)
        .executionOrder(200);
}

// Takes a null image so that a widget left unassigned is simply skipped, and clamps so callers may
// pass a fade that overshoots. Only alpha changes; the tint stays as it was.
static void setAlpha(engine::Image* img, float a) {
    if (img) img->color.a = std::clamp(a, 0.0f, 1.0f);
}

// Static, so it walks the chain from player to weapon itself and needs no HUD object. A missing
// link anywhere on the way gives false, as do a dead player and the third-person view.
bool PlayerHud::lookingThroughScope() {
    PlayerCharacter* pc = PlayerCharacter::Instance.get();
    PlayerWeapons* pw = pc && pc->weaponObj ? pc->weaponObj->getComponent<PlayerWeapons>() : nullptr;
    WeaponBehaviour* w = pw ? pw->CurrentWeaponBehaviour.get() : nullptr;
    if (!w || !w->lookingThroughScope() || pc->dead) return false;
    CameraRig* rig = CameraRig::find();
    return !(rig && rig->thirdPersonActive());
}

void PlayerHud::onFrame() {
    PlayerCharacter* pc = PlayerCharacter::Instance.get();
    if (!pc) return;
    float now = float(runtime().time().time);
    PlayerWeapons* pw = pc->weaponObj ? pc->weaponObj->getComponent<PlayerWeapons>() : nullptr;
    WeaponBehaviour* w = pw ? pw->CurrentWeaponBehaviour.get() : nullptr;

    // Crosshair: the gap shows the cone the next shot may go in; hidden in the sights.
    float spread = w ? w->currentSpread : 0.0f;
    // With the default fields a spread of 2 gives 10 + 2 * 7 = 24 canvas units; with no weapon the
    // spread is 0 and the gap stays at 10.
    crossOffset = crossGap + spread * crossPerDegree;
    // Over the shoulder there are no sights to look through: the crosshair stays.
    CameraRig* rig = CameraRig::find();
    bool thirdPerson = rig && rig->thirdPersonActive();
    bool showCross = (!pc->zoomed || thirdPerson) && w && w->kind == WeaponKind::Gun;
    struct Arm {
        engine::Rect* r;
        engine::Vec2 dir;
    } arms[] = {{crossTop.get(), {0, -1}}, {crossBottom.get(), {0, 1}}, {crossLeft.get(), {-1, 0}}, {crossRight.get(), {1, 0}}};
    for (auto& a : arms) {
        if (!a.r) continue;
        // Canvas y grows downwards, so the top arm's direction is (0, -1): at an offset of 24 it
        // sits at (0, -24). Arms keep moving while hidden, since only their alpha is cut.
        a.r->position = a.dir * crossOffset;
        if (auto* img = a.r->getComponent<engine::Image>()) setAlpha(img, showCross ? 0.9f : 0.0f);
    }

    bool scope = lookingThroughScope();
    // The overlay is touched only when the answer changes, so it has to start in the state that
    // scopeShown starts with.
    if (scope != scopeShown) {
        scopeShown = scope;
        if (auto* o = scopeOverlay.get()) o->setActive(scope);
    }

    // Reads the weapon in hand only. With the default time, a hit at 10.0 shows the marker until
    // 10.18.
    hitMarkerShown = w && now < w->lastHitTime + hitMarkerTime;
    setAlpha(hitMarker.get(), hitMarkerShown ? 1.0f : 0.0f);

    // Hurt: a red flash, and the edge of the screen the shot came from lights up.
    float since = now - pc->lastHitTime;
    // Fades in a straight line: 0.35 at the hit, 0.175 halfway through flashTime, then 0. The
    // comparison also keeps a flashTime of 0 from being divided by once the hit is in the past.
    setAlpha(damageFlash.get(), since < flashTime ? 0.35f * (1 - since / flashTime) : 0.0f);
    directionShown = -1;
    if (since < directionTime) {
        if (engine::Camera* cam = engine::Camera::main()) {
            engine::Vec3 f = cam->transform().forward(), r = cam->transform().right();
            engine::Vec3 d = pc->lastHitDirection;
            // Projects the hit direction on the camera's forward and right axes, leaving height
            // out. The larger part picks the edge: fx = 0.3 and rx = -0.8 give 3, the left; a tie
            // goes to front or back. This is redone each frame, so the mark moves to another edge
            // as the view turns. Without a camera it stays -1 and all four edges are dark.
            float fx = f.x * d.x + f.z * d.z, rx = r.x * d.x + r.z * d.z;
            if (std::abs(fx) >= std::abs(rx)) directionShown = fx >= 0 ? 0 : 2;
            else directionShown = rx >= 0 ? 1 : 3;
        }
    }
    float dirA = since < directionTime ? 0.8f * (1 - since / directionTime) : 0.0f;
    setAlpha(dirTop.get(), directionShown == 0 ? dirA : 0);
    setAlpha(dirRight.get(), directionShown == 1 ? dirA : 0);
    setAlpha(dirBottom.get(), directionShown == 2 ? dirA : 0);
    setAlpha(dirLeft.get(), directionShown == 3 ? dirA : 0);

    lowHealthShown = pc->isLowHealth() && !pc->dead;
    // Swings between 0.05 and 0.45 about once a second (2 * pi / 6 s). Death replaces the pulse
    // with a steady 0.5.
    float pulse = 0.25f + 0.2f * std::sin(now * 6.0f);
    setAlpha(lowHealth.get(), lowHealthShown ? pulse : pc->dead ? 0.5f : 0.0f);

    float frac = pc->maximumHitPoints > 0 ? pc->hitPoints / pc->maximumHitPoints : 0;
    if (auto* fill = healthFill.get()) {
        fill->fillAmount = std::clamp(frac, 0.0f, 1.0f);
        fill->color = lowHealthShown ? engine::Color{0.9f, 0.2f, 0.15f, 1} : engine::Color{0.35f, 0.85f, 0.4f, 1};
    }
    char buf[48];
    if (auto* l = healthText.get()) {
        // Rounded up so that a player with 0.4 points left reads 1 and not 0.
        std::snprintf(buf, sizeof buf, "%d", int(std::ceil(pc->hitPoints)));
        if (l->text != buf) l->text = buf;
    }
    if (auto* l = ammoText.get()) {
        if (w && w->kind == WeaponKind::Gun) std::snprintf(buf, sizeof buf, "%d / %d", w->bulletsLeft, w->ammo);
        else buf[0] = 0;
        // Comes after the count so that it overwrites it in the shared buffer while reloading.
        if (w && w->reloading) std::snprintf(buf, sizeof buf, "RELOADING");
        if (l->text != buf) l->text = buf;
    }
    // Rounds picked up: "+30" rises from the ammunition count and fades.
    if (engine::Label* l = pickupText.get()) {
        // Without PlayerWeapons the age is set to pickupTime, which already counts as over, so the
        // label stays hidden.
        const float since = pw ? now - pw->lastPickupTime : pickupTime;
        const bool shown = pw && pw->lastPickupRounds > 0 && since >= 0 && since < pickupTime;
        if (engine::Rect* r = l->getComponent<engine::Rect>()) {
            // The resting place is read once, before the first write below. Reading it later would
            // take in the rise and let the label creep upwards.
            if (!pickupKnown_) pickupAt_ = r->position, pickupKnown_ = true;
            r->position = pickupAt_ - engine::Vec2(0, shown ? 26 * since / pickupTime : 0);
        }
        if (shown) {
            std::snprintf(buf, sizeof buf, "+%d", pw->lastPickupRounds);
            if (l->text != buf) l->text = buf;
        }
        // Stays at full alpha for the first 60% of pickupTime, where 2.5 * (1 - 0.6) = 1, then
        // fades to 0 at the end.
        l->color.a = shown ? std::min(1.0f, 2.5f * (1 - since / pickupTime)) : 0.0f;
    }
    if (auto* l = grenadeText.get()) {
        WeaponBehaviour* g = pw ? pw->grenadeWeapon() : nullptr;
        std::snprintf(buf, sizeof buf, "%d", g ? g->ammo : 0);
        if (l->text != buf) l->text = buf;
    }
}

}  // namespace kit
