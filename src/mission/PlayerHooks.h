#pragma once
// The game's hooks inside the kit's player and weapons: registration for the managers,
// health packs, the health bar, the starting weapon, grenade stock, the weapon rig, automatic fire.
namespace kit {
class PlayerCharacter;
class PlayerWeapons;
class WeaponBehaviour;
}  // namespace kit

namespace sortie {

class PlayerHooks {
public:
    // Installs every hook into the kit's hook points (once at start-up; again is harmless).
    static void install();

    // Which manager runs the play in the loaded scene. The mode flags say what the menus
    // chose; only a manager that is alive in this scene counts.
    enum class Play { None, Mission, Match };
    static Play livePlay();
    static bool sniperMission();  // isSniper set and isAssault not

    // The hooks themselves (public for tests).
    static void useHealthPack(kit::PlayerCharacter& player);
    static void afterHealthRegeneration(kit::PlayerCharacter& player);
    static void weaponsSetupBegin(kit::PlayerWeapons& weapons);
    static void weaponsSetupEnd(kit::PlayerWeapons& weapons);
    static void grenadeThrowStarted(kit::PlayerWeapons& weapons);
    static void weaponsLateFrame(kit::PlayerWeapons& weapons);
    static void automaticFire(kit::WeaponBehaviour& weapon);
    static float lookSensitivity();

    // A stored weapon number that names no weapon of the order falls back to entry 0, with a
    // warning naming `what` (none when null).
    static int checkedWeaponIndex(kit::PlayerWeapons& weapons, int stored, const char* what);
};

}  // namespace sortie
