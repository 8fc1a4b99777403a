#pragma once
// The level's list of soldiers (on the object named "NPC Manager"): who is alive, the
// closest-target query that picks a soldier's target, and the player's move order.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"
#include "platform/kit/Hits.h"

namespace kit {

class NPCRecord;

class NPCRegistry : public engine::Component, public PointUseHandler {
    ENGINE_TYPE(NPCRegistry)
    static void reflect(engine::TypeBuilder<NPCRegistry>& t);
    static constexpr const char* kObjectName = "NPC Manager";

    std::vector<engine::Ref<NPCRecord>> Npcs;
    float gridCellSize = 16;  // the query's spatial grid

    void Register(NPCRecord& npc);
    void Unregister(NPCRecord& npc);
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
    struct Cell {
        int head = -1;
        int cx = 0, cz = 0;
        uint64_t stamp = 0;
    };
    void rebuildGrid();
    int cellSlot(int cx, int cz) const;

    // The grid: entries hashed into cells, chained through next_; rebuilt once a frame.
    std::vector<Cell> cells_;
    std::vector<int> next_;
    std::vector<engine::Vec3> pos_;
    std::vector<NPCRecord*> live_;
    std::vector<int> order_;  // registry index of each live entry (ties go to the earlier)
    uint64_t builtFrame_ = ~0ull;
    uint64_t stamp_ = 0;
    int minCx_ = 0, maxCx_ = 0, minCz_ = 0, maxCz_ = 0;
};

}  // namespace kit
