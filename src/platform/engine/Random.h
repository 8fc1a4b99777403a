#pragma once
#include <cstdint>

namespace engine {

// The game's random numbers: one seedable generator, so a run with a fixed
// seed and a fixed frame time repeats exactly.
class Random {
public:
    static void seed(uint64_t seed);
    static uint64_t currentSeed();
    static int range(int minInclusive, int maxExclusive);  // min when the range is empty
    static float range(float minInclusive, float maxInclusive);
    static float value();  // 0..1 inclusive
    static uint64_t next();
};

}  // namespace engine
