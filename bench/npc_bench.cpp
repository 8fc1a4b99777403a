// Soldier AI per frame in an open 80 x 80 level: 10, 50 and 200 soldiers of three sides
// standing watch, patrolling, perceiving and fighting (the player among them), with the
// frame profiler splitting the AI's own time from the casts it makes and from the crowd.
// And 200 attack components firing bursts at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "ai/AI.h"
#include "app/TypeCatalog.h"
#include "camera/CameraControl.h"
#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/nav/NavAgent.h"
#include "platform/engine/nav/NavigationWorld.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/CapsuleCollider.h"
#include "platform/engine/physics/CharacterMover.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/NPCAttack.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Walker.h"
#include "platform/kit/WaypointGroup.h"

using namespace engine;
using sortie::AI;

namespace {

// Builds a level where three factions fight without end and reports what their frames cost,
// section by section. Yard sets up the floor, navmesh, registry, player and camera, then adds the
// soldiers and runs the scene until it is busy. SoldierAI hands a Yard to runFrames, which steps
// one frame per iteration and sums the profiler's sections into a Split. AttackBursts takes a Yard
// without soldiers and adds its own gunners, so that firing is measured apart from the rest of the
// AI.
struct Yard {
    Runtime rt{{.fixedFrameTime = 1.0 / 60, .seed = 3}};
    std::vector<AI*> soldiers;
    std::mt19937 rng{9};
    kit::PlayerCharacter* pc = nullptr;

    explicit Yard(int n, bool patrols = true) {
        sortie::registerAllTypes();
        Random::seed(3);
        GameObject& floor = rt.createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>()->setSize({80, 1, 80});
        auto& nav = rt.system<NavigationWorld>();
        nav.setCacheDirectory("");
        // Baked while the floor is the only collider, so the mesh is one open field. Soldiers come
        // later and opt their capsules out of navigation.
        nav.bake();
        rt.createObject("NPC Manager").addComponent<kit::NPCRegistry>();

        GameObject& player = rt.createObject("Player");
        player.setLayer(11);
        player.addComponent<CharacterMover>();
        player.addComponent<kit::Walker>();
        pc = player.addComponent<kit::PlayerCharacter>();
        // Keeps the player in the fight for the whole run, so the load does not drop halfway.
        pc->invulnerable = true;
        GameObject& cam = rt.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        cam.addComponent<sortie::CameraControl>()->playerObj = Ref<GameObject>(player);

        std::uniform_real_distribution<float> pos(-38, 38), yaw(0, 360);
        GameObject& routes = rt.createObject("Routes");
        for (int i = 0; i < n; ++i) {
            GameObject& o = rt.createObject("Soldier");
            // Stays inactive until every component and field below is set, so no soldier runs half
            // configured.
            o.setActive(false);
            // Deals the sides in turn: i = 0, 1, 2, 3 gives 1, 2, 3, 1. Ten soldiers split 4, 3,
            // 3. Side 1 gets a layer of its own, the other two share one.
            const int faction = 1 + i % 3;
            o.setLayer(faction == 1 ? 20 : 13);
            o.transform().setPosition({pos(rng), 0, pos(rng)});
            o.transform().setEulerAngles({0, yaw(rng), 0});
            o.addComponent<NavAgent>()->setRadius(0.4f);
            auto* body = o.addComponent<CapsuleCollider>();
            body->setRadius(0.35f);
            body->setHeight(1.8f);
            body->setCenter({0, 0.9f, 0});
            body->setAffectsNavigation(false);
            o.addComponent<kit::NPCDamage>()->hitPoints = 1e9f;  // a fight that never ends
            o.addComponent<kit::NPCAttack>();
            AI* ai = o.addComponent<AI>();
            ai->factionNum = faction;
            ai->eyeHeight = 1.55f;
            ai->walkSpeed = 1.4f;
            ai->runSpeed = 4.5f;
            ai->shootRange = 22;
            ai->attackRange = 35;
            // Every second soldier gets a route, so 200 soldiers means 100 patrols and 100
            // standing watch.
            if (patrols && i % 2 == 0) {
                GameObject& g = rt.createObject("Route", &routes);
                auto* group = g.addComponent<kit::WaypointGroup>();
                Vec3 at = o.transform().position();
                for (int k = 0; k < 4; ++k) {
                    GameObject& wp = rt.createObject("Waypoint", &g);
                    // Offsets reach 38 * 0.3 = 11.4 m from the soldier's start. The clamp keeps
                    // points on the floor, which ends at 40: a start at x = 38 could otherwise
                    // yield 49.4.
                    wp.transform().setPosition(glm::clamp(at + Vec3(pos(rng), 0, pos(rng)) * 0.3f, Vec3(-38), Vec3(38)));
                    group->wayPoints.push_back(Ref<Transform>(wp.transform()));
                }
                ai->waypointGroup = Ref<kit::WaypointGroup>(*group);
            }
            o.setActive(true);
            soldiers.push_back(ai);
        }
        rt.profiler().setEnabled(true);
        // At 60 frames a second this is 180 frames, all outside the timed loop.
        rt.stepSeconds(3);  // spawned, first fights begun
    }
};

// Mean milliseconds per frame of the sections over the frames just stepped.
struct Split {
    // The first four are running sums that runFrames divides by the frame count; worst is a
    // maximum and is reported as it stands.
    double ai = 0, casts = 0, crowd = 0, frame = 0, worst = 0;
};

void runFrames(Yard& y, benchmark::State& state) {
    Split s;
    int frames = 0;
    for (auto _ : state) {
        y.rt.stepFrames(1);
        // Read straight after the single step, before another frame can take its place.
        const auto& f = y.rt.profiler().frame(0);
        s.ai += f.ms[size_t(ProfileSection::AI)];
        s.casts += f.ms[size_t(ProfileSection::Physics)];
        s.crowd += f.ms[size_t(ProfileSection::Crowd)];
        s.frame += f.workMs();
        // Covers only these three sections, so the worst frame can be a different one from the
        // frame with the most total work.
        const double all = f.ms[size_t(ProfileSection::AI)] + f.ms[size_t(ProfileSection::Physics)] +
                           f.ms[size_t(ProfileSection::Crowd)];
        s.worst = std::max(s.worst, all);
        ++frames;
    }
    // Without frames the means below would divide by zero.
    if (frames == 0) return;
    state.counters["worst_frame_ms"] = s.worst;
    state.counters["ai_ms"] = s.ai / frames;
    state.counters["ai_casts_ms"] = (s.ai + s.casts) / frames;               // crowd excluded
    state.counters["ai_casts_crowd_ms"] = (s.ai + s.casts + s.crowd) / frames;  // crowd included
    state.counters["crowd_ms"] = s.crowd / frames;
    state.counters["frame_ms"] = s.frame / frames;
    // The target count is a snapshot after the last frame. The shots are totals since the soldiers
    // were created, so they include the 3 seconds before timing began.
    int fighting = 0;
    long shots = 0;
    for (AI* a : y.soldiers) {
        fighting += a->target ? 1 : 0;
        shots += a->AttackComponent ? a->AttackComponent->shotsFired() : 0;
    }
    state.counters["with_target"] = fighting;
    state.counters["shots"] = double(shots);
}

void SoldierAI(benchmark::State& state) {
    Yard y(int(state.range(0)));
    runFrames(y, state);
}
// A fixed count makes each run cover the same stretch of the fight, 1200 / 60 = 20 simulated
// seconds. Letting the library choose would compare different phases of it.
BENCHMARK(SoldierAI)->Arg(10)->Arg(50)->Arg(200)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// 200 attack components in bursts: every soldier fires at a target in front of it.
void AttackBursts(benchmark::State& state) {
    // Zero soldiers leaves just the shared setup, and the player that the gunners target below.
    Yard y(0);
    std::uniform_real_distribution<float> pos(-38, 38);
    std::vector<kit::NPCAttack*> guns;
    for (int i = 0; i < 200; ++i) {
        GameObject& o = y.rt.createObject("Gunner");
        o.setActive(false);
        o.setLayer(13);
        o.transform().setPosition({pos(y.rng), 0, pos(y.rng)});
        o.addComponent<NavAgent>();
        auto* body = o.addComponent<CapsuleCollider>();
        body->setCenter({0, 0.9f, 0});
        body->setAffectsNavigation(false);
        o.addComponent<kit::NPCDamage>()->hitPoints = 1e9f;
        auto* gun = o.addComponent<kit::NPCAttack>();
        // Far more rounds than 600 frames should use up, so running empty does not interrupt the
        // bursts.
        gun->magazineSize = 1000000;
        AI* ai = o.addComponent<AI>();
        ai->spawned = true;  // no routines: only the guns work
        ai->factionNum = 2;
        o.setActive(true);
        guns.push_back(gun);
    }
    // Gives the activated components two frames to start before their targets are written.
    y.rt.stepFrames(2);
    auto* player = y.rt.find("Player");
    for (auto* g : guns) {
        auto* ai = g->gameObject().getComponent<AI>();
        ai->target = Ref<Transform>(player->transform());
        // The gunners were never rotated, so one world offset serves them all: 10 m along z at a
        // height of 1.5 m.
        ai->lastVisibleTargetPosition = g->transform().position() + Vec3(0, 1.5f, 10);
    }
    Split s;
    int frames = 0;
    // Shots fired before the loop are taken as a baseline and subtracted afterwards: 40 before and
    // 640 after count as 600.
    long shots0 = 0;
    for (auto* g : guns) shots0 += g->shotsFired();
    for (auto _ : state) {
        for (auto* g : guns) g->Fire();  // a new volley as soon as each may
        y.rt.stepFrames(1);
        const auto& f = y.rt.profiler().frame(0);
        s.ai += f.ms[size_t(ProfileSection::AI)];
        s.casts += f.ms[size_t(ProfileSection::Physics)];
        ++frames;
    }
    long shots = -shots0;
    for (auto* g : guns) shots += g->shotsFired();
    // max keeps the divisor at 1 or more, so a run without frames reports zero time instead of
    // dividing by zero.
    state.counters["attack_ms"] = (s.ai + s.casts) / std::max(frames, 1);
    state.counters["shots_per_frame"] = double(shots) / std::max(frames, 1);
}
BENCHMARK(AttackBursts)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
