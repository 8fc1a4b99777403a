#pragma once
// Turns a level's records into objects: the solid and visual pieces, lights, the
// air, waypoint groups, NPCs (object templates with their AI fields set by name),
// move triggers, spawners, team points and views.
#include <string>
#include <vector>

#include "level/LevelData.h"
#include "platform/engine/Runtime.h"

namespace sortie {

struct LevelBuildOptions {
    // Where NPC templates are found: "<folder><Name>.json" unless the name is a path.
    std::string npcTemplates = "templates/npc/";
    // Material table: names to texture, colour and tiling.
    std::string materials = "levels/materials.json";
};

// One box the level's colliders make, for placement checks and tests.
struct LevelSolid {
    int line;
    std::string kind;
    Vec3 centre;  // of the footprint, at the foot
    Vec3 size;
    float yaw;
};

class LevelBuilder {
public:
    // Checks placements (every NPC, spawner, waypoint and the player start on a surface,
    // none inside a solid) and snaps them onto the surface below: LevelError otherwise.
    static void settle(LevelData& data);
    // The solids the level's colliders make (boxes; props by their collision box).
    static std::vector<LevelSolid> solids(const LevelData& data);

    // Builds the level as an inactive child "Level" of `parent`, sets the NPCs' and the
    // kit components' fields by name, then switches it on. `data` must be settled.
    static engine::GameObject& build(engine::Runtime& rt, const LevelData& data, engine::GameObject& parent,
                                     const LevelBuildOptions& options = {});
    static std::string npcTemplatePath(const std::string& name, const LevelBuildOptions& options);
};

}  // namespace sortie
