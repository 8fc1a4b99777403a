/*
 * Samples a clip at one moment: each channel finds the keys around the time, blends them or holds
 * the earlier one, and writes the result into its node's slot. Times outside the keys take the
 * first or last value, so nothing is extrapolated.
 */
#include "platform/engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

void AnimationClip::sample(float t, Vec3* translations, Quat* rotations, Vec3* scales) const {
    for (const AnimationChannel& c : channels) {
        const size_t n = c.times.size();
        if (n == 0) continue;
        Vec4 v;
        if (t <= c.times.front() || n == 1) {
            v = c.values.front();
        } else if (t >= c.times.back()) {
            v = c.values.back();
        } else {
            // Here t lies strictly between the first and last key, so hi is in 1..n-1. With keys
            // at 0, 0.5 and 1 and t = 0.75, hi is 2, lo is 1 and f is 0.5.
            size_t hi = size_t(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
            size_t lo = hi - 1;
            float span = c.times[hi] - c.times[lo];
            float f = span > 0 ? (t - c.times[lo]) / span : 0;
            if (c.interpolation == AnimationChannel::Interpolation::Step) {
                v = c.values[lo];
            } else if (c.path == AnimationChannel::Path::Rotation) {
                const Vec4& a = c.values[lo];
                const Vec4& b = c.values[hi];
                // Keys store x, y, z, w, but the constructor takes w first.
                Quat q = glm::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), f);
                rotations[c.node] = q;
                continue;
            } else {
                v = glm::mix(c.values[lo], c.values[hi], f);
            }
        }
        switch (c.path) {
            case AnimationChannel::Path::Translation: translations[c.node] = Vec3(v); break;
            case AnimationChannel::Path::Scale: scales[c.node] = Vec3(v); break;
            case AnimationChannel::Path::Rotation: rotations[c.node] = Quat(v.w, v.x, v.y, v.z); break;
        }
    }
}

}  // namespace engine
