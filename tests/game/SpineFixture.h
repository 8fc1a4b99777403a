/*
 * Creates a runtime for each test, starts scenes in it and counts the log lines written since a
 * mark. A test calls start before it uses ads(), since the manager comes from scene content.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "ads/AdsManager.h"
#include "app/TypeCatalog.h"
#include "core/GamesManeger.h"
#include "platform/adnet/AdNetworks.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Settings.h"

// The real game content on the headless runtime, with a fresh in-memory store.
class Spine : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Prefs::setActive(&prefs);
        sortie::registerAllTypes();
        engine::Settings::load();
        engine::RuntimeOptions o;
        o.fixedFrameTime = 1.0 / 60.0;
        rt = std::make_unique<engine::Runtime>(o);
        rt->loadBuildList();
        logFrom = engine::Log::nextLine();
    }
    // The runtime goes first, while the store is still active, so shutdown code that touches
    // preferences still finds one.
    void TearDown() override {
        rt.reset();
        engine::Prefs::setActive(nullptr);
    }
    // Loads at once and runs one frame, so components have had their first update when this
    // returns.
    void start(int sceneIndex) {
        rt->loadSceneNow(sceneIndex);
        rt->stepFrame();
    }
    void start(std::string_view scene) {
        int index = rt->sceneIndex(scene);
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_GE(index, 0) << "no scene named " << scene;
        start(index);
    }
    sortie::AdsManager& ads() { return *sortie::AdsManager::Instence; }
    adnet::AdNetworks& nets() { return adnet::AdNetworks::of(*rt); }
    int logged(const std::string& needle) const {
        int n = 0;
        for (auto& l : engine::Log::linesSince(logFrom))
            if (l.find(needle) != std::string::npos) ++n;
        return n;
    }
    int loggedLine(const std::string& exact) const {
        int n = 0;
        for (auto& l : engine::Log::linesSince(logFrom)) n += l == exact;
        return n;
    }
    // Later counts ignore everything logged before this call.
    void markLog() { logFrom = engine::Log::nextLine(); }

    engine::Prefs prefs;
    std::unique_ptr<engine::Runtime> rt;
    size_t logFrom = 0;
};
