#pragma once
// The level's list of soldiers (on the object named "NPC Manager"): who is alive, the
// closest-target query that picks a soldier's target, and the player's move order.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/physics/SpatialGrid.h"
#include "platform/kit/Hits.h"

namespace kit {

class NPCRecord;

class NPCRegistry : public engine::Component, public PointUseHandler {
    ENGINE_TYPE(NPCRegistry)
    static void reflect(engine::TypeBuilder<NPCRegistry>& t);
    static constexpr const char* kObjectName = "NPC Manager";

    std::vector<engine::Ref<NPCRecord>> Npcs;

    void Register(NPCRecord& npc);
    void Unregister(NPCRecord& npc);
    // Soldiers still to come (built ahead by a spawner): the lists keep room for them.
    void expect(int soldiers);
    int liveCount() const;

    // Picks `asker`'s target: the nearest hostile soldier within range, or the player
    // when nearer still (and the asker takes the player at all). Writes the asker's fields.
    void closestTarget(engine::GameObject& askerObject, NPCRecord& asker, engine::Vec3 position, float range,
                       int faction);
    // Every ally that follows the player (or holds an ordered point) runs to `point`.
    void onPointUsed(const engine::Vec3& point) override;
    void MoveOrder(engine::Vec3 point) { onPointUsed(point); }

    static bool hostile(int own, int other);

private:
    void rebuildGrid();

    // Soldiers' positions binned on the ground, rebuilt once a frame; id i is live_[i].
    engine::SpatialGrid grid_{16};
    std::vector<NPCRecord*> live_;
    uint64_t builtFrame_ = ~0ull;
    int expected_ = 0;
    void makeRoom();
};

}  // namespace kit
