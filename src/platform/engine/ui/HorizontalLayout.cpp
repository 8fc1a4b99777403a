/*
 * Lines up active children that have a Rect from left to right. A first pass sums widths and finds
 * the tallest, which gives the size needed; a second places each child and moves x on by its width
 * and the spacing.
 */
#include "platform/engine/ui/HorizontalLayout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {

Vec2 HorizontalLayout::arrange(Rect& self, Vec2 own, bool doPlace) {
    float innerH = own.y - padding.y - padding.w;
    float total = 0, tallest = 0;
    int n = 0;
    for (auto& c : self.gameObject().children())
        if (c->activeSelf())
            if (Rect* r = c->getComponent<Rect>()) {
                total += r->size.x;
                tallest = std::max(tallest, r->size.y);
                ++n;
            }
    total += spacing * std::max(0, n - 1);
    Vec2 need(total + padding.x + padding.z, tallest + padding.y + padding.w);
    if (!doPlace) return need;
    int col = int(childAlignment) % 3, row = int(childAlignment) / 3;
    // Children wider than the group start at the left padding instead of at a negative offset.
    float x = padding.x + std::max(0.0f, own.x - need.x) * col * 0.5f;
    for (auto& c : self.gameObject().children()) {
        if (!c->activeSelf()) continue;
        Rect* r = c->getComponent<Rect>();
        if (!r) continue;
        float h = controlChildHeight ? innerH : r->size.y;
        // A child stretched to innerH has no slack, so the alignment row no longer matters.
        float y = padding.y + (innerH - h) * row * 0.5f;
        place(*r, {x, y}, {r->size.x, h});
        x += r->size.x + spacing;
    }
    return need;
}

}  // namespace engine
