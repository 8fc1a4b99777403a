// The navmesh cache shared by several games at once: each writer keeps to a temporary
// file of its own, and what lands in the cache is a whole file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class NavmeshCacheWrite : public ::testing::Test {
protected:
    NavmeshCacheWrite() {
        cache = fs::path(::testing::TempDir()) /
                ("speed-nav-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(cache);
    }
    ~NavmeshCacheWrite() override { fs::remove_all(cache); }

    // A floor with a wall across it, baked in a runtime of its own.
    struct Baked {
        std::string file;
        bool fromCache = false;
    };
    Baked bake() {
        Runtime rt({.fixedFrameTime = 1.0 / 60});
        box(rt, {0, -0.5f, 0}, {20, 1, 20});
        box(rt, {0, 1, 0}, {12, 2, 1});
        auto& n = rt.system<NavigationWorld>();
        n.setCacheDirectory(cache.string());
        EXPECT_TRUE(n.bake());
        return {n.cacheFile(), n.lastBakeFromCache()};
    }
    static void box(Runtime& rt, Vec3 at, Vec3 size) {
        GameObject& o = rt.createObject("Box");
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>()->setSize(size);
    }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path cache;
};

TEST_F(NavmeshCacheWrite, LeavesAnotherWritersTemporaryFileAloneAndLandsWhole) {
    // Learn the cache's name, then clear the folder for the real run.
    const std::string file = bake().file;
    ASSERT_FALSE(file.empty());
    fs::remove_all(cache);
    fs::create_directories(cache);
    // Another game half way through writing the same mesh, under the names a writer
    // could pick: its bytes must not be cut short, overwritten or moved into the cache.
    const std::string theirs = "another game's half-written mesh";
    for (const std::string& name : {file + ".tmp", file + ".part"}) std::ofstream(name, std::ios::binary) << theirs;

    Baked first = bake();
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(first.file, file);
    for (const std::string& name : {file + ".tmp", file + ".part"}) EXPECT_EQ(read(name), theirs) << name;

    // What landed reads back as a cache, and nothing of ours is left lying about.
    Baked second = bake();
    EXPECT_TRUE(second.fromCache);
    int leftovers = 0;
    for (auto& e : fs::directory_iterator(cache)) {
        const std::string name = e.path().string();
        if (name != file && name != file + ".tmp" && name != file + ".part") ++leftovers;
    }
    EXPECT_EQ(leftovers, 0);
}

}  // namespace
