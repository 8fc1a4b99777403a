/*
 * Puts process-wide state in place before a mission runtime exists and takes it down again
 * afterwards. Member order matters: the types and settings are loaded by the first member, then
 * the constructor makes its own store the active one, writes the stock and creates the runtime
 * last. The active store is a single global pointer, so only one of these worlds should be alive
 * at a time.
 */
#pragma once
// A fresh store in memory with the autoplay run's stock and a fixed-step runtime, its
// navmesh cache in one temp folder shared by the mission benchmarks.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/TypeCatalog.h"
#include "core/GlobalValue.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"
#include "platform/engine/nav/NavigationWorld.h"

namespace bench {

struct Quiet {
    Quiet() {
        engine::Log::echoToStderr(std::getenv("BENCH_LOG") != nullptr);
        sortie::registerAllTypes();
        engine::Settings::load();
    }
};

struct MissionWorld {
    Quiet quiet;
    engine::Prefs prefs;
    std::unique_ptr<engine::Runtime> rt;
    explicit MissionWorld(double frame = 1.0 / 60) {
        engine::Prefs::setActive(&prefs);
        sortie::GlobalValue::TotalGernades(3);
        sortie::GlobalValue::TotalHealth(3);
        rt = std::make_unique<engine::Runtime>(engine::RuntimeOptions{.fixedFrameTime = frame, .seed = 7});
        rt->loadBuildList();
        rt->system<engine::NavigationWorld>().setCacheDirectory(cacheDir());
    }
    ~MissionWorld() {
        // Reset by hand, since members are destroyed only after this body and the runtime would
        // otherwise outlive the active store.
        rt.reset();
        engine::Prefs::setActive(nullptr);
    }
    static std::string cacheDir() {
        // The lambda runs on the first call only; later worlds get the same path.
        static std::string dir = [] {
            auto d = std::filesystem::temp_directory_path() / "sortie-mission-bench-navmesh";
            std::filesystem::create_directories(d);
            return d.string();
        }();
        return dir;
    }
};

}  // namespace bench
