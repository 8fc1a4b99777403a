#pragma once
// How a 3D view inside a screen rect frames the objects under it (a weapon model in a
// store row): the interface sets it, the renderer draws by it.
#include "platform/engine/Math.h"

namespace engine {

struct ModelFraming {
    float fieldOfView = 30;
    Vec3 rotation{0, 0, 0};  // Euler degrees applied to the model
    float spinSpeed = 0;     // degrees a second about the vertical axis
    float zoom = 1;          // > 1 comes closer
    Color lightColor{1, 1, 1, 1};
};

}  // namespace engine
