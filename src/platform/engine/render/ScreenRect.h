#pragma once
// A rectangle on the screen in pixels, y growing downwards.
#include "platform/engine/Math.h"

namespace engine {

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    ScreenRect intersect(const ScreenRect& o) const;
    bool empty() const { return w <= 0 || h <= 0; }
};

}  // namespace engine
