/*
 * Measures and places an object's active children that have a rect, as one top-to-bottom column.
 * The same method serves both passes: it returns the size the children need, and moves them only
 * when asked to place.
 */
#include "platform/engine/ui/VerticalLayout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {

Vec2 VerticalLayout::arrange(Rect& self, Vec2 own, bool doPlace) {
    float innerW = own.x - padding.x - padding.z;
    float total = 0, widest = 0;
    int n = 0;
    for (auto& c : self.gameObject().children())
        if (c->activeSelf())
            if (Rect* r = c->getComponent<Rect>()) {
                total += r->size.y;
                widest = std::max(widest, r->size.x);
                ++n;
            }
    total += spacing * std::max(0, n - 1);
    Vec2 need(widest + padding.x + padding.z, total + padding.y + padding.w);
    if (!doPlace) return need;
    // The alignment value reads as a 3 by 3 grid: 5 gives column 2 and row 1, so children sit at
    // the right and half the spare height goes above them.
    int col = int(childAlignment) % 3, row = int(childAlignment) / 3;
    float y = padding.y + std::max(0.0f, own.y - need.y) * row * 0.5f;
    for (auto& c : self.gameObject().children()) {
        if (!c->activeSelf()) continue;
        Rect* r = c->getComponent<Rect>();
        if (!r) continue;
        float w = controlChildWidth ? innerW : r->size.x;
        float x = padding.x + (innerW - w) * col * 0.5f;
        place(*r, {x, y}, {w, r->size.y});
        y += r->size.y + spacing;
    }
    return need;
}

}  // namespace engine
