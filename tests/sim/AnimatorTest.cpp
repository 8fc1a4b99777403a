/*
 * Runs the soldier's animator on real content at a fixed 1/60 s frame and checks which state,
 * pose, events and log lines come out. Every test but the last builds on a fixture that owns a
 * runtime and one animated object: it sets parameters or triggers, steps game time, then reads the
 * animator and the event counts. Parameters take effect only as frames run, so a step always comes
 * between setting one and checking its result. The last test feeds in faulty files from a
 * temporary content root, which is shared static state and has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/anim/AnimatorController.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Counts the animation events the soldier controller sends.
struct EventCounter : Component {
    ENGINE_TYPE(EventCounter)
    static void reflect(TypeBuilder<EventCounter>& t) {
        // Nothing here calls the two handlers directly: the animation events reach them through
        // these registered names, so a changed string would leave its counter at zero.
        t.method("OnShot", &EventCounter::onShot).method("OnFootstep", &EventCounter::onFootstep);
    }
    // Running totals that are never reset, so tests compare differences or count on from the
    // earlier shots.
    int shots = 0, steps = 0;
    void onShot() { ++shots; }
    void onFootstep() { ++steps; }
};

// Member order matters: members are initialised from top to bottom, and the references point at
// things made through the runtime above them. The runtime therefore has to stay first.
struct Soldier {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    GameObject& object = rt.createObject("Soldier");
    EventCounter& events = *object.addComponent<EventCounter>();
    Animator& anim = *object.addComponent<Animator>();
    // A fatal ASSERT cannot be used in a constructor because it returns from the function, so a
    // failed load is recorded and the test goes on.
    Soldier() { EXPECT_TRUE(anim.setController("animators/soldier.json")); }
    void run(double seconds) { rt.stepSeconds(seconds); }
    // The rotation is local to the hips, so it shows the swing of the thigh alone and not any turn
    // of the body above it.
    Quat leg() const { return bone("Soldier/Root/Hips/ThighL").localRotation(); }
    // The path must name an existing part, since the result of the search is dereferenced at once.
    Transform& bone(const char* path) const { return object.find(path)->transform(); }
};

TEST(Animator, IntParameterMovesToItsStateAndTheModelMoves) {
    Soldier s;
    // The model's parts were made below the animator, in the glTF's tree.
    ASSERT_NE(s.object.find("Soldier/Root/Hips/Spine/Chest/Weapon"), nullptr);
    s.run(0.5);
    EXPECT_EQ(s.anim.currentState(), "Idle");
    EXPECT_EQ(s.events.steps, 0);

    // The cases run in order on one soldier, so each starts where the last ended: Idle to Walk, to
    // Run, to Idle, to Walk. The final case leaves him walking for the leg and footstep checks
    // below.
    struct Case {
        int animState;
        const char* state;
    } cases[] = {{1, "Walk"}, {2, "Run"}, {0, "Idle"}, {1, "Walk"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.state);
        s.anim.setInteger("AnimState", c.animState);
        // One frame is enough to start the blend but not to finish it, so the new state is still
        // the next one; half a second later it has become the current one.
        s.run(1.0 / 60);
        EXPECT_TRUE(s.anim.isInTransition());
        EXPECT_EQ(s.anim.nextState(), c.state);
        s.run(0.5);
        EXPECT_EQ(s.anim.currentState(), c.state);
        EXPECT_FALSE(s.anim.isInTransition());
    }
    // Walking swings the legs (a quarter cycle apart they differ by tens of degrees)
    // and steps twice a second.
    int before = s.events.steps;
    Quat a = s.leg();
    s.run(0.25);
    EXPECT_GT(math::angle(a, s.leg()), 15);
    s.run(1.75);
    // The count covers 0.25 + 1.75 = 2 seconds, which at two steps a second makes 4. The margin of
    // one allows for where in the cycle the count began.
    EXPECT_NEAR(s.events.steps - before, 4, 1);
    // Unlike a trigger, an integer is not used up by the transition it causes.
    EXPECT_EQ(s.anim.getInteger("AnimState"), 1);
}

TEST(Animator, TriggerFiresOnceAndResets) {
    Soldier s;
    s.run(0.2);
    s.anim.setTrigger("Attack");
    EXPECT_TRUE(s.anim.isTriggerSet("Attack"));
    s.run(1.0 / 60);
    EXPECT_EQ(s.anim.nextState(), "Shoot");
    EXPECT_FALSE(s.anim.isTriggerSet("Attack"));  // used up by the transition
    // About 0.22 s after the trigger the blend is over and the shot has been sent, but the clip
    // has not yet ended.
    s.run(0.2);
    EXPECT_EQ(s.anim.currentState(), "Shoot");
    EXPECT_EQ(s.events.shots, 1);
    // The clip plays once, then it goes back to idle and stays there.
    s.run(0.5);
    EXPECT_EQ(s.anim.currentState(), "Idle");
    s.run(1.0);
    EXPECT_EQ(s.anim.currentState(), "Idle");
    EXPECT_EQ(s.events.shots, 1);

    // Fired again while walking, it comes back to walking.
    s.anim.setInteger("AnimState", 1);
    // AnimState stays at 1 through the shot, which is why the soldier returns to Walk this time
    // and not to Idle.
    s.run(0.5);
    s.anim.setTrigger("Attack");
    s.run(0.2);
    EXPECT_EQ(s.anim.currentState(), "Shoot");
    s.run(0.6);
    EXPECT_EQ(s.anim.currentState(), "Walk");
    EXPECT_EQ(s.events.shots, 2);
}

// A soldier whose own behaviour times its steps and shots has its model send no events:
// none reach a receiver, and none is reported as having nobody to reach.
TEST(Animator, AModelThatSendsNoEventsCallsNobodyAndSaysNothing) {
    Soldier s;
    s.anim.setSendEvents(false);
    // Marks the place in the log before anything moves, so only lines written from here on are
    // searched.
    const size_t from = Log::nextLine();
    s.anim.setInteger("AnimState", 1);
    s.run(2.0);
    s.anim.setTrigger("Attack");
    s.run(0.9);
    EXPECT_EQ(s.anim.currentState(), "Walk");  // it played the shot through and walks on
    EXPECT_EQ(s.events.steps, 0);
    EXPECT_EQ(s.events.shots, 0);
    // Two seconds of walking and one shot would normally send several events, so a complaint about
    // a missing receiver would have had its chance to appear.
    for (const std::string& line : Log::linesSince(from)) EXPECT_EQ(line.find("receiver"), std::string::npos) << line;
    s.anim.setSendEvents(true);
    s.run(1.0);
    EXPECT_GE(s.events.steps, 1);
}

// What the game sets (stance, aim, orders, death) picks the state; every state is reachable.
TEST(Animator, TheSoldiersOrdersPickTheirStates) {
    // Integers left out keep their defaults, and a null trigger means none is fired.
    struct Case {
        std::vector<std::pair<const char*, int>> ints;
        bool aiming;
        const char* trigger;
        const char* state;
    } cases[] = {
        {{}, false, nullptr, "Idle"},
        {{{"AnimState", 1}}, false, nullptr, "Walk"},
        {{{"AnimState", 2}}, true, nullptr, "Run"},
        {{}, true, nullptr, "Aim"},
        {{{"AnimState", 3}}, false, nullptr, "Aim"},
        {{{"AnimState", 1}}, true, nullptr, "WalkAim"},
        {{{"Stance", 1}}, false, nullptr, "Crouch"},
        {{{"Stance", 1}}, true, nullptr, "CrouchAim"},
        {{{"Stance", 1}, {"AnimState", 1}}, false, nullptr, "CrouchWalk"},
        {{{"Stance", 2}}, true, nullptr, "Prone"},
        {{{"Stance", 2}, {"AnimState", 2}}, false, nullptr, "Crawl"},
        {{}, false, "Reload", "Reload"},
        {{}, false, "Throw", "Throw"},
        {{}, false, "HitFront", "HitFront"},
        {{{"AnimState", 1}}, false, "HitBack", "HitBack"},
        {{{"Death", 1}}, false, nullptr, "DieForward"},
        {{{"Death", 2}, {"AnimState", 2}}, true, "Attack", "DieBackward"},
        {{{"Death", 3}, {"Stance", 2}}, false, nullptr, "DieCrumple"},
    };
    for (const Case& c : cases) {
        // A fresh soldier for each case, so no stance, death or trigger carries over from the one
        // before.
        Soldier s;
        std::string what = c.state;
        SCOPED_TRACE(what);
        s.run(0.1);
        for (auto& [name, v] : c.ints) s.anim.setInteger(name, v);
        s.anim.setBool("Aiming", c.aiming);
        if (c.trigger) s.anim.setTrigger(c.trigger);
        // Long enough to blend into the state, yet short enough that Reload, Throw and the hits
        // have not played out and gone back.
        s.run(0.45);
        EXPECT_EQ(s.anim.currentState(), c.state);
    }
    // The dead stay down whatever comes after.
    Soldier s;
    // Death is set first and given time to settle; the walk order and the hit that follow must
    // then find no way out of the state, even after three seconds.
    s.anim.setInteger("Death", 1);
    s.run(0.5);
    s.anim.setInteger("AnimState", 1);
    s.anim.setTrigger("HitFront");
    s.run(3);
    EXPECT_EQ(s.anim.currentState(), "DieForward");
}

// Walking while aiming: the legs walk as a walker's do, the upper body (and the weapon it
// carries) aims as an aiming soldier's does.
TEST(Animator, TheUpperBodyAimsWhileTheLegsWalk) {
    // Each soldier has a runtime of its own and is stepped for the same 1.3 s, so the walk cycles
    // are in phase and the poses can be compared directly.
    Soldier walker, aimer, both;
    walker.anim.setInteger("AnimState", 1);
    aimer.anim.setBool("Aiming", true);
    both.anim.setInteger("AnimState", 1);
    both.anim.setBool("Aiming", true);
    for (Soldier* s : {&walker, &aimer, &both}) s->run(1.3);
    ASSERT_EQ(both.anim.currentState(), "WalkAim");
    EXPECT_LT(math::angle(both.leg(), walker.leg()), 2);
    for (const char* bone : {"Soldier/Root/Hips/Spine", "Soldier/Root/Hips/Spine/Chest/Weapon",
                             "Soldier/Root/Hips/Spine/Chest/UpperArmR"}) {
        SCOPED_TRACE(bone);
        EXPECT_LT(math::angle(both.bone(bone).localRotation(), aimer.bone(bone).localRotation()), 3);
    }
    // Aiming the weapon is not carrying it low.
    EXPECT_GT(math::angle(both.bone("Soldier/Root/Hips/Spine/Chest/Weapon").localRotation(),
                          walker.bone("Soldier/Root/Hips/Spine/Chest/Weapon").localRotation()),
              20);
}

// Transitions are looked up by the state they leave, those from any state first; a list
// that grows after the first frame is looked up afresh.
TEST(Animator, TransitionsFromAnyStateComeFirstAndAddedOnesCount) {
    Soldier s;
    // Works on a copy, so the changed transitions do not touch the controller the fixture loaded.
    auto c = std::make_shared<AnimatorController>(*s.anim.controller());
    const int idle = c->findState("Idle"), walk = c->findState("Walk"), run = c->findState("Run");
    const int order = c->findParameter("AnimState");
    // Builds a transition that needs AnimState to equal the value. With a duration of 0 it
    // completes within the frame that takes it, so one step is enough to see the new current
    // state.
    auto when = [&](int from, int to, int value) {
        AnimatorController::Transition t;
        t.from = from;
        t.to = to;
        t.duration = 0;
        t.conditions.push_back({order, AnimatorController::Condition::Op::Equals, float(value)});
        return t;
    };
    c->transitions = {when(idle, walk, 1), when(walk, idle, 2)};
    s.anim.useController(c);
    s.anim.setInteger("AnimState", 1);
    s.run(1.0 / 60);
    EXPECT_EQ(s.anim.currentState(), "Walk");
    // A source of -1 stands for any state. With AnimState at 2 both this and Walk to Idle match,
    // and this one is last in the list, so reaching Run shows that list order did not decide.
    c->transitions.push_back(when(-1, run, 2));
    s.anim.setInteger("AnimState", 2);
    s.run(1.0 / 60);
    EXPECT_EQ(s.anim.currentState(), "Run") << "from any state goes before the one from Walk";
}

TEST(Animator, BadFilesGiveOneClearErrorEach) {
    fs::path root = fs::path(::testing::TempDir()) / "anim-content";
    fs::remove_all(root);
    fs::create_directories(root / "models");
    // The path is resolved while the real content root is still active; after the switch below it
    // would point into the temporary folder.
    fs::copy_file(ContentLoader::fullPath("models/soldier_anims.glb"), root / "models/soldier_anims.glb");
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(root / name) << text; };
    // Node 0 lists itself as its own child, the smallest possible cycle.
    write("models/broken.gltf", "{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"children\": [0]}]}");
    write("models/garbage.gltf", "\x01\x02 not a model");
    // A valid parameter and state, spliced into the files whose fault lies elsewhere, so that the
    // intended error is the only one to report.
    const std::string good = R"("parameters": [{"name": "AnimState", "type": "int"}],
                                "states": [{"name": "Idle", "clip": "idle"}])";
    struct Case {
        const char* file;
        std::string text;
        const char* mentions;
    } cases[] = {
        {"a.json", "{\"model\": ", "a.json"},
        {"b.json", "{\"model\": \"models/soldier_anims.glb\", \"states\": []}", "at least one state"},
        {"c.json", "{\"model\": \"models/soldier_anims.glb\", \"states\": [{\"name\": \"Idle\", \"clip\": \"dance\"}]}",
         "no clip 'dance'"},
        {"d.json", "{\"model\": \"models/soldier_anims.glb\", " + good + ", \"transitions\": [{\"from\": \"Idle\", \"to\": \"Fly\"}]}",
         "transitions[0].to"},
        {"e.json", "{\"model\": \"models/soldier_anims.glb\", " + good +
                       ", \"transitions\": [{\"from\": \"Any\", \"to\": \"Idle\", \"when\": [{\"param\": \"AnimState\", \"op\": \"~\", \"value\": 1}]}]}",
         "when[0].op"},
        {"f.json", "{\"model\": \"models/garbage.gltf\", " + good + "}", "garbage.gltf"},
        {"g.json", "{\"model\": \"models/broken.gltf\", " + good + "}", "cycle"},
        {"h.json", "{\"model\": \"models/missing.gltf\", " + good + "}", "missing.gltf"},
        {"i.json", "{\"model\": \"models/soldier_anims.glb\", \"states\": [{\"name\": \"Idle\", \"clip\": \"idle\", "
                   "\"upper\": {\"clip\": \"wave\", \"bones\": [\"Spine\"]}}]}",
         "states[0].upper.clip"},
        {"j.json", "{\"model\": \"models/soldier_anims.glb\", \"states\": [{\"name\": \"Idle\", \"clip\": \"idle\", "
                   "\"upper\": {\"clip\": \"aim\", \"bones\": [\"Tail\"]}}]}",
         "no node 'Tail'"},
    };
    for (auto& c : cases) write(c.file, c.text);

    std::string saved = ContentLoader::root();
    ContentLoader::setRoot(root.string());
    {
        Runtime rt({.fixedFrameTime = 1.0 / 60});
        for (auto& c : cases) {
            SCOPED_TRACE(c.file);
            GameObject& o = rt.createObject("Soldier");
            auto* a = o.addComponent<Animator>();
            size_t from = Log::nextLine();
            EXPECT_FALSE(a->setController(c.file));
            auto lines = Log::linesSince(from);
            // Exactly one line is required, and the check is fatal because the next one reads the
            // first entry.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << lines[0];
            // Inert, not broken: parameters and frames still work.
            a->setInteger("AnimState", 1);
            rt.step(1.0 / 60);
            EXPECT_EQ(a->currentState(), "");
        }
        // Named in content, the same file stops the load with the field in the message.
        Value scene = parseJson(R"({"objects": [{"name": "Soldier", "components": [
            {"type": "Animator", "fields": {"controller": "c.json"}}]}]})");
        // Where a direct call returned false and logged, building a scene throws, and the message
        // must carry both the field and the underlying cause.
        try {
            ContentLoader::buildScene(scene, "scenes/test.json");
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("Animator.controller"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("no clip 'dance'"), std::string::npos) << e.what();
        }
    }
    ContentLoader::setRoot(saved);
    // The model was loaded from the temporary root under the same relative path as the real one,
    // so both static caches are emptied before later tests load content.
    AnimatorController::clearCache();
    ModelAsset::clearCache();
    fs::remove_all(root);
}

}  // namespace
