#pragma once
// The physics and render layers the kit and the game agree on, and the masks built from them.
#include <cstdint>

namespace kit::layers {

constexpr int kDefault = 0;       // level geometry: walls, props, cover
constexpr int kTrigger = 2;       // trigger volumes (water, move triggers); nothing casts at them
constexpr int kWeaponView = 8;    // first-person weapon models: drawn by the weapon camera only, no colliders
constexpr int kPlayerBody = 9;    // the player's visible third-person body (hidden in first person)
constexpr int kGround = 10;       // terrain and floors
constexpr int kPlayer = 11;       // the player's capsule and lean collider: what NPCs see and shoot
constexpr int kDeadBody = 12;     // NPCs that have died: no longer hit, seen or aimed at
constexpr int kEnemy = 13;        // hostile NPC bodies and practice targets: automatic fire aims at these
constexpr int kProjectile = 14;   // thrown grenades
constexpr int kAlly = 20;         // NPCs of the player's side

constexpr uint32_t bit(int layer) { return 1u << uint32_t(layer); }

// What an NPC's eyes and shots test: layers 0, 10, 11, 13 and 20.
constexpr uint32_t kNpcSightMask = 1059841u;
static_assert(kNpcSightMask == (bit(kDefault) | bit(kGround) | bit(kPlayer) | bit(kEnemy) | bit(kAlly)));
// What the player's bullets and use action hit: everything solid but the player.
constexpr uint32_t kPlayerBulletMask = bit(kDefault) | bit(kGround) | bit(kEnemy) | bit(kAlly);
// What grenade blasts reach (cover is tested separately with a line cast).
constexpr uint32_t kExplosionMask = bit(kDefault) | bit(kGround) | bit(kPlayer) | bit(kEnemy) | bit(kAlly);
// What blocks a blast or the lean: level geometry.
constexpr uint32_t kWorldMask = bit(kDefault) | bit(kGround);
// What the main camera draws in first person (no weapon view, no own body).
constexpr uint32_t kFirstPersonCulling = ~(bit(kWeaponView) | bit(kPlayerBody));
// What the main camera draws in third person.
constexpr uint32_t kThirdPersonCulling = ~bit(kWeaponView);

}  // namespace kit::layers
