#pragma once
// The game's kill report in the NPCs' damage component: in a mission every death counts
// toward the mission's objective, whichever side the soldier was on; in the bot match it
// counts for the side the soldier did not fight on.
namespace kit {
class NPCDamage;
struct DamageInfo;
}  // namespace kit

namespace sortie {

class KillReport {
public:
    // Installs the report into the kit (once, when the game's types are registered).
    static void install();
    // One soldier died: the manager live in this scene counts it.
    static void report(kit::NPCDamage& dying, const kit::DamageInfo& blow);
};

}  // namespace sortie
