// A scene of thousands, as a big level makes: the first frames and frames still run in
// execution order (equals in the order they were enabled), and a look-up by name still
// answers what is there now after the scene changes under an earlier answer.
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace enginetest;
using engine::GameObject;
using engine::Runtime;

namespace {

void note(const char* hook, int order, int id) {
    journal().push_back(std::string(hook) + " " + std::to_string(order) + " " + std::to_string(id));
}

// Three types of different execution orders, enabled last first on every object.
#define LARGE_SCENE_ORDERED(Name, Order)                                                  \
    class Name : public engine::Component {                                               \
        ENGINE_TYPE(Name)                                                                 \
        static void reflect(engine::TypeBuilder<Name>& t) { t.executionOrder(Order); }    \
        int id = 0;                                                                       \
        void onFirstFrame() override { note("first", Order, id); }                       \
        void onFrame() override { note("frame", Order, id); }                             \
    };
LARGE_SCENE_ORDERED(LargeSceneLast, 20)
LARGE_SCENE_ORDERED(LargeSceneMiddle, 0)
LARGE_SCENE_ORDERED(LargeSceneFirst, -20)
using Last = LargeSceneLast;
using Middle = LargeSceneMiddle;
using First = LargeSceneFirst;

}  // namespace

TEST(LargeScene, ThousandsOfFirstFramesRunInOrderEqualsAsEnabled) {
    take();
    Runtime rt(fixed());
    const int n = 600;  // far more out of order than a few appended
    for (int i = 0; i < n; ++i) {
        GameObject& o = rt.createObject("o" + std::to_string(i));
        o.addComponent<Last>()->id = i;
        o.addComponent<Middle>()->id = i;
        o.addComponent<First>()->id = i;
    }
    rt.stepFrame();
    std::vector<std::string> expected;
    for (const char* hook : {"first", "frame"})
        for (int order : {-20, 0, 20})
            for (int i = 0; i < n; ++i) expected.push_back(std::string(hook) + " " + std::to_string(order) + " " + std::to_string(i));
    EXPECT_EQ(take(), expected);
}

TEST(LargeScene, ALookUpByNameFollowsTheSceneAfterAnEarlierAnswer) {
    Runtime rt(fixed());
    GameObject& levels = rt.createObject("Levels");
    for (int i = 0; i < 50; ++i) rt.createObject("Soldier", &levels);
    EXPECT_EQ(rt.find("Manager"), nullptr);
    GameObject& manager = rt.createObject("Manager");
    EXPECT_EQ(rt.find("Manager"), &manager) << "made after a look-up found none";
    manager.addComponent<Recorder>();
    EXPECT_EQ(rt.find("Manager"), &manager) << "a component more changes nothing a name finds";
    GameObject& earlier = rt.createObject("Manager", &levels);
    EXPECT_EQ(rt.find("Manager"), &earlier) << "the first in the scene's order";
    earlier.setActive(false);
    EXPECT_EQ(rt.find("Manager"), &manager) << "switched off";
    levels.setActive(false);
    earlier.setActive(true);
    EXPECT_EQ(rt.find("Manager"), &manager) << "its parent still off";
    levels.setActive(true);
    EXPECT_EQ(rt.find("Manager"), &earlier) << "its parent on again";
    earlier.setName("Quartermaster");
    EXPECT_EQ(rt.find("Manager"), &manager) << "renamed";
    EXPECT_EQ(rt.find("Quartermaster"), &earlier);
    earlier.setParent(&manager);
    EXPECT_EQ(rt.find("Manager/Quartermaster"), &earlier) << "moved";
    rt.destroy(manager);
    rt.stepFrame();
    EXPECT_EQ(rt.find("Manager"), nullptr) << "destroyed";
    EXPECT_EQ(rt.find("Quartermaster"), nullptr) << "destroyed with its parent";
}
