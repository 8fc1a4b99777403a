#pragma once
// A soldier's hit points: takes hits (from its body parts or directly), turns the
// soldier against whoever hurt it, and on death stops it, reports it and lets it fall.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/kit/Hits.h"

namespace engine {
class Collider;
}

namespace kit {

class NPCRecord;

class NPCDamage : public engine::Component, public DamageReceiver {
    ENGINE_TYPE(NPCDamage)
    static void reflect(engine::TypeBuilder<NPCDamage>& t);

    // Everyone who wants to hear of a death (the game's kill report among them) gets
    // the dying component and the blow that killed it.
    using DeathHook = std::function<void(NPCDamage&, const DamageInfo&)>;
    // The game's kill report: runs once per death, after the death event and before the fall.
    static void setKillReport(DeathHook hook);
    static const DeathHook& killReport();

    float hitPoints = 100;
    float initialHitPoints = 0;  // taken from hitPoints on the first hit or frame when left 0
    float backstabMultiplier = 6;  // a blow from behind that the soldier never saw coming
    float removeBodyTime = 12;     // seconds the body lies before it is taken away
    float fallTime = 0.6f;
    float painChance = 0.6f;
    float painVol = 0.8f;
    std::vector<engine::AudioClipRef> painSnds;
    std::vector<engine::AudioClipRef> dieSnds;
    bool dropsMagazine = true;  // leaves one on the ground where it falls (the scene's AmmoDrops)

    void takeDamage(const DamageInfo& hit) override;
    bool acceptsHits() const override { return !dead_ && hitPoints > 0; }
    bool dead() const { return dead_; }
    // Listeners of this soldier's own death event (the spawner, a level script...).
    void addDeathListener(DeathHook hook) { listeners_.push_back(std::move(hook)); }

    void onFirstFrame() override;
    // Sizes the death's lists ahead (a soldier built before it comes in).
    void prepare();

private:
    void die(const DamageInfo& hit);
    void turnAgainstAttacker(NPCRecord& ai, const DamageInfo& hit, float before);
    void flinch(NPCRecord* ai, const DamageInfo& hit);
    engine::Routine fall();

    bool dead_ = false;
    float lastPainTime_ = -10;
    // One blast reaches a soldier through several body parts: it counts once.
    uint64_t blastFrame_ = ~0ull;
    engine::Handle blastSource_{};
    std::vector<DeathHook> listeners_;
    std::vector<engine::Collider*> colliders_;  // sized at the first frame: a death allocates nothing
    engine::Routine fall_;      // made at the first frame, started at death
    engine::Vec3 fallAway_{0, 0, 1};  // which way the body topples
    int deathKind_ = 1;               // the animator's Death: 1 forward, 2 backward, 3 crumpled
};

}  // namespace kit
