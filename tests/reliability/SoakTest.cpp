// Soak: autoplay missions one after another in one process (the ladder round and round),
// as a long session does. After the first ten, memory stays flat and nothing piles up:
// live objects, routines, delayed calls and sound sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "Reliability.h"
#include "app/Autoplay.h"
#include "app/TypeCatalog.h"
#include "core/GlobalValue.h"
#include "platform/engine/Content.h"
#include "platform/engine/Object.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/audio/Audio.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// Freed memory waits in a quarantine before reuse; a small one keeps resident size a
// measure of what the game holds rather than of the quarantine filling up.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace {

std::string num(double v, int digits = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

struct Sample {
    double rssMb = 0, heapMb = 0;
    size_t objects = 0, routines = 0, invocations = 0, sources = 0;
};

Sample sample(engine::Runtime& rt) {
    Sample s;
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    s.rssMb = double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
#if defined(__SANITIZE_ADDRESS__)
    s.heapMb = double(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    s.heapMb = s.rssMb;
#endif
    s.objects = engine::ObjectTable::liveCount();
    s.routines = rt.scheduler().liveRoutines();
    s.invocations = rt.scheduler().pendingInvocations();
    if (auto* audio = rt.findSystem<engine::Audio>()) s.sources = audio->sourceCount();
    return s;
}

TEST(Soak, AutoplayMissionsBackToBackStayFlat) {
    const int missions = reliability::count("SOAK_MISSIONS", 12, 1000);
    const double limit = reliability::count("SOAK_TIME_LIMIT", 5, 120);
    // A long soak can run on a copy of the content, so edits meanwhile do not reach it.
    if (const char* content = std::getenv("SORTIE_SOAK_CONTENT")) engine::ContentLoader::setRoot(content);
    sortie::registerAllTypes();
    engine::Prefs prefs;
    engine::Prefs::setActive(&prefs);
    engine::RuntimeOptions o;
    o.fixedFrameTime = 1.0 / 60;
    o.seed = reliability::seed();
    std::map<std::string, int> outcomes;
    Sample first, base, last, peak;
    {
        engine::Runtime rt(o);
        rt.loadBuildList();
        int assault = 24, sniper = 10;
        ASSERT_TRUE(sortie::ladderSizes(assault, sniper));
        // The lap: the short form plays the first three missions round and round, the long
        // form both whole ladders. Each new level fills the asset caches once, so memory is
        // held to the sample taken after the first lap or the first ten, whichever is later.
        std::vector<std::pair<bool, int>> lap;
        const bool whole = missions > 100;
        for (int m = 0; m < (whole ? assault : std::min(3, assault)); ++m) lap.push_back({false, m});
        for (int m = 0; whole && m < sniper; ++m) lap.push_back({true, m});
        const int baseAt = std::min(missions, std::max(10, int(lap.size()))) - 1;
        const int menu = rt.sceneIndex("MainMenu");
        for (int i = 0; i < missions; ++i) {
            // A soldier's usual stock every time, so no run starts without grenades or kits.
            sortie::GlobalValue::TotalGernades(3);
            sortie::GlobalValue::TotalHealth(3);
            sortie::AutoplayOptions a;
            a.sniper = lap[size_t(i) % lap.size()].first;
            a.mission = lap[size_t(i) % lap.size()].second;
            a.timeLimit = limit;
            sortie::AutoplayResult r = sortie::playMission(rt, a);
            ASSERT_NE(r.outcome, "error") << "mission " << i << ": " << r.error;
            outcomes[r.outcome]++;
            // Back to the menu between missions, as a player goes: the same place every time.
            rt.loadSceneNow(menu);
            rt.stepFrames(2);
            Sample s = sample(rt);
            if (i == 0) first = s;
            if (i == baseAt) base = peak = s;
            if (i > baseAt) {
                peak.rssMb = std::max(peak.rssMb, s.rssMb);
                peak.heapMb = std::max(peak.heapMb, s.heapMb);
                peak.objects = std::max(peak.objects, s.objects);
                peak.routines = std::max(peak.routines, s.routines);
                peak.invocations = std::max(peak.invocations, s.invocations);
                peak.sources = std::max(peak.sources, s.sources);
            }
            last = s;
            if ((i + 1) % 100 == 0)
                std::cout << "soak: " << i + 1 << " missions, rss " << num(s.rssMb, 1) << " MB, heap " << num(s.heapMb, 1)
                          << " MB, objects " << s.objects << std::endl;
        }
    }
    engine::Prefs::setActive(nullptr);
    if (missions > 10) {
        // Flat: every later sample within 5% of the base one, counts not growing.
        EXPECT_LE(peak.heapMb, base.heapMb * 1.05 + 1) << "the heap grew";
        EXPECT_LE(peak.rssMb, base.rssMb * 1.05 + 2) << "resident memory grew";
        EXPECT_LE(peak.objects, base.objects) << "objects pile up";
        EXPECT_LE(peak.routines, base.routines) << "routines pile up";
        // A menu sample can catch a toast or a fade still waiting: a pile-up grows, a few never do.
        EXPECT_LE(peak.invocations, base.invocations + 4) << "delayed calls pile up";
        EXPECT_LE(peak.sources, base.sources) << "sound sources pile up";
    }
    std::string how;
    for (auto& [k, n] : outcomes) how += (how.empty() ? "" : ", ") + std::to_string(n) + " " + k;
    reliability::report("soak", std::to_string(missions) + " autoplay missions in one process (" + how + "; time limit " +
                                    num(limit) + " game s)",
                        "rss " + num(first.rssMb, 1) + " MB after the first, " + num(base.rssMb, 1) + " MB at the base sample, " +
                            num(last.rssMb, 1) + " MB at the end (heap " + num(base.heapMb, 1) + " -> " +
                            num(last.heapMb, 1) + " MB); objects " + std::to_string(base.objects) + " -> " +
                            std::to_string(last.objects) + ", routines " + std::to_string(base.routines) + " -> " +
                            std::to_string(last.routines) + ", sound sources " + std::to_string(base.sources) + " -> " +
                            std::to_string(last.sources) + " (GL objects: the windowed soak)");
}

// The same round trip through a real GL context (off screen): each texture and mesh goes to
// the GPU once, so replaying missions, the match and the menu holds no more GL objects.
TEST(Soak, ReplayedScenesHoldNoMoreGlObjects) {
    const int rounds = reliability::count("SOAK_GL_ROUNDS", 5, 40);
    reliability::Scratch data;
    reliability::GameProcess game({"--data-dir", data.path, "--seed", "5", "--autoplay", "--set", "windowWidth=320",
                                   "--set", "windowHeight=180"},
                                  {.windowed = true});
    auto held = [&] {
        engine::Value p = game.ok(R"({"cmd":"profile"})");
        const engine::Value* r = p.find("render");
        if (!r) return std::pair<long, long>{-1, -1};
        return std::pair<long, long>{long(r->find("gpuTextures")->asNumber()), long(r->find("gpuMeshes")->asNumber())};
    };
    game.ok(R"({"cmd":"step","seconds":5.1})");
    if (held().first < 0) GTEST_SKIP() << "no GL context here";
    std::pair<long, long> base, last;
    for (int i = 0; i < rounds; ++i) {
        for (const char* scene : {"Gameplay", "BotMatch", "MainMenu"}) {
            game.ok(std::string(R"({"cmd":"load","scene":")") + scene + R"("})");
            game.ok(R"({"cmd":"step","seconds":1.5})");
        }
        last = held();
        // Early rounds still meet a first sight now and then (a mark, a flash, a bot's win):
        // the base is half way; a leak grows every round after it.
        if (i == rounds / 2) base = last;
    }
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
    EXPECT_GT(base.first, 0);
    EXPECT_EQ(last.first, base.first) << "textures pile up on the GPU";
    EXPECT_EQ(last.second, base.second) << "meshes pile up on the GPU";
    reliability::report("soak", std::to_string(rounds) + " rounds of a mission, the match and the menu in a GL window",
                        "GL textures " + std::to_string(base.first) + " -> " + std::to_string(last.first) +
                            ", meshes " + std::to_string(base.second) + " -> " + std::to_string(last.second));
}

}  // namespace
