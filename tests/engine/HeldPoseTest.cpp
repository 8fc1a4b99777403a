// An animator whose parts nobody watches writes its pose only when a part is read: what
// any read shows must be what an animator writing every frame shows.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"

using namespace engine;

namespace {

// Anything besides a transform below a part makes the animator write every frame.
struct Watcher : Component {
    ENGINE_TYPE(Watcher)
    static void reflect(TypeBuilder<Watcher>&) {}
};

struct TwoSoldiers {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    GameObject& bare = make("Bare");
    GameObject& watched = make("Watched");
    TwoSoldiers() {
        rt.createObject("Tip", bare.find("Soldier/Root/Hips/Spine/Chest/Weapon")).transform().setLocalPosition({0, 0, 0.5f});
        GameObject& tip = rt.createObject("Tip", watched.find("Soldier/Root/Hips/Spine/Chest/Weapon"));
        tip.transform().setLocalPosition({0, 0, 0.5f});
        tip.addComponent<Watcher>();
    }
    GameObject& make(const char* name) {
        GameObject& o = rt.createObject(name);
        EXPECT_TRUE(o.addComponent<Animator>()->setController("animators/soldier.json"));
        return o;
    }
    static Animator& anim(GameObject& o) { return *o.getComponent<Animator>(); }
    void both(const std::function<void(Animator&)>& f) {
        f(anim(bare));
        f(anim(watched));
    }
};

void expectSamePose(GameObject& a, GameObject& b, const char* when) {
    struct Read {
        const char* path;
        std::function<Vec4(Transform&)> read;
    };
    const Read reads[] = {
        {"Soldier/Root/Hips/ThighL", [](Transform& t) { return Vec4(t.localRotation().x, t.localRotation().y, t.localRotation().z, t.localRotation().w); }},
        {"Soldier/Root/Hips", [](Transform& t) { return Vec4(t.localPosition(), 0); }},
        {"Soldier/Root/Hips/Spine/Chest/Neck/Head", [](Transform& t) { Quat q = t.rotation(); return Vec4(q.x, q.y, q.z, q.w); }},
        {"Soldier/Root/Hips/Spine/Chest/Weapon/Tip", [](Transform& t) { return Vec4(t.position() - t.gameObject().root()->transform().position(), 0); }},
        {"Soldier/Root/Hips/Spine/Chest/UpperArmR", [](Transform& t) { return Vec4(t.lossyScale(), 0); }},
    };
    for (const Read& r : reads) {
        GameObject* pa = a.find(r.path);
        GameObject* pb = b.find(r.path);
        ASSERT_TRUE(pa && pb) << r.path;
        Vec4 va = r.read(pa->transform()), vb = r.read(pb->transform());
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(va[i], vb[i], 1e-5f) << when << ": " << r.path;
    }
}

TEST(HeldPose, ReadsMatchAnAnimatorThatWritesEveryFrame) {
    TwoSoldiers s;
    s.bare.transform().setPosition({10, 0, 0});  // apart, so world reads are compared from each root
    struct Phase {
        const char* what;
        std::function<void()> act;
    };
    const Phase phases[] = {
        {"idle", [&] { s.rt.stepSeconds(0.4); }},
        {"walking", [&] { s.both([](Animator& a) { a.setInteger("AnimState", 1); }); s.rt.stepSeconds(0.7); }},
        {"half way through a fade", [&] { s.both([](Animator& a) { a.setInteger("AnimState", 2); }); s.rt.stepFrames(5); }},
        {"a state played straight after a step", [&] { s.rt.stepFrames(1); s.both([](Animator& a) { a.play("Shoot", 0.5f); }); }},
        {"shooting", [&] { s.rt.stepSeconds(0.1); }},
        {"switched off mid-walk", [&] { s.both([](Animator& a) { a.play("Walk"); }); s.rt.stepFrames(7); s.both([](Animator& a) { a.setEnabled(false); }); s.rt.stepFrames(3); }},
    };
    for (const Phase& p : phases) {
        p.act();
        expectSamePose(s.bare, s.watched, p.what);
    }
    // The premise: one of them held its pose back, the other did not.
    s.both([](Animator& a) { a.setEnabled(true); });
    s.rt.stepFrames(1);
    EXPECT_NE(s.bare.find("Soldier/Root/Hips")->transform().poseSource(), nullptr);
    EXPECT_EQ(s.watched.find("Soldier/Root/Hips")->transform().poseSource(), nullptr);
}

TEST(HeldPose, PartsOutliveTheirAnimatorAndKeepItsLastPose) {
    TwoSoldiers s;
    s.both([](Animator& a) { a.setInteger("AnimState", 1); });
    s.rt.stepSeconds(0.3);
    // Gone between a step and the next read: the parts show the last pose, and no read
    // reaches back into the destroyed animator.
    s.rt.destroy(TwoSoldiers::anim(s.bare));
    s.rt.destroy(TwoSoldiers::anim(s.watched));
    s.rt.stepFrames(2);
    expectSamePose(s.bare, s.watched, "after the animators went");
}

TEST(HeldPose, AComponentPutBelowAPartLaterSeesEveryFramesPose) {
    TwoSoldiers s;
    s.both([](Animator& a) { a.setInteger("AnimState", 1); });
    s.rt.stepSeconds(0.3);
    // A collider or renderer below a part learns of a move from the version alone, without
    // reading the pose: once one is there, every frame's pose must be written.
    Transform& tip = s.bare.find("Soldier/Root/Hips/Spine/Chest/Weapon/Tip")->transform();
    tip.gameObject().addComponent<Watcher>();
    (void)tip.position();
    for (int frame = 0; frame < 5; ++frame) {
        const uint32_t before = tip.version();
        s.rt.stepFrames(1);
        EXPECT_NE(tip.version(), before) << "frame " << frame;
        (void)tip.position();  // read, as a collider does once it has seen the new version
    }
    expectSamePose(s.bare, s.watched, "with a watcher added");
    // Taken away again: held back once more, and reads still agree.
    s.rt.destroy(*tip.gameObject().getComponent<Watcher>());
    s.rt.stepFrames(3);
    EXPECT_NE(s.bare.find("Soldier/Root/Hips")->transform().poseSource(), nullptr);
    expectSamePose(s.bare, s.watched, "with the watcher gone");
}

}  // namespace
