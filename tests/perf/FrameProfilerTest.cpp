/*
 * Tests the engine's frame profiler, and the driver command that reports it, against a clock that
 * moves only when a test spends time on it. A fixture builds a small world whose one behaviour
 * opens nested profile sections on each frame, so the time every section should get is known
 * exactly. A test sets the behaviour's durations, switches recording on, steps frames and then
 * compares the recorded milliseconds. The fake clock is shared by the whole process: it is
 * installed before each test and taken out after it.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "app/Driver.h"
#include "app/ProfileCommands.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Value.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// The profiler's clock, moved on by hand: sections take exactly what a test says.
int64_t g_now = 0;
// Counts nanoseconds: spend(150) adds 150,000, which comes out as 0.15 ms in a frame. It is not
// reset between tests, so only differences between two readings mean anything.
int64_t fakeClock() { return g_now; }
void spend(int us) { g_now += int64_t(us) * 1000; }

// A behaviour that thinks (AI) and looks (a physics cast inside its AI time).
class Thinker final : public Component {
    ENGINE_TYPE(Thinker)
public:
    // In microseconds per frame. thinkUs is spent twice, before and after the cast, so 150 makes
    // 300 us of AI time.
    int thinkUs = 0, castUs = 0;
    void onFrame() override {
        ProfileScope ai(ProfileSection::AI);
        spend(thinkUs);
        {
            // This scope closes before the last spend, so that time has to go back to the AI
            // section: the profiler must resume the outer section, not just leave it.
            ProfileScope cast(ProfileSection::Physics);
            spend(castUs);
            // The real cast takes no time on the fake clock, so physics is charged castUs exactly.
            runtime().system<PhysicsWorld>().raycast({0, 5, 0}, {0, -1, 0}, 10);
        }
        spend(thinkUs);
    }
};

// The start value is a float on purpose: with a plain 0 the sum would be kept in an int and lose
// its fractions at each step.
float sum(const FrameProfiler::Frame& f) { return std::accumulate(f.ms.begin(), f.ms.end(), 0.f); }

struct ProfiledWorld : ::testing::Test {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Thinker* thinker = nullptr;
    void SetUp() override {
        FrameProfiler::setClock(fakeClock);
        GameObject& floor = rt.createObject("Floor");
        floor.addComponent<BoxCollider>()->setSize({10, 1, 10});
        thinker = rt.createObject("Npc").addComponent<Thinker>();
    }
    // The clock was set through a static call, not on this runtime, so it would outlive the
    // fixture if it were not undone here.
    void TearDown() override { FrameProfiler::setClock(nullptr); }
};

TEST_F(ProfiledWorld, RecordsNothingUntilSwitchedOn) {
    rt.stepFrames(5);
    EXPECT_EQ(rt.profiler().recordedFrames(), 0);
    rt.profiler().setEnabled(true);
    rt.stepFrames(5);
    EXPECT_EQ(rt.profiler().recordedFrames(), 5);
    rt.profiler().setEnabled(false);
    rt.stepFrames(5);
    // Switching off keeps the five frames already recorded and adds none.
    EXPECT_EQ(rt.profiler().recordedFrames(), 5);
    // A scope outside any frame is no frame's time.
    { ProfileScope stray(ProfileSection::Render); }
    EXPECT_EQ(rt.profiler().frame(0).ms[size_t(ProfileSection::Render)], 0.f);
}

TEST_F(ProfiledWorld, TimeGoesToTheInnermostSectionAndAddsUpToTheFrame) {
    thinker->thinkUs = 150;
    thinker->castUs = 1500;
    rt.profiler().setEnabled(true);
    rt.stepFrames(3);
    for (int ago = 0; ago < 3; ++ago) {
        const auto& f = rt.profiler().frame(ago);
        // The cast inside the AI's block is the physics' share, not the AI's.
        EXPECT_FLOAT_EQ(f.ms[size_t(ProfileSection::AI)], 0.3f);
        EXPECT_FLOAT_EQ(f.ms[size_t(ProfileSection::Physics)], 1.5f);
        EXPECT_FLOAT_EQ(f.ms[size_t(ProfileSection::Other)], 0.f);
        // 2 x 150 us of thinking plus 1500 us of casting is 1.8 ms. Nothing else moves the clock,
        // so Other stays at zero.
        EXPECT_FLOAT_EQ(f.totalMs, 1.8f);
        EXPECT_NEAR(sum(f), f.totalMs, 1e-5f);
    }
    thinker->castUs = 3500;  // a slower frame
    rt.stepFrames(1);
    FrameProfiler::Summary s = rt.profiler().summary();
    EXPECT_EQ(s.frames, 4);
    EXPECT_FLOAT_EQ(s.maxMs, 3.8f);
    // The totals are 1.8, 1.8, 1.8 and 3.8: one slow frame lifts the mean to 2.3 but leaves the
    // median alone.
    EXPECT_FLOAT_EQ(s.medianMs, 1.8f);
    EXPECT_FLOAT_EQ(s.meanMs, (3 * 1.8f + 3.8f) / 4);
    EXPECT_FLOAT_EQ(s.meanSectionMs[size_t(ProfileSection::Physics)], (3 * 1.5f + 3.5f) / 4);
    float parts = std::accumulate(s.meanSectionMs.begin(), s.meanSectionMs.end(), 0.f);
    EXPECT_NEAR(parts, s.meanMs, 1e-5f);
}

TEST_F(ProfiledWorld, KeepsTheLastFramesOnly) {
    rt.profiler().setEnabled(true);
    // 25 frames more than the history holds, so the oldest 25 must have been dropped.
    rt.stepFrames(FrameProfiler::kHistory + 25);
    EXPECT_EQ(rt.profiler().recordedFrames(), FrameProfiler::kHistory);
    EXPECT_EQ(rt.profiler().summary(10).frames, 10);
    EXPECT_EQ(rt.profiler().summary(100000).frames, FrameProfiler::kHistory);
    EXPECT_EQ(rt.profiler().frame(FrameProfiler::kHistory).totalMs, 0.f);  // past what is kept
    EXPECT_EQ(rt.profiler().frame(-1).totalMs, 0.f);
    rt.profiler().clear();
    EXPECT_EQ(rt.profiler().summary().frames, 0);
}

TEST_F(ProfiledWorld, TheOverlaySwitchesRecordingOn) {
    // The link runs both ways: showing the overlay starts recording, and stopping recording hides
    // the overlay.
    rt.profiler().setOverlayVisible(true);
    EXPECT_TRUE(rt.profiler().enabled());
    rt.profiler().setEnabled(false);
    EXPECT_FALSE(rt.profiler().overlayVisible());
}

// The driver answers the same split the overlay shows.
TEST_F(ProfiledWorld, DriverCommandAnswersTheSplitAndRefusesBadRequests) {
    sortie::Driver driver(rt);
    sortie::addProfileCommands(driver, rt);
    // thinkUs stays 0, so the 200 us cast is the whole frame: 0.2 ms of physics.
    thinker->castUs = 200;
    Value on = parseJson(driver.handle(R"({"cmd":"profile","on":true})"));
    EXPECT_TRUE(on.find("recording")->asBool());
    EXPECT_EQ(on.find("frames")->asInt(), 0);
    driver.handle(R"({"cmd":"step","frames":20})");
    Value split = parseJson(driver.handle(R"({"cmd":"profile","frames":10})"));
    ASSERT_TRUE(split.find("ok")->asBool()) << toJson(split);
    EXPECT_EQ(split.find("frames")->asInt(), 10);
    const Value* sections = split.find("sections");
    ASSERT_TRUE(sections);
    double shares = 0;
    for (int k = 0; k < kProfileSections; ++k) {
        const Value* one = sections->find(std::string(profileSectionName(ProfileSection(k))));
        ASSERT_TRUE(one) << profileSectionName(ProfileSection(k));
        // Every section must be in the answer, but its share may be left out, and then it adds
        // nothing to the sum.
        if (const Value* share = one->find("share")) shares += share->asNumber();
    }
    EXPECT_NEAR(shares, 1.0, 1e-3);
    EXPECT_NEAR(sections->find("physics")->find("ms")->asNumber(), 0.2, 1e-6);

    // Out of range or of the wrong type. The command refuses 100000 frames, while summary() cuts
    // the same number down to what is kept.
    for (const char* bad : {R"({"cmd":"profile","frames":0})", R"({"cmd":"profile","frames":100000})",
                            R"({"cmd":"profile","frames":"ten"})", R"({"cmd":"profile","on":"yes"})",
                            R"({"cmd":"profile","overlay":1})"}) {
        Value answer = parseJson(driver.handle(bad));
        EXPECT_FALSE(answer.find("ok")->asBool()) << bad;
        EXPECT_TRUE(answer.find("error")) << bad;
    }
    EXPECT_TRUE(rt.profiler().enabled());  // a refused request changes nothing
    std::string table = sortie::profileSummary(rt.profiler());
    EXPECT_NE(table.find("physics"), std::string::npos);
    // All 20 recorded frames are covered, not the 10 last asked for through the driver.
    EXPECT_NE(table.find("20 frames"), std::string::npos);
}

}  // namespace
