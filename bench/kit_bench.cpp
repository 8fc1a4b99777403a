// The player's side of the kit: one frame of a moving, looking, firing player, and a second's
// worth of hitscan fire (100 shots) into a crowd of 200 NPC-sized colliders that take damage.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "app/TypeCatalog.h"
#include "platform/engine/Content.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/kit/Hits.h"
#include "platform/kit/Layers.h"
#include "platform/kit/PlayerWeapons.h"
#include "platform/kit/WeaponBehaviour.h"

using namespace engine;

namespace {

// Only adds up the damage. Nothing here dies or gets removed, so the crowd is as large for the
// last shot as for the first.
struct Crowd : Component, kit::DamageReceiver {
    ENGINE_TYPE(Crowd)
    float taken = 0;
    void takeDamage(const kit::DamageInfo& h) override { taken += h.amount; }
};

// Owns the store and the runtime; the two raw pointers lead into objects of that runtime and are
// valid only as long as it lives.
struct Yard {
    Prefs prefs;
    std::unique_ptr<Runtime> rt;
    kit::PlayerWeapons* weapons = nullptr;
    kit::WeaponBehaviour* gun = nullptr;
    explicit Yard(int npcs) {
        Prefs::setActive(&prefs);
        sortie::registerAllTypes();
        rt = std::make_unique<Runtime>(RuntimeOptions{.fixedFrameTime = 1.0 / 60, .seed = 3});
        GameObject& floor = rt->createObject("Ground");
        floor.setLayer(kit::layers::kGround);
        // The box is 1 thick, so a centre at -0.5 puts its top at y = 0. The capsules below are
        // centred at 0.9, half their 1.8 height, to stand on it.
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>()->setSize({120, 1, 120});
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> x(-25, 25), z(6, 60);
        for (int i = 0; i < npcs; ++i) {
            GameObject& o = rt->createObject("Npc");
            o.setLayer(kit::layers::kEnemy);
            o.transform().setPosition({x(rng), 0.9f, z(rng)});
            auto* c = o.addComponent<CapsuleCollider>();
            c->setRadius(0.35f);
            c->setHeight(1.8f);
            o.addComponent<Crowd>();
        }
        auto tmpl = ContentLoader::loadTemplate("templates/player/Player.json");
        GameObject& p = rt->instantiate(*tmpl);
        weapons = p.find("Weapons")->getComponent<kit::PlayerWeapons>();
        // The current weapon has to be set by the end of this simulated second, because it is read
        // and used straight after.
        rt->stepSeconds(1.0);
        gun = weapons->CurrentWeaponBehaviour.get();
        // Keeps a long run from emptying the gun, which would change what is measured.
        gun->infiniteAmmo = true;
    }
    ~Yard() {
        // The runtime goes first, while the store is still active.
        rt.reset();
        Prefs::setActive(nullptr);
    }
};

// The argument is the crowd size. The input is set once and held, and 30 frames pass before timing
// starts.
void PlayerFrame(benchmark::State& state) {
    Yard y(int(state.range(0)));
    auto& in = y.rt->system<Input>();
    in.setAxis("moveY", 1);
    in.setAxis("moveX", 0.3f);
    in.setAxis("lookX", 0.4f);
    in.setAction("fire", true);
    y.rt->stepFrames(30);
    for (auto _ : state) {
        y.rt->stepFrame();
        // Keep the player on the yard: turn round every so often.
        if (y.rt->time().frameCount % 600 == 0) in.setAxis("lookX", -in.axis("lookX"));
    }
    // A running total, not an average, so it grows with the number of iterations.
    state.counters["shots"] = double(y.gun->shotsFired);
}
BENCHMARK(PlayerFrame)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

void HundredShotsAt200Npcs(benchmark::State& state) {
    Yard y(200);
    y.gun->hipSpread = 6;  // spread the shots over the crowd
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // No frame is stepped in this loop, so game time stands still. The gun's timing fields
            // are set back before each shot so that the one before doesn't hold it off, and the
            // spread is put back to 6 so that each shot starts from the same value.
            y.gun->lastShotTime = -10;
            y.gun->readyAt = 0;
            y.gun->currentSpread = 6;
            benchmark::DoNotOptimize(y.gun->Fire());
        }
    }
    // Average hits per batch of 100 shots: 640 hits over 10 iterations would give 64.
    state.counters["hits"] = double(y.gun->hitsLanded) / double(state.iterations());
}
BENCHMARK(HundredShotsAt200Npcs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
