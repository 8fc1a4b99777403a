#pragma once
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// One node animation: key frames of translation, rotation or scale per model node.
struct AnimationChannel {
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Linear, Step };
    int node = -1;  // index into the model's nodes
    Path path = Path::Rotation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;   // seconds, ascending
    std::vector<Vec4> values;   // xyz (translation/scale) or a quaternion as (x, y, z, w)
};

class AnimationClip {
public:
    std::string name;
    float duration = 0;
    std::vector<AnimationChannel> channels;

    // Writes the sampled values at time t (clamped to the clip) into the pose
    // arrays, indexed by node; channels it does not have leave them as they are.
    void sample(float t, Vec3* translations, Quat* rotations, Vec3* scales) const;
};

}  // namespace engine
