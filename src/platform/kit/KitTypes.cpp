/*
 * Registers the kit's component classes with the engine's type system through a single function,
 * in three batches: roughly the player's body, movement and view; weapons, effects and practice
 * objects; and touch controls, HUD and ammo.
 */
#include "platform/kit/KitTypes.h"

#include "platform/engine/Reflection.h"
#include "platform/kit/AllyMarkers.h"
#include "platform/kit/AmmoDrops.h"
#include "platform/kit/AmmoPickup.h"
#include "platform/kit/Body.h"
#include "platform/kit/CameraAnimation.h"
#include "platform/kit/DeathScreen.h"
#include "platform/kit/Effects.h"
#include "platform/kit/Grenade.h"
#include "platform/kit/GunSway.h"
#include "platform/kit/HideInScope.h"
#include "platform/kit/ImpactMarks.h"
#include "platform/kit/IronSights.h"
#include "platform/kit/Look.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerHud.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerMover.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/PracticeTarget.h"
#include "platform/kit/PracticeYard.h"
#include "platform/kit/SupplyCrate.h"
#include "platform/kit/ThirdPersonCharacter.h"
#include "platform/kit/TouchButton.h"
#include "platform/kit/TouchControls.h"
#include "platform/kit/TouchLookArea.h"
#include "platform/kit/TouchStick.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WaterZone.h"
#include "platform/kit/WeaponBehaviour.h"
#include "platform/kit/WorldRecenter.h"

namespace kit {

// A new component class needs its header included above and its name added to one of these lists.
// The compiler does not report a class that is left out; this function simply does not register
// it.
void registerKitTypes() {
    engine::registerTypes<Body, PlayerCharacter, Walker, PlayerInput, Look, IronSights, GunSway, CameraAnimation,
                          ThirdPersonCharacter, PlayerMover, WorldRecenter, WaterZone>();
    engine::registerTypes<PlayerWeapons, WeaponBehaviour, Grenade, ImpactMarks, Effects, SupplyCrate, PracticeTarget, PracticeYard>();
    engine::registerTypes<TouchControls, TouchStick, TouchLookArea, TouchButton, PlayerHud, HideInScope,
                          DeathScreen, AllyMarkers, AmmoPickup, AmmoDrops>();
}

}  // namespace kit
