/*
 * Checks when delayed calls and coroutine routines run, against a clock that moves 0.1 s a frame.
 * A test creates an object, steps so that time stands at 0, starts its calls or routines, then
 * steps a counted number of frames and compares counters or logged times. Worker supplies
 * coroutines for the different kinds of wait, and the timed entries in its log give the
 * millisecond at which they resumed. Ending routines, by request, by deactivation or by losing
 * their owner, is checked through the scheduler's count of live ones.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/Log.h"

using namespace enginetest;
using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using engine::Runtime;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using engine::WaitUntil;

namespace {

class Worker : public engine::Component {
    ENGINE_TYPE(Worker)
    std::vector<std::string> log;
    int ticks = 0;

    // Counts before it waits, so ticks is 1 as soon as it starts and gains one for each frame
    // after. It has no end of its own, which makes it the subject for the stopping tests.
    Routine ticker() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    // The name is taken by value because the coroutine outlives the call that made it; a reference
    // to a temporary string would dangle after the first wait.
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
        // The routine suspends here and is not resumed; the function also needs a co_await to be a
        // coroutine at all.
        co_await NextFrame{};
        log.push_back("after stop");  // never
    }
    Routine throws() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    bool flag = false;
    int polls = 0;
    Routine untilFlag() {
        // The lambda reads flag and polls through this at each poll, so it must not be polled once
        // the Worker is deleted.
        co_await WaitUntil{[this] {
            ++polls;
            return flag;
        }};
        log.push_back("flag@" + std::to_string(int(time().time * 1000 + 0.5)));
    }
    Routine realWait(float seconds) {
        co_await WaitRealSeconds{seconds};
        log.push_back("real@" + std::to_string(int(time().unscaledTime * 1000 + 0.5)));
    }
    Routine awaits(RoutineHandle other) {
        co_await other;
        log.push_back("after other@" + std::to_string(int(time().time * 1000 + 0.5)));
    }
};


TEST(Invoke, RunsAfterDelayInScaledTimeAndOnlyOnce) {
    take();
    Runtime rt(fixed());  // 0.1 s frames
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    rt.stepFrame();  // time 0
    rt.time().timeScale = 0.5f;
    // Each frame adds 0.1 * 0.5 = 0.05 s of game time: nine frames reach 0.45 and the tenth
    // reaches 0.5.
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
    // The first number is the delay before the first call, the second the interval. The next call
    // would fall at 1.1, beyond the nine frames.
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
    // Clears the lifecycle entries written so far, including those of the unload. Ten more frames
    // pass the 0.5 s at which Bump was due, so an empty journal proves the call was dropped.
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
    // A wait ends on the first frame at or past its time: 0.25 falls between 0.2 and 0.3, so a
    // wakes at 300. The parent goes on in the same frame in which its child ends.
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
    // No stepFrame follows before the count is read, so deactivation has to end the routines at
    // once.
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
    // Taken after the start and before the step, so that the one line counted comes from the
    // throw.
    size_t from = engine::Log::nextLine();
    rt.stepFrame();
    auto lines = engine::Log::linesSince(from);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
    EXPECT_EQ(rt.scheduler().liveRoutines(), 0u);
}

TEST(Routines, WaitUntilPollsOnceAFrameAndNeverInTheFrameItWaited) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* w = o.addComponent<Worker>();
    rt.stepFrame();  // t = 0
    w->flag = true;  // already true: still not before the next frame
    w->startRoutine(w->untilFlag());
    EXPECT_TRUE(w->log.empty());
    rt.stepFrame();
    EXPECT_EQ(w->log, (std::vector<std::string>{"flag@100"}));

    w->log.clear();
    w->flag = false;
    w->polls = 0;
    w->startRoutine(w->untilFlag());
    // Polls fall at 0.2, 0.3 and 0.4, three in all; none happens as the wait begins at 0.1.
    for (int i = 0; i < 3; ++i) rt.stepFrame();  // to 0.4
    EXPECT_EQ(w->polls, 3);
    EXPECT_TRUE(w->log.empty());
    w->flag = true;
    rt.stepFrame();
    EXPECT_EQ(w->log, (std::vector<std::string>{"flag@500"}));
    EXPECT_EQ(rt.scheduler().liveRoutines(), 0u);
}

TEST(Routines, RealTimeWaitsRunWhileGameTimeStands) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* w = o.addComponent<Worker>();
    rt.stepFrame();
    rt.time().timeScale = 0;  // paused, as the pause menu does
    w->startRoutine(w->realWait(0.3f));
    // Game time stands at 0, so this 0.1 s wait holds through five frames while the real one ends
    // at the third. The first frame after the scale returns to 1 brings the clock to 0.1.
    w->startRoutine(w->timed("scaled", 0.1f));
    for (int i = 0; i < 5; ++i) rt.stepFrame();
    EXPECT_EQ(w->log, (std::vector<std::string>{"real@300"}));
    rt.time().timeScale = 1;
    rt.stepFrame();
    EXPECT_EQ(w->log.back(), "scaled@100");
}

TEST(Routines, AwaitingARoutineThatAnotherStopsGoesOnAtTheNextPass) {
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* w = o.addComponent<Worker>();
    auto& other = rt.createObject("other");
    auto* stopper = other.addComponent<Worker>();
    rt.stepFrame();
    RoutineHandle endless = w->startRoutine(w->ticker());
    w->startRoutine(w->awaits(endless));
    for (int i = 0; i < 3; ++i) rt.stepFrame();  // to 0.3
    EXPECT_TRUE(w->log.empty());
    // Stopping does not resume the waiter on the spot: it logs at 400, in the frame after the stop
    // at 0.3.
    stopper->stopRoutine(endless);
    EXPECT_FALSE(rt.scheduler().running(endless));
    rt.stepFrame();
    EXPECT_EQ(w->log, (std::vector<std::string>{"after other@400"}));
    // Awaiting one that has already ended goes straight on.
    w->log.clear();
    w->startRoutine(w->awaits(endless));
    EXPECT_EQ(w->log, (std::vector<std::string>{"after other@400"}));
    EXPECT_EQ(rt.scheduler().liveRoutines(), 0u);
}

TEST(Routines, AnOwnerGoneWithoutStoppingThemNeverRunsThemAgain) {
    // Every kind of wait, with an owner that the scheduler never hears has gone: a component
    // of an object that lives outside any scene and is simply deleted.
    Runtime rt(fixed());
    rt.stepFrame();
    auto keeper = std::make_unique<engine::GameObject>("unowned");
    auto* w = keeper->addComponent<Worker>();
    auto& sched = rt.scheduler();
    // Each routine holds the Worker's this pointer, so resuming one after the owner is deleted
    // would read freed memory. The scheduler therefore has to notice the loss by itself before it
    // resumes or polls anything.
    RoutineHandle endless = sched.start(*w, w->ticker());
    sched.start(*w, w->timed("never", 0.2f));
    sched.start(*w, w->realWait(0.2f));
    sched.start(*w, w->untilFlag());
    sched.start(*w, w->awaits(endless));
    ASSERT_EQ(sched.liveRoutines(), 5u);
    EXPECT_EQ(w->ticks, 1);
    keeper.reset();  // the owner and its fields are gone
    // Under the sanitiser any touch of the freed owner fails the run.
    for (int i = 0; i < 5; ++i) rt.stepFrame();
    EXPECT_EQ(sched.liveRoutines(), 0u);
    // The slots are reused cleanly by a live owner.
    auto& o = rt.createObject("o");
    auto* live = o.addComponent<Worker>();
    live->startRoutine(live->ticker());
    rt.stepFrame();
    EXPECT_EQ(live->ticks, 2);
}

}  // namespace

