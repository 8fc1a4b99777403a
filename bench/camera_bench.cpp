// One camera update per iteration: first person (follow point, bob, roll, landing dip) and
// third person behind the shoulder (orbit, sphere cast against a level of 300 colliders).
#include <benchmark/benchmark.h>

#include <random>

#include "CrateYard.h"
#include "app/TypeCatalog.h"
#include "camera/CameraControl.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/anim/Animator.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/kit/CameraAnimation.h"
#include "platform/kit/GunSway.h"
#include "platform/kit/IronSights.h"
#include "platform/kit/Look.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WeaponBehaviour.h"

using namespace engine;

namespace {

// A player rig around one camera. The camera controller and the animator are added directly and
// stay enabled, while every part made through add() is switched off but can still be read through
// the pointers set up here.
struct Scene {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    GameObject* player = nullptr;
    kit::PlayerInput* input = nullptr;
    kit::Walker* walker = nullptr;
    sortie::CameraControl* cam = nullptr;

    template <class T>
    T* add(GameObject& o) {
        T* c = o.addComponent<T>();
        c->setEnabled(false);  // measured: the camera alone
        return c;
    }

    Scene() {
        sortie::registerAllTypes();
        // The fixed seed gives the same yard on each run; its floor and 299 crates make up the 300
        // colliders.
        std::mt19937 rng(7);
        bench::crateYard(rt, rng, true);
        GameObject& root = rt.createObject("Player");
        player = &rt.createObject("FPS Player", &root);
        auto* pc = add<kit::PlayerCharacter>(*player);
        walker = add<kit::Walker>(*player);
        add<kit::IronSights>(*player);
        input = add<kit::PlayerInput>(*player);
        GameObject& weapon = rt.createObject("Weapon", &root);
        auto* weapons = add<kit::PlayerWeapons>(weapon);
        add<kit::GunSway>(weapon);
        weapons->CurrentWeaponBehaviour = add<kit::WeaponBehaviour>(rt.createObject("Rifle", &weapon));
        pc->weaponObj = &weapon;
        GameObject& pivot = rt.createObject("Camera Pivot", &root);
        add<kit::Look>(pivot);
        add<kit::CameraAnimation>(pivot);
        GameObject& camObj = rt.createObject("Main Camera", &pivot);
        cam = camObj.addComponent<sortie::CameraControl>();
        camObj.addComponent<Animator>();
        cam->playerObj = player;
        cam->offset = {0.5f, 1.2f};
        cam->clipMask = 1;
        walker->mainObj = &root;
        walker->moving = true;
        // Two game seconds at 60 frames each, so start-up work is over before anything is timed.
        rt.stepFrames(120);
    }
};

void CameraUpdate(benchmark::State& state) {
    // Built once and shared by both arguments and by the library's repeated calls, so state
    // carries over. That is why the mode and the input are set again on each call, and 60 frames
    // are stepped to let a change of view settle before timing.
    static Scene s;
    const bool third = state.range(0) != 0;
    s.cam->thirdPersonActive = third;
    s.input->moveY = third ? 1.0f : 0.0f;
    s.rt.stepFrames(60);
    int i = 0;
    for (auto _ : state) {
        // The mask wraps the counter every 1024 iterations, which takes the player once round a
        // circle of radius 20, inside the 60 m floor. At i = 256, t is 0.25, the angle 1.57 and
        // the position about (20, 0, 0).
        float t = float(i++ & 1023) / 1024.0f;
        s.player->transform().setPosition({std::sin(t * 6.28f) * 20, 0, std::cos(t * 6.28f) * 20});
        // Called directly, without stepping the runtime, so the timing holds the camera's update
        // and the player's move but no other frame work.
        s.cam->onFrame();
    }
    state.SetLabel(third ? "third person" : "first person");
    state.SetItemsProcessed(int64_t(i));
}
BENCHMARK(CameraUpdate)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
