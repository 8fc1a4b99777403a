// 200 soldiers' animators per frame, in a mix of states and cross-fades.
#include <benchmark/benchmark.h>

#include "platform/engine/Runtime.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/anim/Animator.h"

using namespace engine;

namespace {

// Takes the controller's events, as a soldier's sound component would.
struct Receiver : Component {
    ENGINE_TYPE(Receiver)
    static void reflect(TypeBuilder<Receiver>& t) {
        t.method("OnShot", &Receiver::onEvent).method("OnFootstep", &Receiver::onEvent);
    }
    int events = 0;
    void onEvent() { ++events; }
};

void Animators200(benchmark::State& state) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    std::vector<Animator*> animators;
    for (int i = 0; i < 200; ++i) {
        GameObject& o = rt.createObject("Soldier");
        o.addComponent<Receiver>();
        auto* a = o.addComponent<Animator>();
        a->setController("animators/soldier.json");
        a->setInteger("AnimState", i % 3);
        animators.push_back(a);
    }
    for (int i = 0; i < 60; ++i)
        for (auto* a : animators) a->update(1.f / 60);
    int frame = 0;
    for (auto _ : state) {
        // Every frame a few change state or fire, so fades are always going on.
        for (int k = 0; k < 4; ++k) {
            Animator* a = animators[size_t((frame * 4 + k) % 200)];
            if (k == 0) a->setTrigger("Attack");
            else a->setInteger("AnimState", (frame + k) % 3);
        }
        for (auto* a : animators) a->update(1.f / 60);
        ++frame;
    }
}
BENCHMARK(Animators200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
