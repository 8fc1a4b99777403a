#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/Log.h"

using namespace enginetest;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Runtime;
using engine::WaitSeconds;

namespace {

class Worker : public engine::Component {
    ENGINE_TYPE(Worker)
    std::vector<std::string> log;
    int ticks = 0;

    Routine ticker() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine timed(std::string name, float seconds) {
        co_await WaitSeconds{seconds};
        log.push_back(name + "@" + std::to_string(int(time().time * 1000 + 0.5)));
    }
    Routine parent() {
        log.push_back("parent start");
        co_await timed("child", 0.3f);
        log.push_back("parent after child@" + std::to_string(int(time().time * 1000 + 0.5)));
    }
    Routine stopsItself() {
        log.push_back("before stop");
        stopAllRoutines();
        co_await NextFrame{};
        log.push_back("after stop");  // never
    }
    Routine throws() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

TEST(Invoke, RunsAfterDelayInScaledTimeAndOnlyOnce) {
    take();
    Runtime rt(fixed());  // 0.1 s frames
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    rt.stepFrame();  // time 0
    rt.time().timeScale = 0.5f;
    r->invoke("Bump", 0.5f);  // due at game time 0.5 = 10 frames at half speed
    for (int i = 0; i < 9; ++i) rt.stepFrame();
    EXPECT_EQ(r->count, 0);
    rt.stepFrame();
    EXPECT_EQ(r->count, 1);
    for (int i = 0; i < 20; ++i) rt.stepFrame();
    EXPECT_EQ(r->count, 1);
}

TEST(Invoke, RepeatingCancelAndUnknownName) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    rt.stepFrame();
    r->invokeRepeating("Bump", 0.2f, 0.3f);  // 0.2, 0.5, 0.8
    EXPECT_TRUE(r->isInvoking());
    for (int i = 0; i < 9; ++i) rt.stepFrame();  // to 0.9
    EXPECT_EQ(r->count, 3);
    r->cancelInvoke();
    EXPECT_FALSE(r->isInvoking());
    for (int i = 0; i < 10; ++i) rt.stepFrame();
    EXPECT_EQ(r->count, 3);
    size_t from = engine::Log::nextLine();
    r->invoke("NoSuchThing", 0);
    r->invoke("Add", 0);  // takes arguments: not callable by name
    EXPECT_EQ(engine::Log::linesSince(from).size(), 2u);
}

TEST(Invoke, DroppedWhenItsSceneUnloads) {
    useTestContent();
    Runtime rt(fixed());
    rt.setBuildList({{"Empty", "scenes/Empty.json"}});
    rt.loadSceneNow(0);
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    rt.stepFrame();
    r->invoke("Bump", 0.5f);
    rt.loadScene(0);
    rt.stepFrame();  // unloads; o and its pending call go
    take();
    for (int i = 0; i < 10; ++i) rt.stepFrame();
    EXPECT_TRUE(take().empty());
}

TEST(Routines, WaitsChildWaitsAndStop) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* w = o.addComponent<Worker>();
    rt.stepFrame();  // t = 0
    w->startRoutine(w->timed("a", 0.25f));
    w->startRoutine(w->parent());
    EXPECT_EQ(w->log, (std::vector<std::string>{"parent start"})) << "runs to its first wait at once";
    for (int i = 0; i < 5; ++i) rt.stepFrame();  // to 0.5
    EXPECT_EQ(w->log, (std::vector<std::string>{"parent start", "a@300", "child@300", "parent after child@300"}));

    RoutineHandle h = w->startRoutine(w->ticker());
    EXPECT_EQ(w->ticks, 1);
    rt.stepFrame();
    rt.stepFrame();
    EXPECT_EQ(w->ticks, 3);
    EXPECT_TRUE(rt.scheduler().running(h));
    w->stopRoutine(h);
    rt.stepFrame();
    EXPECT_EQ(w->ticks, 3);
    EXPECT_FALSE(rt.scheduler().running(h));
}

TEST(Routines, NextFrameNeverResumesInTheSameFrame) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* w = o.addComponent<Worker>();
    rt.stepFrame();
    w->startRoutine(w->ticker());
    rt.stepFrame();
    EXPECT_EQ(w->ticks, 2);
}

TEST(Routines, StopAllFromInsideDeactivationAndDestroy) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* w = o.addComponent<Worker>();
    rt.stepFrame();
    w->startRoutine(w->stopsItself());
    rt.stepFrame();
    EXPECT_EQ(w->log, (std::vector<std::string>{"before stop"}));
    EXPECT_EQ(rt.scheduler().liveRoutines(), 0u);

    w->startRoutine(w->ticker());
    w->startRoutine(w->timed("never", 1));
    o.setActive(false);  // ends them
    EXPECT_EQ(rt.scheduler().liveRoutines(), 0u);
    o.setActive(true);
    EXPECT_FALSE(w->startRoutine(w->ticker()) == RoutineHandle{});
    auto& other = rt.createObject("other");
    auto* w2 = other.addComponent<Worker>();
    w2->startRoutine(w2->ticker());
    rt.destroy(o);
    rt.stepFrame();
    EXPECT_EQ(rt.scheduler().liveRoutines(), 1u) << "only the other object's routine lives on";
}

TEST(Routines, AFailingRoutineIsLoggedAndEnds) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* w = o.addComponent<Worker>();
    rt.stepFrame();
    w->startRoutine(w->throws());
    size_t from = engine::Log::nextLine();
    rt.stepFrame();
    auto lines = engine::Log::linesSince(from);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
    EXPECT_EQ(rt.scheduler().liveRoutines(), 0u);
}

}  // namespace
