/*
 * Arranges the active children that have a Rect into equal cells and returns the size the grid
 * needs. One walk counts them to settle columns and rows; when placing, a second walk with the
 * same filter gives each its cell, so both walks must skip the same children.
 */
#include "platform/engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace engine {

void GridLayout::reflect(TypeBuilder<GridLayout>& t) {
    t.base<LayoutGroup>()
        .ENGINE_FIELD(GridLayout, cellSize)
        .ENGINE_FIELD(GridLayout, cellSpacing)
        .ENGINE_FIELD(GridLayout, columns)
        .ENGINE_FIELD(GridLayout, rows);
}

Vec2 GridLayout::arrange(Rect& self, Vec2 own, bool doPlace) {
    int n = 0;
    for (auto& c : self.gameObject().children())
        if (c->activeSelf() && c->getComponent<Rect>()) ++n;
    float innerW = own.x - padding.x - padding.z;
    int cols, rws;
    if (rows > 0) {
        rws = rows;
        cols = std::max(1, (n + rws - 1) / rws);
    } else {
        // The added gap makes up for the last column having none after it: an inner width of 620
        // with 200 cells and 10 gaps gives 630 / 210 = 3 columns.
        cols = columns > 0 ? columns : std::max(1, int(std::floor((innerW + cellSpacing.x) / (cellSize.x + cellSpacing.x))));
        rws = std::max(1, (n + cols - 1) / cols);
    }
    // An empty grid needs only its padding; the floors of 1 above would still ask for a cell.
    if (n == 0) rws = cols = 0;
    Vec2 need(padding.x + padding.z + cols * cellSize.x + std::max(0, cols - 1) * cellSpacing.x,
              padding.y + padding.w + rws * cellSize.y + std::max(0, rws - 1) * cellSpacing.y);
    if (!doPlace) return need;
    int colAlign = int(childAlignment) % 3;
    float x0 = padding.x + std::max(0.0f, own.x - need.x) * colAlign * 0.5f;
    int i = 0;
    for (auto& c : self.gameObject().children()) {
        if (!c->activeSelf()) continue;
        Rect* r = c->getComponent<Rect>();
        if (!r) continue;
        int cx = rows > 0 ? i / rws : i % cols, cy = rows > 0 ? i % rws : i / cols;
        place(*r, {x0 + cx * (cellSize.x + cellSpacing.x), padding.y + cy * (cellSize.y + cellSpacing.y)}, cellSize);
        ++i;
    }
    return need;
}

}  // namespace engine
