// Objects, components and references at the edges: teardown while hooks add things,
// moving objects between owned and unowned trees, typed handles, and copies.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectPath.h"

using namespace enginetest;
using engine::ContentError;
using engine::ContentLoader;
using engine::GameObject;
using engine::Ref;
using engine::Runtime;
using engine::Value;

namespace {

// Adds things to its own object from its disable hook, as a careless game script might.
class Grower : public engine::Component {
    ENGINE_TYPE(Grower)
public:
    enum class Adds { Components, Child };
    Adds adds = Adds::Components;
    void onDisabled() override {
        journal().push_back("grower.disabled");
        if (adds == Adds::Components) {
            // Enough to move the component list in memory under a loop that walks it.
            for (int i = 0; i < 16; ++i) gameObject().addComponent<Recorder>()->label = "late";
        } else {
            runtime().createObject("sprout", &gameObject()).addComponent<Recorder>()->label = "sprout";
        }
    }
};

TEST(Teardown, WhatADisableHookAddsGoesWithTheObject) {
    // Whatever the hook adds is never created or enabled, and goes with the object.
    for (Grower::Adds adds : {Grower::Adds::Components, Grower::Adds::Child}) {
        SCOPED_TRACE(adds == Grower::Adds::Child ? "a child" : "components");
        engine::registerTypes<Recorder, Grower>();
        Runtime rt(fixed());
        auto& o = rt.createObject("o");
        auto* grower = o.addComponent<Grower>();
        grower->adds = adds;
        o.addComponent<Recorder>();
        rt.stepFrame();
        take();
        Ref<GameObject> ref(o);
        size_t before = engine::ObjectTable::liveCount();
        rt.destroy(o);
        rt.stepFrame();
        EXPECT_FALSE(ref);
        EXPECT_EQ(take(), (std::vector<std::string>{"grower.disabled", "r.disabled", "r.destroyed"}));
        EXPECT_EQ(engine::ObjectTable::liveCount(), before - 4) << "the object, its transform and two components";
        EXPECT_EQ(rt.scheduler().liveRoutines(), 0u);
        EXPECT_EQ(rt.activeScene().roots().size(), 0u);
    }
    // Tearing a whole scene down (the runtime's end) takes the same road.
    {
        Runtime rt(fixed());
        auto& o = rt.createObject("o");
        o.addComponent<Grower>()->adds = Grower::Adds::Child;
        rt.stepFrame();
        take();
    }
    EXPECT_EQ(take(), (std::vector<std::string>{"grower.disabled"}));
}

TEST(Reparenting, AnUnownedTreeKeepsItsChildrenAndTakesAwayTheHooks) {
    engine::registerTypes<Recorder>();
    useTestContent();
    Runtime rt(fixed());
    auto detached = ContentLoader::build(*ContentLoader::loadTemplate("templates/Pair.json"));
    GameObject* inner = detached->find("Inner");
    ASSERT_NE(inner, nullptr);

    // Out of a tree in no scene, nothing would own it: refused, and it stays put.
    size_t from = engine::Log::nextLine();
    inner->setParent(nullptr);
    EXPECT_EQ(inner->parent(), detached.get());
    EXPECT_EQ(detached->find("Inner"), inner);
    EXPECT_EQ(engine::Log::linesSince(from).size(), 1u);

    // An active object moved into the unowned tree is disabled as it leaves its scene.
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    rt.stepFrame();
    take();
    o.setParent(detached.get());
    EXPECT_FALSE(o.activeInHierarchy());
    EXPECT_FALSE(r->isActiveAndEnabled());
    EXPECT_EQ(take(), (std::vector<std::string>{"r.disabled"}));
    EXPECT_EQ(rt.activeScene().roots().size(), 0u);
    o.setParent(nullptr);
    EXPECT_EQ(o.parent(), detached.get()) << "a child of an unowned tree cannot become a root";
    detached.reset();  // takes o with it
}

TEST(Handles, FromHandleChecksTheType) {
    engine::registerTypes<Recorder, Grower>();
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    auto& gone = rt.createObject("gone");
    engine::Handle goneHandle = gone.handle();
    rt.destroy(gone);
    rt.stepFrame();
    struct Case {
        const char* name;
        bool asRecorder, asComponent, asGrower, asObject;
        engine::Handle handle;
    };
    const Case cases[] = {
        {"a recorder", true, true, false, false, r->handle()},
        {"an object", false, false, false, true, o.handle()},
        {"a gone object", false, false, false, false, goneHandle},
        {"the null handle", false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(Ref<Recorder>::fromHandle(c.handle)), c.asRecorder);
        EXPECT_EQ(bool(Ref<engine::Component>::fromHandle(c.handle)), c.asComponent);
        EXPECT_EQ(bool(Ref<Grower>::fromHandle(c.handle)), c.asGrower);
        EXPECT_EQ(bool(Ref<GameObject>::fromHandle(c.handle)), c.asObject);
    }
    // A live handle of the wrong kind in a field is a clear error, not a wrong cast.
    const auto& type = r->type();
    engine::LoadContext load;
    EXPECT_THROW(type.field("peer")->set(r, Value(o.handle()), load), ContentError);
    EXPECT_THROW(type.field("other")->set(r, Value(r->handle()), load), ContentError);
    type.field("peer")->set(r, Value(r->handle()), load);
    EXPECT_EQ(r->peer.get(), r);
}

TEST(Instantiate, CopiedReferencesKeepWhichComponentTheyMeant) {
    engine::registerTypes<Recorder>();
    Runtime rt(fixed());
    auto& original = rt.createObject("Original");
    auto* first = original.addComponent<Recorder>();
    auto* second = original.addComponent<Recorder>();
    auto& child = rt.createObject("Child", &original);
    auto* pointer = child.addComponent<Recorder>();
    auto* another = child.addComponent<Recorder>();
    first->label = "first";
    second->label = "second";
    pointer->peer = second;
    another->peer = first;
    second->peer = pointer;

    GameObject& copy = rt.instantiate(original);
    auto mine = copy.getComponents<Recorder>();
    auto kids = copy.find("Child")->getComponents<Recorder>();
    ASSERT_EQ(mine.size(), 2u);
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->peer.get(), mine[1]) << "the second of two stays the second";
    EXPECT_EQ(kids[1]->peer.get(), mine[0]);
    EXPECT_EQ(mine[1]->peer.get(), kids[0]);
    EXPECT_EQ(mine[1]->label, "second");
    // The written form names the place only when it matters.
    Value written = ContentLoader::serialize(original);
    const Value& peer = *written.find("children")->asList()[0].find("components")->asList()[0].find("fields")->find("peer");
    EXPECT_EQ(peer.find("index")->asInt(), 1);
    EXPECT_EQ(peer.find("path")->asString(), "Original");
}

}  // namespace
