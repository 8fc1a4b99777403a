#pragma once
// Shared set-up of the level suites: the game's types, stand-ins for the soldier and
// kit components while those are not in the build, and where NPC templates come from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/TypeCatalog.h"
#include "level/StandIns.h"
#include "platform/engine/Component.h"
#include "platform/engine/Content.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavigationWorld.h"

namespace levelfix {

// The shipped soldiers once they exist; until then the suite's own stand-ins,
// in a content folder that otherwise shows the real one.
inline bool realSoldiers() {
    return std::filesystem::exists(std::string(SORTIE_CONTENT_DIR) + "/templates/npc/Rifleman.json");
}
inline std::string contentRoot() {
    return realSoldiers() ? std::string(SORTIE_CONTENT_DIR) : std::string(SORTIE_TEST_DATA) + "/levelcontent";
}

class LevelTest : public ::testing::Test {
protected:
    LevelTest() {
        registerTypes();
        engine::Log::echoToStderr(false);
        engine::ContentLoader::setRoot(contentRoot());
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        // Per process: suites of other checkouts may run the same test at the same time.
        cache = std::filesystem::path(::testing::TempDir()) / ("levels-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(cache);
        rt.system<engine::NavigationWorld>().setCacheDirectory(cache.string());
    }
    ~LevelTest() override {
        std::filesystem::remove_all(cache);
        engine::ContentLoader::setRoot(SORTIE_CONTENT_DIR);
    }
    engine::Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    std::filesystem::path cache;
};

}  // namespace levelfix
