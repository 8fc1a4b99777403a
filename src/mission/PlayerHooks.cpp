#include "mission/PlayerHooks.h"

#include <algorithm>
#include <string>

#include "core/GamesManeger.h"
#include "core/GlobalValue.h"
#include "menu/Setting.h"
#include "mission/MatchManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/Hits.h"
#include "platform/kit/HookPoints.h"
#include "platform/kit/Layers.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"
#include "store/unlockWeapon.h"

namespace sortie {

void PlayerHooks::install() {
    kit::HookPoints::useHealthPack = &useHealthPack;
    kit::HookPoints::afterHealthRegeneration = &afterHealthRegeneration;
    kit::HookPoints::weaponsSetupBegin = &weaponsSetupBegin;
    kit::HookPoints::weaponsSetupEnd = &weaponsSetupEnd;
    kit::HookPoints::grenadeThrowStarted = &grenadeThrowStarted;
    kit::HookPoints::weaponsLateFrame = &weaponsLateFrame;
    kit::HookPoints::weaponFrameStart = &automaticFire;
    kit::HookPoints::lookSensitivity = &lookSensitivity;
}

PlayerHooks::Play PlayerHooks::livePlay() {
    // The flags can name a manager this scene lacks (isAssault is never cleared; neither flag
    // is set when the picker never ran), so the live manager decides.
    if (!MissionShell::live()) return Play::None;
    return MissionShell::liveAs<MatchManager>() ? Play::Match : Play::Mission;
}

bool PlayerHooks::sniperMission() {
    if (livePlay() == Play::Match) return false;  // the match plays the assault weapons
    GamesManeger* g = GamesManeger::Instance.get();
    return g && g->isSniper && !g->isAssault;
}

void PlayerHooks::useHealthPack(kit::PlayerCharacter& player) {
    // A fallen player is past healing: the pack stays in stock.
    if (player.dead) return;
    const int packs = engine::Prefs::active().storedInt(GlobalValue::Healths);
    if (packs >= 1 && player.hitPoints < player.maxRegenHealth) {
        player.HealPlayer(player.healthRegenRate + 10);
        GlobalValue::add(GlobalValue::Healths, -1);
    }
}

void PlayerHooks::afterHealthRegeneration(kit::PlayerCharacter& player) {
    // In a mission the player's own bar shows the hit points; the match sends them to its own.
    if (auto* match = MissionShell::liveAs<MatchManager>()) {
        if (auto* bar = match->HeathSlider.get()) bar->setValueWithoutNotify(player.hitPoints);
        return;
    }
    if (auto* bar = player.healthSlider.get()) bar->setValueWithoutNotify(player.hitPoints);
}

int PlayerHooks::checkedWeaponIndex(kit::PlayerWeapons& weapons, int stored, const char* what) {
    // The grenade slot is thrown off-hand, never held.
    if (kit::WeaponBehaviour* w = weapons.weaponAt(stored); w && w->kind != kit::WeaponKind::Grenade) return stored;
    if (!what) return 0;
    engine::Log::warning(std::string("Stored ") + what + " " + std::to_string(stored) +
                         " is not a weapon of the player's weapon order; starting with entry 0");
    return 0;
}

void PlayerHooks::weaponsSetupBegin(kit::PlayerWeapons& weapons) {
    // The current weapon is the equipped assault weapon's, in every mode.
    // (The warning, if any, comes once, when the starting weapon is selected.)
    int i = checkedWeaponIndex(weapons, GlobalValue::AssaultPlayerWeapon(), nullptr);
    weapons.CurrentWeaponBehaviour = weapons.weaponAt(i);
}

void PlayerHooks::weaponsSetupEnd(kit::PlayerWeapons& weapons) {
    if (unlockWeapon* unlock = unlockWeapon::Instance.get()) unlock->UpdateData();
    int stored = sniperMission() ? GlobalValue::SniperPlayerWeapon() : GlobalValue::AssaultPlayerWeapon();
    int i = checkedWeaponIndex(weapons, stored, sniperMission() ? "SniperPlayerWeapon" : "AssaultPlayerWeapon");
    if (weapons.SelectWeapon(i)) return;
    // The equipped weapon is not carried (its ownership was lost): take the first carried one.
    engine::Log::warning("The equipped weapon " + std::to_string(i) + " is not carried; taking the first weapon carried");
    for (int k = 0; k < weapons.weaponCount(); ++k)
        if (weapons.SelectWeapon(k)) return;
}

void PlayerHooks::grenadeThrowStarted(kit::PlayerWeapons&) {
    // Never below 0, whatever the store held.
    if (engine::Prefs::active().storedInt(GlobalValue::Gernades) > 0) GlobalValue::add(GlobalValue::Gernades, -1);
    else GlobalValue::TotalGernades(0);
}

void PlayerHooks::weaponsLateFrame(kit::PlayerWeapons& weapons) {
    // In the match the rig follows the camera only while the spawned player is there.
    if (auto* match = MissionShell::liveAs<MatchManager>(); match && !match->playerSpawn) return;
    if (engine::Camera* cam = engine::Camera::main()) weapons.transform().setPosition(cam->transform().position());
}

void PlayerHooks::automaticFire(kit::WeaponBehaviour& weapon) {
    Setting* setting = Setting::Instence.get();
    if (!setting || !setting->isAutoFire) return;
    kit::PlayerCharacter* player = kit::PlayerCharacter::Instance.get();
    engine::Camera* cam = engine::Camera::main();
    if (!player || !cam || weapon.kind != kit::WeaponKind::Gun) return;
    kit::PlayerWeapons* weapons = weapon.weapons.get();
    if (weapons && weapons->CurrentWeaponBehaviour.get() != &weapon) return;
    kit::Walker* walker = player->walker.get();
    kit::PlayerInput* input = player->input.get();
    if (!input) return;
    const auto& ct = cam->transform();
    engine::QueryFilter filter(weapon.mask(), true);
    // As with shots: ignoring the capsule would pass by soldiers, who ignore it too.
    if (walker && walker->capsule && (weapon.mask() & kit::layers::bit(walker->capsule->gameObject().layer())))
        filter.ignore = walker->capsule.get();
    // Only at a target the spread still lands on: beyond it the magazine would go into the air.
    float reach = weapon.effectiveRange > 0 ? std::min(weapon.effectiveRange, weapon.range) : weapon.range;
    float length = reach + (walker ? walker->heightMod : 0.0f);
    engine::RaycastHit hit;
    auto& physics = weapon.runtime().system<engine::PhysicsWorld>();
    if (!physics.raycast(ct.position(), ct.forward(), length, hit, filter)) return;
    engine::GameObject* obj = hit.gameObject.get();
    if (!obj || obj->layer() != kit::layers::kEnemy) return;
    // A body still lying on the enemy layer is no enemy any more.
    if (kit::DamageReceiver* r = kit::findDamageReceiver(*obj); r && !r->acceptsHits()) return;
    input->fireHold = true;
}

float PlayerHooks::lookSensitivity() { return GlobalValue::LookSpeed(); }

}  // namespace sortie
