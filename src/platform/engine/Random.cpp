/*
 * Holds one process-wide generator state, without a lock, that all draws share, so results depend
 * on the seed and on the order of calls.
 */
#include "platform/engine/Random.h"

namespace engine {

namespace {
struct State {
    uint64_t seed = 0x5eed;
    uint64_t s = 0x5eed;
} g;

// splitmix64: tiny, fast, and good enough for gameplay dice.
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::seed(uint64_t seed) {
    g.seed = seed;
    g.s = seed;
}
uint64_t Random::currentSeed() { return g.seed; }
uint64_t Random::next() { return splitmix(g.s); }

int Random::range(int lo, int hi) {
    // Returns without a draw, so the sequence does not move.
    if (hi <= lo) return lo;
    // Widened first because hi - lo can overflow int: -2147483648 to 2147483647 spans 4294967295.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(next() % span));
}

float Random::value() { return float(double(next() >> 11) * (1.0 / 9007199254740991.0)); }

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

}  // namespace engine
