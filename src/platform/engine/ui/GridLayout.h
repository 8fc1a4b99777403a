#pragma once
#include "platform/engine/ui/LayoutGroup.h"

namespace engine {

// Children in equal cells, row by row; with `rows` set, column by column instead
// (a strip that scrolls sideways).
class GridLayout : public LayoutGroup {
    ENGINE_TYPE(GridLayout)
    static void reflect(TypeBuilder<GridLayout>& t);

    Vec2 cellSize{200, 200};
    Vec2 cellSpacing{10, 10};
    int columns = 0;  // 0: as many as fit
    int rows = 0;     // > 0: fill columns of this many rows, growing sideways

protected:
    Vec2 arrange(Rect& self, Vec2 own, bool place) override;
    bool fitsWidth() const override { return rows > 0; }
};

}  // namespace engine
