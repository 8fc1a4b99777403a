#pragma once
// The benchmarks' yard: a 60 m floor and 299 crates of random sizes scattered on it.
#include <random>

#include "platform/engine/Runtime.h"
#include "platform/engine/physics/BoxCollider.h"

namespace bench {

// `turned`: each crate also gets a random heading (one more draw from `rng` per crate).
inline void crateYard(engine::Runtime& rt, std::mt19937& rng, bool turned) {
    std::uniform_real_distribution<float> pos(-28, 28), size(0.5f, 4), unit(-1, 1);
    engine::GameObject& floor = rt.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<engine::BoxCollider>()->setSize({60, 1, 60});
    for (int i = 0; i < 299; ++i) {
        engine::GameObject& o = rt.createObject("Crate");
        engine::Vec3 s(size(rng), size(rng), size(rng));
        o.transform().setPosition({pos(rng), s.y / 2, pos(rng)});
        if (turned) o.transform().setEulerAngles({0, unit(rng) * 180, 0});
        o.addComponent<engine::BoxCollider>()->setSize(s);
    }
}

}  // namespace bench
