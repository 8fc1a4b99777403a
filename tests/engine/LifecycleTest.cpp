/*
 * Checks when Runtime runs the hooks of components and when destroyed or unloaded objects are
 * really gone. The components append a line to a shared journal from each hook, and take() returns
 * those lines and empties it, so tests that compare the journal call it first to drop leftovers.
 * Frames pass only when stepFrame is called, which makes the order of hooks exact. Ref values are
 * used to ask whether an object still exists, since plain pointers could not be asked after a
 * destroy.
 */
#include <gtest/gtest.h>

#include "Recorder.h"

using namespace enginetest;
using engine::GameObject;
using engine::Ref;
using engine::Runtime;

namespace {

// Runs before Late because the lower execution order goes first, -10 against 10.
class Early : public engine::Component {
    ENGINE_TYPE(Early)
    static void reflect(engine::TypeBuilder<Early>& t) { t.executionOrder(-10); }
    void onFrame() override { journal().push_back("early.frame"); }
};
class Late : public engine::Component {
    ENGINE_TYPE(Late)
    static void reflect(engine::TypeBuilder<Late>& t) { t.executionOrder(10); }
    void onFrame() override { journal().push_back("late.frame"); }
    void onFirstFrame() override { journal().push_back("late.first"); }
};

TEST(Lifecycle, HooksRunInOrderAndFirstFrameOnce) {
    take();
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    // No frame has been stepped yet: adding a component to an active object runs these two hooks
    // on the spot.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.created", "r.enabled"}));
    rt.stepFrame();
    rt.stepFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"r.first", "r.frame", "r.late", "r.frame", "r.late"}));
    o.setActive(false);
    rt.stepFrame();
    o.setActive(true);
    rt.stepFrame();
    // The frame stepped while inactive adds nothing, and switching back on does not bring r.first
    // a second time.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.disabled", "r.enabled", "r.frame", "r.late"}));
    r->setEnabled(false);
    rt.stepFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"r.disabled"}));
    rt.destroy(o);
    rt.stepFrame();
    // The component was already disabled, so destroying it runs no second r.disabled.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.destroyed"}));
}

TEST(Lifecycle, InactiveObjectIsNotCreatedUntilActivated) {
    take();
    Runtime rt(fixed());
    auto& parent = rt.createObject("parent");
    // Switched off before the child gets its component; otherwise the created and enabled hooks
    // would already have run when it was added.
    parent.setActive(false);
    auto& child = rt.createObject("child", &parent);
    child.addComponent<Recorder>();
    rt.stepFrame();
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    rt.stepFrame();
    EXPECT_EQ(take(), (std::vector<std::string>{"r.created", "r.enabled", "r.first", "r.frame", "r.late"}));
}

TEST(Lifecycle, ExecutionOrderBetweenTypes) {
    take();
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    o.addComponent<Late>();
    o.addComponent<Early>();
    rt.stepFrame();
    // Late was added first, yet its frame hook comes second. Its first-frame hook still precedes
    // early.frame, so first-frame hooks are not mixed into the ordered frame pass.
    EXPECT_EQ(take(), (std::vector<std::string>{"late.first", "early.frame", "late.frame"}));
}

TEST(Lifecycle, DestroyTakesEffectAtEndOfFrame) {
    take();
    Runtime rt(fixed());
    auto& parent = rt.createObject("parent");
    auto& child = rt.createObject("child", &parent);
    auto* r = child.addComponent<Recorder>();
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> recRef(r);
    rt.stepFrame();
    // Drops the lines of the first frame, so that only what the destroy causes is compared.
    take();
    rt.destroy(parent);
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    EXPECT_TRUE(recRef);
    rt.stepFrame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recRef);
    // Marked for destruction: no frame hook ran in the frame it died.
    EXPECT_EQ(take(), (std::vector<std::string>{"r.disabled", "r.destroyed"}));
}

TEST(Lifecycle, RemovingOneComponentKeepsTheObject) {
    take();
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    Ref<Recorder> ref(r);
    rt.destroy(*r);
    EXPECT_EQ(o.getComponent<Recorder>(), nullptr) << "a component being removed is not found any more";
    rt.stepFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o.components().size(), 1u);  // the transform
    rt.destroy(o.transform());             // refused
    rt.stepFrame();
    EXPECT_EQ(o.components().size(), 1u);
}

TEST(Lifecycle, ReferencesToReusedSlotsStayEmpty) {
    Runtime rt(fixed());
    auto& a = rt.createObject("a");
    Ref<GameObject> ra(a);
    rt.destroy(a);
    rt.stepFrame();
    auto& b = rt.createObject("b");  // the freed slot is the first one handed out again
    ASSERT_EQ(b.handle().index, ra.handle().index) << "the slot was not reused, so this proves nothing";
    // A reference keeps an index and a generation. The index is the same for both objects, so only
    // the changed generation lets the old reference see that its object is gone.
    EXPECT_NE(b.handle().generation, ra.handle().generation);
    EXPECT_FALSE(ra);
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(b));
}

TEST(Lifecycle, PersistentObjectsSurviveLoads) {
    take();
    useTestContent();
    Runtime rt(fixed());
    rt.setBuildList({{"One", "scenes/Empty.json"}, {"Two", "scenes/Empty.json"}});
    auto& keep = rt.createObject("keep");
    auto& child = rt.createObject("kid", &keep);
    auto& lose = rt.createObject("lose");
    // Only the child is named, but its parent has to survive too, since a child cannot stay in
    // place without it.
    rt.keepAcrossLoads(child);  // moves its root
    Ref<GameObject> k(keep), c(child), l(lose);
    EXPECT_TRUE(rt.loadScene("two"));
    rt.stepFrame();
    EXPECT_TRUE(k);
    EXPECT_TRUE(c);
    EXPECT_FALSE(l);
    EXPECT_EQ(rt.activeScene().name(), "Two");
    // The kept object now belongs to a separate persistent scene of the same runtime, not to the
    // newly loaded one.
    EXPECT_EQ(&keep.scene()->runtime(), &rt);
    EXPECT_TRUE(keep.scene()->persistent());
}

}  // namespace
