/*
 * Tests path finding and walking on a navigation mesh baked from box colliders. The fixture builds
 * one small level and gives each test its own cache directory; a test then bakes the mesh, puts
 * agents on it, steps fixed frames and checks where they went. The order is the same throughout:
 * level first, cache directory next, then the bake, and agents or path queries after that. Further
 * tests cover the cache file, baking during a scene load, and whether two ways of running the same
 * walk give identical results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SimulationTypes.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A floor cut by a wall, a tall crate whose top is out of reach, and an island.
class Navigation : public ::testing::Test {
protected:
    // The directory is named after the running test, so tests do not see each other's bakes. It is
    // emptied here as well as in the destructor, because a run that was cut short may have left
    // files that would turn the first bake into a cache hit.
    Navigation() {
        cache = fs::path(::testing::TempDir()) /
                ("nav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(cache);
    }
    ~Navigation() override { fs::remove_all(cache); }

    // The numbers the tests rely on: the floor's top is at y 0 and spans -10 to 10 in x and z. The
    // wall covers x -6 to 6 and z -0.5 to 0.5, leaving 4 m free at each end. The crate covers 4 to
    // 8 in x and z with its top at y 3. The island spans x 27 to 33, a gap of 17 m from the floor.
    void level(Runtime& rt) {
        box(rt, {0, -0.5f, 0}, {20, 1, 20});
        box(rt, {0, 1, 0}, {12, 2, 1});
        box(rt, {6, 1.5f, 6}, {4, 3, 4});
        box(rt, {30, -0.5f, 0}, {6, 1, 6});
    }
    static void box(Runtime& rt, Vec3 at, Vec3 size) {
        GameObject& o = rt.createObject("Box");
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>()->setSize(size);
    }
    // Call this before a bake or a scene load, so that the mesh is cached in the test's own
    // directory.
    NavigationWorld& nav(Runtime& rt) {
        auto& n = rt.system<NavigationWorld>();
        n.setCacheDirectory(cache.string());
        return n;
    }
    // The position is set before the component is added, so the agent starts out at that place.
    // The runtime owns the object; the reference is good only while it lives.
    static NavAgent& agent(Runtime& rt, Vec3 at) {
        GameObject& o = rt.createObject("Agent");
        o.transform().setPosition(at);
        return *o.addComponent<NavAgent>();
    }
    fs::path cache;
};

TEST_F(Navigation, AgentWalksAroundTheWallToItsTarget) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    level(rt);
    ASSERT_TRUE(nav(rt).bake());
    NavAgent& a = agent(rt, {0, 0, -5});
    ASSERT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.setDestination({0, 0, 5}));
    EXPECT_TRUE(a.pathPending());
    // widest is the largest sideways distance, which must pass 6, the wall's end. facing is the
    // smallest cosine between looking and moving direction; 0.7 is about 45 degrees. Frames that
    // move 0.04 m or less, below 2.4 m/s, are left out because their direction says little.
    float widest = 0, facing = 1;
    int frames = 0;
    Vec3 before = a.transform().position();
    for (; frames < 60 * 20; ++frames) {
        rt.step(1.0 / 60);
        Vec3 p = a.transform().position();
        // Once under way it faces where it walks.
        if (frames > 60 && glm::length(p - before) > 0.04f)
            facing = std::min(facing, glm::dot(a.transform().forward(), glm::normalize(p - before)));
        before = p;
        widest = std::max(widest, std::abs(p.x));
        ASSERT_FALSE(std::abs(p.x) < 6 && std::abs(p.z) < 0.5f) << "walked through the wall";
        // While the path is still being planned the remaining distance does not count as arrival.
        // If the loop runs out after 20 s instead, the distance check below fails.
        if (!a.pathPending() && a.remainingDistance() < 0.05f) break;
    }
    EXPECT_TRUE(a.hasPath());
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
    EXPECT_GT(widest, 6);
    EXPECT_LT(glm::length(a.transform().position() - Vec3(0, 0, 5)), 0.3f);
    EXPECT_GT(facing, 0.7f);

    // With a stopping distance it halts that far short (along the path).
    a.setStoppingDistance(2);
    // From about (0, 0, 5) this is a straight 8 m over open floor, so the distance along the path
    // and the straight distance agree and both should end near 2.
    ASSERT_TRUE(a.setDestination({-8, 0, 5}));
    rt.stepSeconds(5);
    EXPECT_NEAR(glm::length(a.transform().position() - Vec3(-8, 0, 5)), 2, 0.3f);
    EXPECT_LE(a.remainingDistance(), 2.05f);
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
    a.setStoppingDistance(0);

    // Stopped agents brake and hold still.
    ASSERT_TRUE(a.setDestination({0, 0, 9}));
    // The agent must be moving when it is stopped. It then gets one second to brake, and only the
    // second after that is measured for drift.
    rt.stepSeconds(0.5);
    a.setStopped(true);
    rt.stepSeconds(1);
    Vec3 held = a.transform().position();
    rt.stepSeconds(1);
    EXPECT_LT(glm::length(a.transform().position() - held), 0.01f);
    EXPECT_LT(glm::length(a.velocity()), 0.01f);
}

TEST_F(Navigation, UnreachableTargetsGiveNoCompletePath) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    level(rt);
    NavigationWorld& n = nav(rt);
    ASSERT_TRUE(n.bake());
    EXPECT_EQ(n.calculatePath({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete);
    // The floor and the island are separate pieces of mesh, so the path can only lead part of the
    // way. The same goes for the top of the crate in the next line.
    EXPECT_EQ(n.calculatePath({0, 0, -5}, {30, 0, 0}), NavPathStatus::Partial);
    EXPECT_EQ(n.calculatePath({0, 0, -5}, {6, 3, 6}), NavPathStatus::Partial);
    // Inside the crate is no floor; its top is, but only as an island.
    EXPECT_FALSE(n.isOnNavMesh({6, 0, 6}, 1));
    EXPECT_TRUE(n.isOnNavMesh({6, 3, 6}, 1));

    NavAgent& a = agent(rt, {0, 0, -5});
    NavAgent& b = agent(rt, {-3, 0, 5});
    // A target on another piece of the mesh is still accepted; that it cannot be reached shows
    // only in the path status.
    ASSERT_TRUE(a.setDestination({30, 0, 0}));
    ASSERT_TRUE(b.setDestination({6, 3, 6}));
    float highest = 0, farthest = 0;
    for (int i = 0; i < 60 * 15; ++i) {
        rt.step(1.0 / 60);
        farthest = std::max(farthest, a.transform().position().x);
        highest = std::max(highest, b.transform().position().y);
    }
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Partial);
    EXPECT_EQ(b.pathStatus(), NavPathStatus::Partial);
    // The floor ends at x 10, so staying under 10.5 means the agent did not walk out over the gap.
    // The crate's top is at 3, so a height under 0.5 means the other one never climbed.
    EXPECT_LT(farthest, 10.5f);
    EXPECT_LT(highest, 0.5f);
}

TEST_F(Navigation, AgentsOffTheMeshComeBackWhenRestartedOnIt) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    level(rt);
    ASSERT_TRUE(nav(rt).bake());
    // x 15 lies between the floor's edge at 10 and the island's at 27, so there is no mesh near
    // enough to stand on.
    NavAgent& a = agent(rt, {15, 3, 0});  // 3 m above nothing
    rt.step(1.0 / 60);
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.setDestination({0, 0, -5}));
    // Disabled, moved and enabled again: enabling looks for the mesh anew at the current position,
    // which is 5 cm above the floor here.
    a.setEnabled(false);
    a.transform().setPosition({-4, 0.05f, -6});
    a.setEnabled(true);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.transform().position().y, 0, 0.15f);
    EXPECT_TRUE(a.setDestination({-4, 0, -2}));
    // Warp moves it and drops the path.
    EXPECT_TRUE(a.warp({4, 0, -6}));
    EXPECT_FALSE(a.hasPath());
    EXPECT_NEAR(a.transform().position().x, 4, 0.05f);
    // A warp to a place without mesh reports false and leaves the agent off the mesh, even though
    // it stood on it before.
    EXPECT_FALSE(a.warp({15, 3, 0}));
    EXPECT_FALSE(a.isOnNavMesh());
}

TEST_F(Navigation, BakeIsCachedAndADamagedCacheIsRebuilt) {
    std::string file;
    uint64_t hash = 0;
    {
        Runtime rt({.fixedFrameTime = 1.0 / 60});
        level(rt);
        NavigationWorld& n = nav(rt);
        ASSERT_TRUE(n.bake());
        EXPECT_FALSE(n.lastBakeFromCache());
        file = n.cacheFile();
        hash = n.geometryHash();
        ASSERT_TRUE(fs::exists(file));
    }
    // Bakes the same level in a new runtime, so the only thing carried over is the file on disk.
    // The geometry hash must not change, the path must work whether the mesh was loaded or
    // rebuilt, and a damaged file must be logged exactly once.
    auto again = [&](bool expectCached) {
        Runtime rt({.fixedFrameTime = 1.0 / 60});
        level(rt);
        NavigationWorld& n = nav(rt);
        size_t logFrom = Log::nextLine();
        EXPECT_TRUE(n.bake());
        EXPECT_EQ(n.geometryHash(), hash);
        EXPECT_EQ(n.lastBakeFromCache(), expectCached);
        EXPECT_EQ(n.calculatePath({0, 0, -5}, {0, 0, 5}), NavPathStatus::Complete);
        int errors = 0;
        for (auto& l : Log::linesSince(logFrom)) errors += l.find("damaged") != std::string::npos;
        EXPECT_EQ(errors, expectCached ? 0 : 1);
    };
    again(true);

    // Flip bytes in the middle, then cut it short: each is reported once and rebuilt.
    auto size = fs::file_size(file);
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(std::streamoff(size / 2));
        f.write("\xde\xad\xbe\xef", 4);
    }
    // The first call meets the damage and rebuilds; the second shows that the rebuild also wrote a
    // good file back. The shortened file below goes through the same pair.
    again(false);
    again(true);
    fs::resize_file(file, size / 3);
    again(false);
    again(true);

    // Other geometry has its own file.
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    level(rt);
    // One more box changes the geometry hash, so the bake may not pick up the mesh stored for the
    // plain level.
    box(rt, {-6, 0.5f, -6}, {2, 1, 2});
    NavigationWorld& n = nav(rt);
    ASSERT_TRUE(n.bake());
    EXPECT_FALSE(n.lastBakeFromCache());
    EXPECT_NE(n.cacheFile(), file);
}

// The real path: a scene load bakes (or loads) the mesh, and agents in the
// scene stand on it when the load is done.
TEST_F(Navigation, SceneLoadBakesAndPlacesItsAgents) {
    // The scene names its components by text, so their types have to be registered before it is
    // loaded.
    registerSimulationTypes();
    // The content lies inside the cache directory, so the fixture's clean-up removes both.
    fs::path root = cache / "content";
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/level.json") << R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Npc", "position": [2, 0, 2], "components": [{"type": "NavAgent", "fields": {"speed": 2}}]}]})";
    std::string saved = ContentLoader::root();
    ContentLoader::setRoot(root.string());
    // The order matters: the first pass bakes and writes the file, the second finds it.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        Runtime rt({.fixedFrameTime = 1.0 / 60});
        // Has to come before loadSceneNow, which does the baking; afterwards the cache directory
        // would be set too late.
        nav(rt);
        rt.setBuildList({{"Level", "scenes/level.json"}});
        rt.loadSceneNow(0);
        EXPECT_EQ(rt.system<NavigationWorld>().lastBakeFromCache(), cached);
        auto* npc = rt.find("Npc")->getComponent<NavAgent>();
        EXPECT_TRUE(npc->isOnNavMesh());
        EXPECT_TRUE(npc->setDestination({-3, 0, -3}));
        // From (2, 2) to (-3, -3) is about 7.1 m, some 3.5 s at speed 2, so five seconds leave
        // room for starting and braking.
        rt.stepSeconds(5);
        EXPECT_LT(glm::length(npc->transform().position() - Vec3(-3, 0, -3)), 0.3f);
    }
    ContentLoader::setRoot(saved);
}

// The crowd may step on a worker thread while the frame goes on. Agents must move exactly
// as when it steps inline, through every way the game commands them mid-step.
TEST_F(Navigation, ACrowdSteppedOnAWorkerMovesExactlyAsOneSteppedInline) {
    struct Trace {
        std::vector<Vec3> poses;
        std::vector<float> remaining;
        std::vector<int> pending;
    };
    // Plays one fixed script of commands and records each agent after each frame. The two runs
    // differ only in crowdThread, which is set before the bake, so a difference between the traces
    // comes from the threading.
    auto play = [&](bool worker) {
        Runtime rt({.fixedFrameTime = 1.0 / 60});
        level(rt);
        NavigationWorld& n = nav(rt);
        NavMeshSettings s = n.settings();
        s.crowdThread = worker;
        n.setSettings(s);
        EXPECT_TRUE(n.bake());
        std::vector<NavAgent*> agents;
        // Eight agents start on the near side of the wall, 2 m apart in x from -8 to 6, and their
        // goals are mirrored in x on the far side. Their ways cross, so they have to avoid each
        // other, and a change in the order of the work would show in the positions.
        for (int i = 0; i < 8; ++i) agents.push_back(&agent(rt, {-8.f + 2 * float(i), 0, -6.f + float(i % 3)}));
        for (size_t i = 0; i < agents.size(); ++i)
            agents[i]->setDestination({8.f - 2 * float(i), 0, 6.f - float(i % 2)});
        agents[2]->setStoppingDistance(1.5f);
        Trace t;
        for (int f = 0; f < 60 * 8; ++f) {
            // Commands land on odd and even frames, so some come while a step runs.
            if (f == 61) agents[0]->setDestination({-8, 0, 6});
            if (f == 90) agents[1]->setStopped(true);
            if (f == 151) agents[1]->setStopped(false);
            if (f == 120) agents[3]->resetPath();
            if (f == 121) agents[3]->setDestination({0, 0, -8});
            if (f == 180) agents[4]->setSpeed(1.5f);
            if (f == 200) agents[5]->warp({-4, 0, -8});
            if (f == 201) agents[5]->setDestination({4, 0, 8});
            if (f == 240) agents[6]->gameObject().setActive(false);
            if (f == 243) agents.push_back(&agent(rt, {2, 0, -7}));
            if (f == 244) agents.back()->setDestination({-2, 0, 7});
            if (f == 300) agents[7]->transform().setPosition({-6, 0, -4});  // moved by other code
            rt.step(1.0 / 60);
            // An agent switched off stays in the list and is still recorded. The ninth joins at
            // frame 243, so a trace holds 243 x 8 + 237 x 9 = 4077 records, with three vectors
            // each.
            for (NavAgent* a : agents) {
                t.poses.push_back(a->transform().position());
                t.poses.push_back(a->transform().forward());
                t.poses.push_back(a->velocity());
                t.remaining.push_back(a->remainingDistance());
                // Packs two flags into one number: 2 for a pending path and 1 for having one, so 3
                // means a new path is being planned while one is still held.
                t.pending.push_back(a->pathPending() * 2 + a->hasPath());
            }
        }
        return t;
    };
    Trace inline_ = play(false), worker = play(true);
    // The sizes must match before the loop indexes both lists. The values are compared exactly,
    // without a tolerance, and the first difference stops the test and names its index.
    ASSERT_EQ(inline_.poses.size(), worker.poses.size());
    for (size_t i = 0; i < inline_.poses.size(); ++i)
        ASSERT_EQ(inline_.poses[i], worker.poses[i]) << "value " << i;
    EXPECT_EQ(inline_.remaining, worker.remaining);
    EXPECT_EQ(inline_.pending, worker.pending);
}

// Soldiers ask for their destination at every decision. Asking again for the one an agent
// already has a path to must not plan it anew: the path stays (no frames of "planning",
// no unknown distance) and it walks exactly as if asked once.
TEST_F(Navigation, AskingAgainForTheSameDestinationChangesNothing) {
    // Walks once around the wall and returns the position after each of the 480 frames, so the
    // caller can compare a single request with one repeated before each frame.
    auto walk = [&](bool askEveryFrame) {
        Runtime rt({.fixedFrameTime = 1.0 / 60});
        level(rt);
        EXPECT_TRUE(nav(rt).bake());
        NavAgent& a = agent(rt, {0, 0, -5});
        const Vec3 goal{0, 0, 5};
        EXPECT_TRUE(a.setDestination(goal));
        std::vector<Vec3> trail;
        int unplanned = 0;
        for (int f = 0; f < 60 * 8; ++f) {
            if (askEveryFrame) {
                EXPECT_TRUE(a.setDestination(goal));
            }
            rt.step(1.0 / 60);
            // The first ten frames are allowed for planning. After that the agent must have a
            // path, none pending and a finite distance in each frame; a request that planned anew
            // would break this.
            if (f >= 10 && (!a.hasPath() || a.pathPending() || !std::isfinite(a.remainingDistance()))) ++unplanned;
            trail.push_back(a.transform().position());
        }
        EXPECT_EQ(unplanned, 0) << (askEveryFrame ? "asked every frame" : "asked once");
        EXPECT_LT(glm::length(trail.back() - goal), 0.3f);
        return trail;
    };
    // Exact equality over both trails: arriving at the same goal is not enough, the repeated
    // requests may not shift a single position on the way.
    EXPECT_EQ(walk(false), walk(true));
}

}  // namespace
