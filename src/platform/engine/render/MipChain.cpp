#include "platform/engine/render/MipChain.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Where one texel of the smaller level samples along one axis: two source texels and the
// weight of the second, of 256.
struct Tap {
    int first, second, weight;
};

void taps(int from, int to, std::vector<Tap>& out) {
    out.resize(size_t(to));
    if (from == 2 * to) {
        // Halving an even size: every texel is the mean of a pair.
        for (int i = 0; i < to; ++i) out[size_t(i)] = {2 * i, 2 * i + 1, 128};
        return;
    }
    const float step = 1.0f / float(to);
    for (int i = 0; i < to; ++i) {
        float centre = (float(i) + 0.5f) * step;                          // 0..1 across the picture
        int fixed = int(std::lrint((centre * float(from) - 0.5f) * 256));  // in source texels, 8 bits of fraction
        int at = fixed >> 8;                                               // rounds down, negatives too
        out[size_t(i)] = {std::clamp(at, 0, from - 1), std::clamp(at + 1, 0, from - 1), fixed & 255};
    }
}

inline int mix(int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); }

}  // namespace

int MipChain::levels(int w, int h) {
    int n = 1;
    while (w > 1 || h > 1) {
        w = below(w), h = below(h);
        ++n;
    }
    return n;
}

void MipChain::halve(const uint8_t* src, int w, int h, std::vector<uint8_t>& out) {
    const int nw = below(w), nh = below(h);
    out.resize(size_t(nw) * size_t(nh) * 4);
    thread_local std::vector<Tap> across, down;
    taps(w, nw, across);
    taps(h, nh, down);
    uint8_t* d = out.data();
    if (w == 2 * nw && h == 2 * nh) {
        // Even both ways (most pictures, at most levels): pairs across, then the two rows.
        const size_t stride = size_t(w) * 4;
        for (int y = 0; y < nh; ++y) {
            const uint8_t* r0 = src + size_t(2 * y) * stride;
            const uint8_t* r1 = r0 + stride;
            for (int x = 0; x < nw; ++x, r0 += 8, r1 += 8)
                for (int k = 0; k < 4; ++k) {
                    int top = (r0[k] + r0[k + 4] + 1) >> 1, bottom = (r1[k] + r1[k + 4] + 1) >> 1;
                    *d++ = uint8_t((top + bottom + 1) >> 1);
                }
        }
        return;
    }
    for (int y = 0; y < nh; ++y) {
        const Tap ty = down[size_t(y)];
        const uint8_t* r0 = src + size_t(ty.first) * size_t(w) * 4;
        const uint8_t* r1 = src + size_t(ty.second) * size_t(w) * 4;
        for (int x = 0; x < nw; ++x) {
            const Tap tx = across[size_t(x)];
            const uint8_t *a = r0 + size_t(tx.first) * 4, *b = r0 + size_t(tx.second) * 4;
            const uint8_t *c = r1 + size_t(tx.first) * 4, *e = r1 + size_t(tx.second) * 4;
            for (int k = 0; k < 4; ++k)
                *d++ = uint8_t(mix(mix(a[k], b[k], tx.weight), mix(c[k], e[k], tx.weight), ty.weight));
        }
    }
}

}  // namespace engine
