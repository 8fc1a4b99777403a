#pragma once
// Where the game reaches into the player's side of the kit. The kit calls each hook at its
// moment when the game has installed one; with none installed the kit does its own default.
namespace kit {

class PlayerCharacter;
class PlayerWeapons;
class WeaponBehaviour;

struct HookPoints {
    // The health-pack button (no arguments, no result).
    static inline void (*useHealthPack)(PlayerCharacter& player) = nullptr;
    // Every frame right after the player's health regeneration (drives the health bar).
    static inline void (*afterHealthRegeneration)(PlayerCharacter& player) = nullptr;
    // First frame of the weapons: before the kit's own set-up (may set the current weapon
    // behaviour), and at the end of it (grants owned weapons, selects the starting weapon).
    static inline void (*weaponsSetupBegin)(PlayerWeapons& weapons) = nullptr;
    static inline void (*weaponsSetupEnd)(PlayerWeapons& weapons) = nullptr;
    // Right after an off-hand grenade throw has started.
    static inline void (*grenadeThrowStarted)(PlayerWeapons& weapons) = nullptr;
    // After all per-frame updates (places the weapon rig).
    static inline void (*weaponsLateFrame)(PlayerWeapons& weapons) = nullptr;
    // At the start of each weapon's per-frame update (automatic fire).
    static inline void (*weaponFrameStart)(WeaponBehaviour& weapon) = nullptr;
    // The look sensitivity the player chose; < 0 when none is stored.
    static inline float (*lookSensitivity)() = nullptr;

    static void clear() {
        useHealthPack = nullptr;
        afterHealthRegeneration = nullptr;
        weaponsSetupBegin = nullptr;
        weaponsSetupEnd = nullptr;
        grenadeThrowStarted = nullptr;
        weaponsLateFrame = nullptr;
        weaponFrameStart = nullptr;
        lookSensitivity = nullptr;
    }
};

}  // namespace kit
