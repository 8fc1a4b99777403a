// Every level that ships: it loads, its navmesh carries the player's start and every
// soldier, every patrol point can be walked to from the start, and it holds at least
// the enemies its mission asks for.
#include <filesystem>

#include "level/LevelBuilder.h"
#include "level/LevelLoader.h"
#include "level/LevelParser.h"
#include "LevelFixture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/kit/SupplyCrate.h"
#include "platform/engine/physics/PhysicsWorld.h"

using namespace engine;
using namespace sortie;

namespace {

struct Shipped {
    std::string file;  // under levels/
    const char* ladder;  // "gamesMission", "SniperMission" or null for the arena
    int index;
};

std::vector<Shipped> shipped() {
    std::vector<Shipped> out;
    char name[32];
    for (int i = 0; i < 24; ++i) {
        std::snprintf(name, sizeof name, "assault%02d", i + 1);
        out.push_back({name, "gamesMission", i});
    }
    for (int i = 0; i < 10; ++i) {
        std::snprintf(name, sizeof name, "sniper%02d", i + 1);
        out.push_back({name, "SniperMission", i});
    }
    out.push_back({"arena", nullptr, 0});
    return out;
}

int enemiesWanted(const char* ladder, int index) {
    Value gm = ContentLoader::readJson("templates/GameManager.json");
    for (auto& c : gm.find("components")->asList())
        if (c.find("type")->asString() == "GamesManeger")
            return int(c.find("fields")->find(ladder)->asList()[size_t(index)].find("NoofEnemy")->asInt());
    return -1;
}

class ShippedLevel : public levelfix::LevelTest, public ::testing::WithParamInterface<Shipped> {};
class SniperLevels : public levelfix::LevelTest {};
class AssaultLadder : public levelfix::LevelTest {};

TEST_P(ShippedLevel, LoadsWithAWalkableMeshAndItsEnemies) {
    const Shipped& s = GetParam();
    std::string path = "levels/" + s.file + ".lvl";
    // The root template the scenes list, as the gameplay scene holds it: switched off.
    Value root = ContentLoader::readJson("levels/" + s.file + ".json");
    GameObject& level = rt.instantiate(Template{"levels/" + s.file + ".json", root});
    ASSERT_FALSE(level.activeSelf());
    level.setActive(true);
    auto* loader = level.getComponent<LevelLoader>();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->built()) << loader->error();
    auto& nav = rt.system<NavigationWorld>();
    ASSERT_TRUE(nav.hasNavMesh());
    rt.stepFrames(3);

    Vec3 start = level.find("PlayerStart")->transform().position();
    EXPECT_TRUE(nav.isOnNavMesh(start, 0.6f)) << "the player's start " << start.x << " " << start.y << " " << start.z;

    // Every soldier stands on the mesh, the ones switched on by the agent's own test.
    int soldiers = 0;
    for (auto* agent : level.getComponentsInChildren<NavAgent>(true)) {
        ++soldiers;
        Vec3 p = agent->transform().position();
        Vec3 near(0);
        bool found = nav.samplePosition(p, 3, near);
        EXPECT_TRUE(nav.isOnNavMesh(p, 0.6f)) << agent->gameObject().name() << " at " << p.x << " " << p.y << " " << p.z
                                              << (found ? " (mesh near " : " (no mesh near") << near.x << " " << near.y
                                              << " " << near.z << ")";
        if (agent->isActiveAndEnabled()) {
            EXPECT_TRUE(agent->isOnNavMesh()) << agent->gameObject().name();
        }
    }
    EXPECT_GT(soldiers, 0);

    // Every waypoint can be walked to from the start.
    GameObject* groups = level.find("Level/Waypoints");
    ASSERT_NE(groups, nullptr);
    for (auto& g : groups->children())
        for (auto& wp : g->children()) {
            Vec3 p = wp->transform().position();
            EXPECT_EQ(nav.calculatePath(start, p), NavPathStatus::Complete)
                << g->name() << "/" << wp->name() << " at " << p.x << " " << p.z;
        }

    if (s.ladder) {
        int wanted = enemiesWanted(s.ladder, s.index);
        EXPECT_GE(loader->hostileCount(), wanted) << s.ladder << "[" << s.index << "]";
        // The longer assault missions outlast the ammunition carried in: crates on the way,
        // each where the player can walk up to it.
        if (std::string(s.ladder) == "gamesMission") {
            const auto crates = level.getComponentsInChildren<kit::SupplyCrate>(true);
            EXPECT_EQ(int(crates.size()), wanted >= 18 ? 2 : wanted >= 10 ? 1 : 0) << wanted << " kills asked";
            for (auto* crate : crates) {
                EXPECT_GT(crate->reach, 0);
                EXPECT_EQ(crate->grenades, 0) << "grenades come from the store";
                Vec3 p = crate->transform().position(), on(0);
                ASSERT_TRUE(nav.samplePosition(p, crate->reach, on)) << p.x << " " << p.z;
                EXPECT_LT(glm::length(Vec3(on.x - p.x, 0, on.z - p.z)), crate->reach);
                EXPECT_EQ(nav.calculatePath(start, on), NavPathStatus::Complete) << p.x << " " << p.z;
            }
        }
    } else {
        // The arena: both teams and their spawn and respawn points, in the root's own
        // children that a match scene can point at; the teams wait switched off.
        for (const char* p : {"PlayerSpawn", "Respawn", "AllySpawn", "EnemySpawn"}) {
            ASSERT_NE(level.find(p), nullptr) << p;
            EXPECT_NEAR(glm::length(level.find(p)->transform().position() - level.find(std::string("Level/Points/") + p)->transform().position()), 0, 1e-3f);
            EXPECT_TRUE(nav.isOnNavMesh(level.find(p)->transform().position(), 0.6f)) << p;
        }
        for (const char* team : {"PlayerTeam", "EnemyTeam"}) {
            GameObject* t = level.find(team);
            ASSERT_NE(t, nullptr) << team;
            EXPECT_FALSE(t->activeSelf());
            EXPECT_GE(t->children().size(), 3u) << team;
            if (t->children().size() > 0) {
                Vec3 p = t->children()[0]->transform().position();
                EXPECT_TRUE(nav.isOnNavMesh(p, 0.6f)) << team;
            }
        }
    }
}

// Every soldier an assault mission counts can be reached on foot from the start, or else
// seen from ground the player can walk, within a rifle's reach: a soldier on a ledge with
// no way up and no line of fire leaves the mission unwinnable.
TEST_P(ShippedLevel, EverySoldierCanBeReachedOrShot) {
    const Shipped& s = GetParam();
    if (!s.ladder || std::string(s.ladder) != "gamesMission") GTEST_SKIP() << "assault levels only";
    Value root = ContentLoader::readJson("levels/" + s.file + ".json");
    GameObject& level = rt.instantiate(Template{"levels/" + s.file + ".json", root});
    level.setActive(true);
    ASSERT_TRUE(level.getComponent<LevelLoader>()->built());
    rt.stepFrames(3);
    auto& nav = rt.system<NavigationWorld>();
    auto& physics = rt.system<PhysicsWorld>();
    const Vec3 start = level.find("PlayerStart")->transform().position();
    constexpr float kReach = 100.0f, kEye = 1.6f, kChest = 1.3f, kStep = 4.0f;

    // The walkable ground, gathered the first time a soldier cannot be walked to: a grid of
    // points on the mesh, on every storey a level builds, that a path from the start reaches.
    std::vector<Vec3> ground;
    auto gather = [&] {
        for (float x = -100; x <= 100; x += kStep)
            for (float z = -100; z <= 100; z += kStep)
                for (float y = 0; y <= 12; y += 3) {
                    Vec3 on(0);
                    if (nav.samplePosition(Vec3(x, y, z), 1.6f, on) && std::abs(on.y - y) <= 1.6f &&
                        nav.calculatePath(start, on) == NavPathStatus::Complete)
                        ground.push_back(on);
                }
    };

    auto partOf = [](GameObject* hit, GameObject& soldier) {
        for (GameObject* o = hit; o; o = o->parent())
            if (o == &soldier) return true;
        return false;
    };
    for (auto* agent : level.getComponentsInChildren<NavAgent>(true)) {
        Vec3 p = agent->transform().position();
        Vec3 on(0);
        if (nav.samplePosition(p, 1.0f, on) && nav.calculatePath(start, on) == NavPathStatus::Complete) continue;
        if (ground.empty()) gather();
        const Vec3 chest = p + Vec3(0, kChest, 0);
        bool seen = false;
        for (const Vec3& g : ground) {
            const Vec3 eye = g + Vec3(0, kEye, 0);
            if (glm::length(chest - eye) > kReach) continue;
            RaycastHit hit;
            if (!physics.linecast(eye, chest, hit, QueryFilter(~0u, true)) || partOf(hit.gameObject.get(), agent->gameObject()) ||
                glm::length(hit.point - chest) < 0.6f) {
                seen = true;
                break;
            }
        }
        EXPECT_TRUE(seen) << agent->gameObject().name() << " at " << p.x << " " << p.y << " " << p.z
                          << " cannot be walked to nor seen from walkable ground";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(shipped()),
                         [](const ::testing::TestParamInfo<Shipped>& i) { return i.param.file; });

// Sniper mission i (from 0), read and settled as the game builds it.
LevelData settledSniperLevel(int i, std::string& name) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "levels/sniper%02d.lvl", i + 1);
    name = buf;
    LevelData d = LevelParser::read(name);
    LevelBuilder::settle(d);
    return d;
}

// Sniper targets sit 80 to 250 m from the vantage point.
TEST_F(SniperLevels, TargetsAreFarButInReach) {
    for (int i = 0; i < 10; ++i) {
        std::string name;
        LevelData d = settledSniperLevel(i, name);
        int inBand = 0;
        for (auto& n : d.npcs) {
            if (n.ally()) continue;
            float dist = glm::length(Vec3(n.position.x, 0, n.position.z) - Vec3(d.playerStart.x, 0, d.playerStart.z));
            EXPECT_LE(dist, 260.f) << name << " " << n.name;
            inBand += dist >= 80 && dist <= 250;
        }
        EXPECT_GE(inBand, d.hostileCount() * 3 / 4) << name;
        EXPECT_GE(d.air.fogEnd, 400.f) << name << ": the fog hides the far targets";
    }
}

// A number field of a soldier template's component, as the template sets it.
double templateField(const std::string& templ, const char* component, const char* field) {
    Value t = ContentLoader::readJson("templates/npc/" + templ + ".json");
    for (auto& c : t.find("components")->asList())
        if (c.find("type")->asString() == component)
            if (const Value* v = c.find("fields")->find(field); v && v->isNumber()) return v->asNumber();
    return 0;
}

// Up the sniper ladder: nobody can fire back at the vantage point until the last two
// missions, where a marksman's rifle reaches it.
TEST_F(SniperLevels, OnlyTheLastMarksmenReachTheVantagePoint) {
    for (int i = 0; i < 10; ++i) {
        std::string name;
        LevelData d = settledSniperLevel(i, name);
        int reaching = 0;
        for (auto& n : d.npcs) {
            if (n.ally()) continue;
            double reach = templateField(n.templ, "AI", "shootRange");
            for (auto& f : n.fields)
                if (f.name == "shootRange" && f.value.isNumber()) reach = f.value.asNumber();
            reach = std::min(reach, templateField(n.templ, "NPCAttack", "range"));  // and his rifle's
            reaching += glm::length(n.position - d.playerStart) <= reach;
        }
        EXPECT_EQ(reaching > 0, i >= 8) << name << ": " << reaching << " soldiers can fire on the vantage point";
    }
}

}  // namespace

namespace {

// Up the ladder: more snipers, hunters and machine gunners, less cover for each soldier
// to take, quicker triggers.
TEST_F(AssaultLadder, GetsHarderAsItClimbs) {
    struct Tally {
        double hostiles = 0, snipers = 0, hunters = 0, heavies = 0, cover = 0, windUp = 0, riflemen = 0;
    };
    auto tally = [](int from, int to) {
        Tally t;
        for (int i = from; i < to; ++i) {
            char name[40];
            std::snprintf(name, sizeof name, "levels/assault%02d.lvl", i + 1);
            LevelData d = LevelParser::read(name);
            t.hostiles += d.hostileCount();
            for (auto& n : d.npcs) {
                t.snipers += n.templ == "Sniper";
                t.heavies += n.templ == "Heavy";
                if (n.templ == "Rifleman") {
                    ++t.riflemen;
                    double w = 0.35;  // the soldier's own wind-up unless the level sets one
                    for (auto& f : n.fields)
                        if (f.name == "delayShootTime" && f.value.isNumber()) w = f.value.asNumber();
                    t.windUp += w;
                }
                for (auto& f : n.fields) t.hunters += f.name == "huntPlayer" && f.value == Value(true);
            }
            for (auto& p : d.pieces) t.cover += p.kind == "cover" || p.kind == "sandbags";
            t.hunters += double(d.spawners.size());
        }
        return t;
    };
    Tally early = tally(0, 8), late = tally(16, 24);
    EXPECT_GT(early.cover / early.hostiles, 2 * late.cover / late.hostiles) << "cover per soldier";
    EXPECT_LT(early.snipers, late.snipers);
    EXPECT_EQ(tally(0, 12).heavies, 0) << "no machine gunners in the first half";
    EXPECT_LT(tally(12, 18).heavies, late.heavies);
    // A wall of gunners is no mission: a few hold a line among the riflemen.
    for (int i = 0; i < 24; ++i) EXPECT_LE(tally(i, i + 1).heavies, 6) << "mission " << i + 1;
    EXPECT_LT(late.windUp / late.riflemen, early.windUp / early.riflemen) << "late riflemen are quicker to fire";
    EXPECT_EQ(tally(0, 7).hunters, 0) << "no hunters in the first missions";
    for (int i = 14; i < 24; ++i) EXPECT_GE(tally(i, i + 1).hunters, 3) << "mission " << i + 1;
}

}  // namespace
