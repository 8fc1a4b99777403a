// The level format and its loader: errors that name the place, what a built level
// holds, and the navmesh following the level that is switched on.
#include <cstring>
#include <fstream>

#include "level/LevelBuilder.h"
#include "level/LevelLoader.h"
#include "level/LevelParser.h"
#include "LevelFixture.h"
#include "platform/engine/Transform.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"

using namespace engine;
using namespace sortie;

namespace {

// Adds nothing to SaveContext. It exists because reading a field through reflection takes a
// context, and the two tests that read fields this way pass this one.
struct NullSaveForTest : SaveContext {};

// Base of the suites below. From LevelTest it gets a runtime, a content root and a cache folder of
// its own per test, and it adds a way to turn a level text into its error message.
class LevelFormat : public levelfix::LevelTest {
protected:
    // Reads, settles and builds a level text; the error message, or "" when it loads.
    std::string load(const std::string& text) {
        // The three stages share one try, so a ContentError from parsing, settling or building
        // comes back as text alike. The path given to parse is a label for messages, as the text
        // is passed in directly. Root is made after settling, so a text refused earlier leaves no
        // object behind.
        try {
            LevelData d = LevelParser::parse(text, "levels/t.lvl");
            LevelBuilder::settle(d);
            GameObject& parent = rt.createObject("Root");
            LevelBuilder::build(rt, d, parent);
        } catch (const ContentError& e) {
            // Copied into the returned string before the exception goes, so the message outlives
            // it.
            return e.what();
        }
        // Empty stands for success, which the good level at the end of the error test relies on.
        return "";
    }
};

TEST_F(LevelFormat, ErrorsNameTheFileLineAndField) {
    const std::string head = "size 20 20\nplayer 0 0\n";
    // The fragments in says must all occur in the one message, in whatever order. An NPC takes x z
    // or x y z: "2 5 2" puts it at height 5 over ground at 0, hence "5.0 m down". The ramp climbs
    // from 0 to 5 over one metre across, which is too steep. A level lacking its player or ground
    // has no line to blame, so just the file name is expected.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> says;
    } cases[] = {
        {"unknown kind", head + "barricade 1 2\n", {"levels/t.lvl:3: barricade", "unknown kind 'barricade'"}},
        {"bad number", head + "crate 1 x2\n", {"levels/t.lvl:3: crate: field 'z'", "'x2' is not a number"}},
        {"bad size", head + "building 1 2 0 4\n", {"levels/t.lvl:3: building: field 'w'", "above 0"}},
        {"missing waypoint group", head + "npc Rifleman 2 2 patrol=north\n",
         {"levels/t.lvl:3", "field 'patrol'", "no waypoint group 'north'"}},
        {"npc off the ground", head + "npc Rifleman 40 2\n", {"levels/t.lvl:3: npc Rifleman1: field 'position'", "off the ground"}},
        {"npc in the air", head + "npc Rifleman 2 5 2\n", {"levels/t.lvl:3", "off the ground", "5.0 m down"}},
        {"npc inside a building", "size 20 20\nbuilding 5 5 4 4 3\nplayer 0 0\nnpc Rifleman 5 5\n",
         {"levels/t.lvl:4: npc Rifleman1", "inside the building of line 2"}},
        {"waypoint off the ground", head + "waypoints w 1 1 30 30\n", {"levels/t.lvl:3: waypoints w point 2", "off the ground"}},
        {"unknown flag", head + "npc Rifleman 2 2 sleepy\n", {"levels/t.lvl:3: npc: field 'flag'", "unknown flag 'sleepy'"}},
        {"unknown soldier field", head + "npc Rifleman 2 2 aimSkill=3\n",
         {"levels/t.lvl:3: npc Rifleman1: field 'aimSkill'", "AI has no such field"}},
        {"soldier field of the wrong kind", head + "npc Rifleman 2 2 huntPlayer=7\n",
         {"levels/t.lvl:3", "AI.huntPlayer", "expected a boolean"}},
        {"unknown soldier template", head + "npc Ghost 2 2\n", {"templates/npc/Ghost.json"}},
        {"unknown material", head + "wall 0 3 5 3 mat=marble\n", {"levels/t.lvl:3: wall: field 'mat'", "no material 'marble'"}},
        {"bad colour", "sky day ambient=#12\n" + head, {"levels/t.lvl:1: sky: field 'ambient'", "not a colour"}},
        {"unknown option", head + "crate 1 2 colour=red\n", {"levels/t.lvl:3: crate: field 'colour'", "unknown option"}},
        {"steep ramp", head + "ramp 0 0 0 1 5 0\n", {"levels/t.lvl:3: ramp: field 'y2'", "steeper"}},
        {"no player", "size 20 20\n", {"levels/t.lvl", "no player start"}},
        {"no ground", "player 0 0\n", {"levels/t.lvl", "no ground"}},
        {"open quote", "title \"First\n" + head, {"levels/t.lvl:1", "quote"}},
    };
    for (auto& c : cases) {
        std::string got = load(c.text);
        for (auto& s : c.says) EXPECT_NE(got.find(s), std::string::npos) << c.what << ": got \"" << got << "\"";
    }
    // And a good one loads.
    EXPECT_EQ(load(head + "# a comment\ncrate 1 2 yaw=30 # trailing\nlight 3 4 3 color=#ffcc88\n"), "");
}

// The order of the npc lines matters: the number in a built name counts through all of them, not
// per template, giving Rifleman1, Sniper2, Ally3 and Rifleman4. A new npc line in the middle would
// rename those after it and break the lookups below.
const char* kCamp = R"(title "Camp"
sky night fogEnd=90
materials ground=grass
size 40 40
building 8 8 6 6 4
cover -4 4 3 1 high
tower -10 10
player 0 -15 yaw=10
waypoints loop -12 -4  12 -4  12 2
npc Rifleman -12 -4 patrol=loop from=2 run
npc Sniper -10 6.0 10 watch yaw=180 attackRange=80
npc Ally 2 -12 orders
npc Rifleman 0 14 group=Reserve
light 0 4 0 range=12 color=#ffaa66
view 0 8 -18 20 0
)";

TEST_F(LevelFormat, ABuiltLevelHoldsItsSoldiersWithTheirOrders) {
    LevelData d = LevelParser::parse(kCamp, "levels/camp.lvl");
    LevelBuilder::settle(d);
    EXPECT_FLOAT_EQ(d.npcs[1].position.y, 6.0f);  // on the tower's deck
    // Two riflemen and the sniper; the ally is not counted, while the rifleman waiting in Reserve
    // is.
    EXPECT_EQ(d.hostileCount(), 3);
    GameObject& parent = rt.createObject("Root");
    GameObject& level = LevelBuilder::build(rt, d, parent);
    level.setActive(true);
    rt.stepFrames(2);

    GameObject* patrol = level.find("NPCs/Rifleman1");
    ASSERT_NE(patrol, nullptr);
    Component* ai = patrol->getComponent(std::string_view("AI"));
    ASSERT_NE(ai, nullptr);
    NullSaveForTest save;
    auto get = [&](Component* c, const char* f) { return c->type().field(f)->get(c, save); };
    // Comes from from=2 on the NPC's line, and is compared as a whole number.
    EXPECT_EQ(get(ai, "firstWaypoint"), Value(int64_t(2)));
    // The word run on the NPC's line is what turns walking off.
    EXPECT_EQ(get(ai, "walkOnPatrol"), Value(false));
    // The group reference points at the built group, whatever form the field takes.
    Value group = get(ai, "waypointGroup");
    // Checked first because the next line reads the value as a string. That line looks for a part
    // of the path, so what stands before Waypoints does not matter.
    ASSERT_TRUE(group.isString()) << group.kindName();
    EXPECT_NE(group.asString().find("Waypoints/loop"), std::string::npos);
    Component* sniper = level.find("NPCs/Sniper2")->getComponent(std::string_view("AI"));
    EXPECT_EQ(get(sniper, "standWatch"), Value(true));
    // Written as 80 in the text, yet compared as a floating value, since options named after a
    // soldier's field pass through to it.
    EXPECT_EQ(get(sniper, "attackRange"), Value(80.0));
    // The word orders on the NPC's line becomes this field.
    EXPECT_EQ(get(level.find("NPCs/Ally3")->getComponent(std::string_view("AI")), "followOnUse"), Value(true));
    // A team waits switched off; the rest of the level is on.
    ASSERT_NE(level.find("Reserve/Rifleman4"), nullptr);
    // With group=Reserve the rifleman hangs under the Reserve object and not under NPCs, so
    // switching that one object on would bring in the team.
    EXPECT_FALSE(level.find("Reserve")->activeSelf());
    EXPECT_TRUE(patrol->activeInHierarchy());
    // Six numbers on the waypoints line make three x z points.
    EXPECT_EQ(level.find("Waypoints/loop")->children().size(), 3u);
    // Night: a point light, the moon for a sun, fog as written.
    Light* lamp = level.find("Lights/Lamp")->getComponent<Light>();
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->type, LightType::Point);
    EXPECT_FLOAT_EQ(lamp->range, 12);
    EXPECT_LT(level.find("Air/Sun")->getComponent<Light>()->intensity, 0.5f);
    // Walls and ground are textured in world space and collide.
    GameObject* ground = level.find("Geometry/ground1");
    ASSERT_NE(ground, nullptr);
    EXPECT_GT(ground->getComponent<MeshRenderer>()->material.tiling, 0);
    EXPECT_NE(ground->getComponent<MeshRenderer>()->material.texture, nullptr);
    EXPECT_NE(ground->getComponent<BoxCollider>(), nullptr);
    // Nobody walks off the world: an unseen fence stands just past the ground's edge.
    RaycastHit hit;
    // The ground is 40 wide and centred on the origin, so its edge lies 20 m out. At height 1
    // nothing else in the camp stands on this ray; the one towards -z passes over the player start
    // at z -15, which must not stop it.
    ASSERT_TRUE(rt.system<PhysicsWorld>().raycast({0, 1, 0}, {1, 0, 0}, 40, hit));
    EXPECT_NEAR(hit.distance, 20, 0.2f);
    ASSERT_TRUE(rt.system<PhysicsWorld>().raycast({0, 1, 0}, {0, 0, -1}, 40, hit));
    EXPECT_NEAR(hit.distance, 20, 0.2f);
}

// The gameplay scene holds every level switched off; only the one switched on is baked.
TEST_F(LevelFormat, TheNavmeshFollowsTheLevelSwitchedOn) {
    // Level a covers -15 to 15 around the origin and level b 185 to 215 in x, so a look at x 0 or
    // x 200 tells without doubt whose floor is in the mesh.
    const std::string a = "size 30 30\nplayer 0 0\nnpc Rifleman 5 5\n";
    const std::string b = "ground 200 0 30 30\nplayer 200 0\nnpc Rifleman 205 5\n";
    // The object is switched off before the loader is added, because the loader builds when its
    // object is switched on and needs the level path by then. The object's name doubles as the
    // file's name.
    auto root = [&](const char* name, const std::string& text) -> GameObject& {
        GameObject& o = rt.createObject(name);
        o.setActive(false);
        o.addComponent<LevelLoader>()->level = std::string("levels/") + name + ".lvl";
        (void)text;
        return o;
    };
    // The test's own level files, beside the real content.
    std::filesystem::path dir = cache / "content";
    // The levels folder is a real one, unlike its linked neighbours, so the test's files are not
    // written into the shared content. Everything lies under the cache folder, which the fixture
    // deletes at the end; removing a link leaves its target alone.
    std::filesystem::create_directories(dir / "levels");
    for (auto entry : {"templates", "textures", "models", "sounds", "animators"})
        std::filesystem::create_directory_symlink(std::filesystem::path(levelfix::contentRoot()) / entry, dir / entry);
    std::filesystem::copy_file(std::filesystem::path(levelfix::contentRoot()) / "levels/materials.json",
                               dir / "levels/materials.json");
    for (auto [name, text] : {std::pair{"a", a}, std::pair{"b", b}}) {
        // The stream is a temporary, so the file is closed and complete by the end of this
        // statement.
        std::ofstream(dir / "levels" / (std::string(name) + ".lvl")) << text;
    }
    ContentLoader::setRoot(dir.string());
    auto& nav = rt.system<NavigationWorld>();
    GameObject& la = root("a", a);
    GameObject& lb = root("b", b);
    rt.stepFrames(1);
    EXPECT_FALSE(nav.isOnNavMesh({0, 0, 0}, 1));

    // No frame runs between this and the checks that follow: the level has to be built and its
    // mesh baked by the time the call returns.
    la.setActive(true);  // what the mission manager does on its first frame
    EXPECT_TRUE(la.getComponent<LevelLoader>()->built());
    EXPECT_TRUE(nav.isOnNavMesh({0, 0, 0}, 1));
    EXPECT_FALSE(nav.isOnNavMesh({200, 0, 0}, 1));
    // The player start hangs directly under the loader's object, while the soldiers are found
    // under its Level child.
    EXPECT_NEAR(la.find("PlayerStart")->transform().position().z, 0, 1e-4);
    rt.stepFrames(10);
    auto* agent = la.find("Level/NPCs/Rifleman1")->getComponent<NavAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_TRUE(agent->isOnNavMesh());
    // Kept to compare twice: it must differ with level b in play and be the same again once a
    // returns.
    uint64_t hashA = nav.geometryHash();

    // Another level in play: the old one's floor is gone from the mesh, the new one's is there.
    la.setActive(false);
    lb.setActive(true);
    rt.stepFrames(2);
    EXPECT_NE(nav.geometryHash(), hashA);
    EXPECT_TRUE(nav.isOnNavMesh({200, 0, 0}, 1));
    EXPECT_FALSE(nav.isOnNavMesh({0, 0, 0}, 1));
    EXPECT_TRUE(lb.find("Level/NPCs/Rifleman1")->getComponent<NavAgent>()->isOnNavMesh());

    // Back to the first: its mesh comes from the cache, not a second bake.
    lb.setActive(false);
    la.setActive(true);
    rt.stepFrames(2);
    // Building the same level again has to give the same geometry hash.
    EXPECT_EQ(nav.geometryHash(), hashA);
    EXPECT_TRUE(nav.lastBakeFromCache());
}

TEST_F(LevelFormat, ABrokenLevelFileLeavesTheRootEmptyWithOneError) {
    GameObject& o = rt.createObject("Broken");
    o.setActive(false);
    auto* l = o.addComponent<LevelLoader>();
    l->level = "levels/missing.lvl";
    // The missing file must not throw out of this call; the loader keeps the message, with the
    // path in it, for error() to give.
    o.setActive(true);
    EXPECT_FALSE(l->built());
    EXPECT_NE(l->error().find("levels/missing.lvl"), std::string::npos);
    EXPECT_EQ(o.find("Level"), nullptr);
    rt.stepFrames(2);  // and the game goes on
    // A level field never reaches outside the content folder.
    for (const char* outside : {"../content/levels/assault01.lvl", "/etc/passwd", "levels/../../x.lvl"}) {
        try {
            LevelParser::read(outside);
            ADD_FAILURE() << outside;
        } catch (const LevelError& e) {
            EXPECT_NE(std::string(e.what()).find("not a path inside the content folder"), std::string::npos) << e.what();
        }
    }
}

}  // namespace

namespace {

// Ramps carry walkers from the ground onto platforms and roofs; boxes stand on boxes.
TEST_F(LevelFormat, RampsLeadUpOntoPlatforms) {
    // The first box is centred on z 10 and 10 deep, so its near edge is at z 5 and its top at 3,
    // just where the first ramp ends. The second ramp likewise meets its box at z 6 and height 6.
    // The soldiers stand on the two tops.
    LevelData d = LevelParser::parse(
        "size 60 60\nplayer 0 -20\nbox 0 10 20 10 3\nramp 0 0 -10 0 3 5 w=4\nbox -20 10 8 8 6\nramp -20 0 -14 -20 6 6 w=3\n"
        "npc Rifleman 0 3 12 watch\nnpc Rifleman -20 6 10 watch\n",
        "levels/ramps.lvl");
    LevelBuilder::settle(d);
    GameObject& parent = rt.createObject("Root");
    LevelBuilder::build(rt, d, parent).setActive(true);
    auto& nav = rt.system<NavigationWorld>();
    // No frame is stepped in this test, so the mesh is brought up to date by hand.
    nav.refresh();
    ASSERT_TRUE(nav.hasNavMesh());
    for (auto& n : d.npcs) {
        EXPECT_TRUE(nav.isOnNavMesh(n.position, 0.6f)) << n.name;
        // Being on the mesh is not enough, as a roof could be an island of its own. A complete
        // path from the player start shows that the ramp joins it to the ground.
        EXPECT_EQ(nav.calculatePath(d.playerStart, n.position), NavPathStatus::Complete) << n.name;
    }
    // Halfway up the first ramp the walker is at half its height.
    Vec3 mid(0);
    // The ramp runs from z -10 at height 0 to z 5 at height 3, so its middle is z -2.5 at height
    // 1.5.
    ASSERT_TRUE(nav.samplePosition({0, 1.5f, -2.5f}, 1.0f, mid));
    EXPECT_NEAR(mid.y, 1.5f, 0.35f);
}

}  // namespace

namespace {

// Move triggers and spawners get their fields by name; names of soldiers, points and
// groups stand for their objects.
TEST_F(LevelFormat, TriggersAndSpawnersTakeTheirFieldsByName) {
    // Here name= replaces the numbered names, so the trigger can list its soldiers as Ally1,Ally2.
    // Hill and gate are likewise names defined in this same text.
    LevelData d = LevelParser::parse(
        "size 60 60\nplayer 0 -20\npoint Hill 0 15\nwaypoints gate -5 20  5 20\n"
        "npc Ally -2 -18 orders name=Ally1\nnpc Ally 2 -18 orders name=Ally2\n"
        "trigger Advance 0 -10 6 6 npcs=Ally1,Ally2 destination=Hill leadPlayer=true\n"
        "spawner Gate Hunter 0 22 hunt patrol=gate totalToSpawn=3 spawnInterval=8\n",
        "levels/squad.lvl");
    LevelBuilder::settle(d);
    GameObject& parent = rt.createObject("Root");
    GameObject& level = LevelBuilder::build(rt, d, parent);
    NullSaveForTest save;
    auto get = [&](Component* c, const char* f) { return c->type().field(f)->get(c, save); };

    GameObject* trigger = level.find("Triggers/Advance");
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->getComponent<BoxCollider>()->isTrigger());
    Component* move = trigger->getComponent(std::string_view("MoveTrigger"));
    Value npcs = get(move, "npcs");
    ASSERT_TRUE(npcs.isList());
    // Size is asserted before the second entry is read. Finding Ally2 there shows that the list
    // keeps the written order.
    ASSERT_EQ(npcs.asList().size(), 2u);
    EXPECT_NE(npcs.asList()[1].asString().find("NPCs/Ally2"), std::string::npos);
    EXPECT_NE(get(move, "destination").asString().find("Points/Hill"), std::string::npos);
    EXPECT_EQ(get(move, "leadPlayer"), Value(true));

    Component* spawner = level.find("Spawners/Gate")->getComponent(std::string_view("NPCSpawner"));
    ASSERT_NE(spawner, nullptr);
    // The bare template name on the spawner's line is widened to a content path, and the word hunt
    // sets huntPlayer.
    EXPECT_EQ(get(spawner, "npcTemplate"), Value("templates/npc/Hunter.json"));
    EXPECT_EQ(get(spawner, "huntPlayer"), Value(true));
    EXPECT_EQ(get(spawner, "totalToSpawn"), Value(int64_t(3)));
    EXPECT_NE(get(spawner, "waypointGroup").asString().find("Waypoints/gate"), std::string::npos);

    // A name that is nowhere in the level says so.
    LevelData bad = LevelParser::parse("size 20 20\nplayer 0 0\ntrigger T 0 5 4 4 destination=Nowhere\n", "levels/bad.lvl");
    // Parsing and settling stand outside the try because they must accept this text: a name like
    // Nowhere is looked up when the level is built.
    LevelBuilder::settle(bad);
    try {
        LevelBuilder::build(rt, bad, rt.createObject("Root2"));
        ADD_FAILURE() << "built";
    } catch (const ContentError& e) {
        // The line number still has to be known at build time, long after the text was parsed.
        EXPECT_NE(std::string(e.what()).find("levels/bad.lvl:3: trigger T"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("no object 'Nowhere'"), std::string::npos) << e.what();
    }
}

}  // namespace
