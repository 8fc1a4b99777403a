#pragma once
// What a level file says, before it becomes objects: the records the parser reads.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Value.h"

namespace sortie {

using engine::Color;
using engine::Vec3;

// A field set by name on a component through its reflection ("attackRange=40").
struct FieldOverride {
    std::string name;
    engine::Value value;
};

// A solid or visual piece of the level. Kinds: ground, box, wall, building, cover,
// ramp, road, water, and the props (their recipes are in PropRecipe.cpp).
struct LevelPiece {
    int line = 0;
    std::string kind;
    Vec3 position{0};   // centre of the footprint, at the piece's foot (ramps: start)
    Vec3 size{1};       // width (x), height (y), depth (z) before the yaw
    Vec3 end{0};        // ramps and walls: the far end
    float yaw = 0;      // degrees about +Y
    float scale = 1;    // props
    std::string material;  // empty: the level's default for the kind
};

struct LevelLight {
    int line = 0;
    Vec3 position{0};
    float range = 14;
    float intensity = 1.6f;
    Color color{1, 0.78f, 0.5f, 1};
    bool post = true;  // a lamp post under it
};

struct LevelWaypoints {
    int line = 0;
    std::string name;
    std::vector<Vec3> points;  // y < -1000: stands on whatever is below
};

struct NpcPlacement {
    int line = 0;
    std::string name;
    std::string templ;  // Rifleman, Hunter, Sniper, Heavy, Ally... or a template path
    Vec3 position{0};
    bool groundY = true;  // y was not written: stand on the surface below
    float yaw = 0;
    std::string patrol;  // waypoint group
    // Parent object under the level: "NPCs", or a team that a match switches on later
    // (any other group is built switched off).
    std::string group = "NPCs";
    std::vector<FieldOverride> fields;
    bool ally() const;
};

struct LevelTrigger {
    int line = 0;
    std::string name;
    Vec3 position{0};
    Vec3 size{4, 3, 4};
    std::vector<FieldOverride> fields;  // on the move trigger
};

struct LevelSpawner {
    int line = 0;
    std::string name;
    std::string templ;
    Vec3 position{0};
    bool groundY = true;
    float yaw = 0;
    std::string patrol;
    std::vector<FieldOverride> fields;  // on the spawner
};

struct LevelViewpoint {
    int line = 0;
    Vec3 position{0};
    Vec3 euler{0};
};

struct LevelAir {
    std::string sky = "day";  // day, dusk, dawn, overcast, night
    Color ambient{0.42f, 0.45f, 0.52f, 1};
    bool fog = true;
    float fogStart = 60, fogEnd = 260;
    Color fogColor{0.72f, 0.78f, 0.86f, 1};
    Color skyTop{0.25f, 0.46f, 0.8f, 1}, skyHorizon{0.74f, 0.82f, 0.92f, 1}, skyBottom{0.42f, 0.4f, 0.37f, 1};
    float sunPitch = 48, sunYaw = 35, sunIntensity = 1.05f;
    Color sunColor{1, 0.95f, 0.86f, 1};
};

struct LevelData {
    std::string file;
    std::string title;
    LevelAir air;
    // Default material names by piece kind ("ground" -> "sand").
    std::vector<std::pair<std::string, std::string>> materials;
    Vec3 playerStart{0};
    bool playerGroundY = true;
    float playerYaw = 0;
    bool hasPlayer = false;
    std::vector<LevelPiece> pieces;
    std::vector<LevelLight> lights;
    std::vector<LevelWaypoints> waypoints;
    std::vector<NpcPlacement> npcs;
    std::vector<LevelTrigger> triggers;
    std::vector<LevelSpawner> spawners;
    std::vector<LevelViewpoint> views;
    // Match arenas: team spawn and respawn points.
    struct TeamPoint {
        int line = 0;
        std::string name;  // "PlayerSpawn", "Respawn", "AllySpawn", "EnemySpawn"...
        Vec3 position{0};
        float yaw = 0;
    };
    std::vector<TeamPoint> points;

    const LevelWaypoints* group(const std::string& name) const;
    std::string materialFor(const std::string& kind) const;
    int hostileCount() const;  // placed NPCs not on the player's side
};

}  // namespace sortie
