#pragma once
// The game's kill report in the NPCs' damage component: every death in a mission counts
// toward the mission's objective, whichever side the soldier was on.
namespace kit {
class NPCDamage;
struct DamageInfo;
}  // namespace kit

namespace sortie {

class KillReport {
public:
    // Installs the report into the kit (once, when the game's types are registered).
    static void install();
    // One soldier died: in a mission the mission manager counts it.
    static void report(kit::NPCDamage& dying, const kit::DamageInfo& blow);
};

}  // namespace sortie
