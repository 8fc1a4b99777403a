/*
 * Computes the overlap of two screen rectangles.
 */
#include "platform/engine/render/ScreenRect.h"

#include <algorithm>

namespace engine {

ScreenRect ScreenRect::intersect(const ScreenRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Spans 0..10 and 20..30 give w = max(0, 10 - 20) = 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace engine
