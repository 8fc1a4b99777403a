/*
 * Each frame a pickup turns, checks whether the player stands close enough and offers its rounds
 * to the player's weapons. Once rounds are accepted it is marked taken, and it switches itself off
 * on its next frame.
 */
#include "platform/kit/AmmoPickup.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerWeapons.h"

namespace kit {

void AmmoPickup::reflect(engine::TypeBuilder<AmmoPickup>& t) {
    t.ENGINE_FIELD(AmmoPickup, rounds)
        .ENGINE_FIELD(AmmoPickup, reach)
        .ENGINE_FIELD(AmmoPickup, lifetime)
        .ENGINE_FIELD(AmmoPickup, spin)
        .ENGINE_FIELD(AmmoPickup, taken);
}

// Runs each time the pool lays it again, so the lifetime counts from the latest drop.
void AmmoPickup::onEnabled() { since_ = float(runtime().time().time); }

void AmmoPickup::onFrame() {
    const float now = float(runtime().time().time), dt = runtime().time().deltaTime;
    // Picked up or lain too long: back to the pool it came from.
    if (taken || now > since_ + lifetime) {
        gameObject().setActive(false);
        return;
    }
    if (dt > 0) transform().setLocalRotation(transform().localRotation() * engine::math::euler({0, spin * dt, 0}));
    PlayerCharacter* pc = PlayerCharacter::Instance.get();
    if (!pc || pc->dead || !pc->gameObject().activeInHierarchy()) return;
    const engine::Vec3 d = pc->transform().position() - transform().position();
    // Compares squares to spare a root: 1 m by 0.8 m gives 1.64, within 1.3 squared, 1.69. Height
    // is checked apart, so a player on another floor does not take it.
    if (d.x * d.x + d.z * d.z > reach * reach || std::abs(d.y) > 1.6f) return;
    PlayerWeapons* pw = pc->weaponObj ? pc->weaponObj->getComponent<PlayerWeapons>() : nullptr;
    // With every gun full it stays where it lies, for later.
    if (pw && pw->TakeAmmo(rounds) > 0) taken = true;
}

}  // namespace kit
