/*
 * Lines up the active children that have a Rect along either axis; vectors are indexed by along
 * and across, so the same code serves both directions. The first walk sums the lengths and finds
 * the widest child. The second, left out when only measuring, places each child and steps on by
 * its length plus the spacing.
 */
#include "platform/engine/ui/LinearLayout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {

void LinearLayout::reflect(TypeBuilder<LinearLayout>& t) {
    t.base<LayoutGroup>().ENGINE_FIELD(LinearLayout, axis);
}

Vec2 LinearLayout::arrange(Rect& self, Vec2 own, bool doPlace) {
    // Along is the axis the children follow each other on, across the other one.
    const int along = axis == LayoutAxis::Horizontal ? 0 : 1, across = 1 - along;
    const Vec2 lead(padding.x, padding.y), trail(padding.z, padding.w);
    const float innerAcross = own[across] - lead[across] - trail[across];
    const bool stretch = axis == LayoutAxis::Vertical ? controlChildWidth : controlChildHeight;
    float total = 0, widest = 0;
    int n = 0;
    for (auto& c : self.gameObject().children())
        if (c->activeSelf())
            if (Rect* r = c->getComponent<Rect>()) {
                total += r->size[along];
                widest = std::max(widest, r->size[across]);
                ++n;
            }
    total += spacing * std::max(0, n - 1);
    Vec2 need(0);
    need[along] = total + lead[along] + trail[along];
    need[across] = widest + lead[across] + trail[across];
    if (!doPlace) return need;
    // The alignment's column and row: 0 start, 1 middle, 2 end.
    const int align[2] = {int(childAlignment) % 3, int(childAlignment) / 3};
    // Only spare room is shared out: 400 of own length, 300 needed and middle alignment start 50
    // past the padding. Content that is too long starts right at the padding.
    float at = lead[along] + std::max(0.0f, own[along] - need[along]) * float(align[along]) * 0.5f;
    for (auto& c : self.gameObject().children()) {
        if (!c->activeSelf()) continue;
        Rect* r = c->getComponent<Rect>();
        if (!r) continue;
        Vec2 size = r->size;
        // place() writes this size into the child's Rect, so the next measuring reads the
        // stretched value; fitContent is unaffected, as it uses only the length along the axis.
        if (stretch) size[across] = innerAcross;
        Vec2 topLeft(0);
        topLeft[along] = at;
        topLeft[across] = lead[across] + (innerAcross - size[across]) * float(align[across]) * 0.5f;
        place(*r, topLeft, size);
        at += size[along] + spacing;
    }
    return need;
}

}  // namespace engine
