#pragma once
// The game's kill report in the NPCs' damage component: every death goes to the one
// receiver listening in this scene (the live mission's manager), which decides what it counts.
namespace engine {
class Object;
}  // namespace engine

namespace kit {
class NPCDamage;
struct DamageInfo;
}  // namespace kit

namespace sortie {

// Whoever counts the deaths of a scene.
class KillReceiver {
public:
    virtual void countKill(kit::NPCDamage& dying) = 0;

protected:
    ~KillReceiver() = default;
};

class KillReport {
public:
    // Installs the report into the kit (once, when the game's types are registered).
    static void install();
    // From now on `receiver` counts every death, for as long as `owner` (the object it is
    // part of) lives; the latest to listen takes over.
    static void listen(const engine::Object& owner, KillReceiver& receiver);
    // Stops `receiver`, unless another took over since.
    static void stopListening(const KillReceiver& receiver);
    // One soldier died: the receiver listening counts it; with none, nothing is counted.
    static void report(kit::NPCDamage& dying, const kit::DamageInfo& blow);
};

}  // namespace sortie
