#pragma once
#include "platform/engine/ui/LayoutGroup.h"

namespace engine {

// Children left to right, each keeping its own width.
class HorizontalLayout : public LayoutGroup {
    ENGINE_TYPE(HorizontalLayout)
    static void reflect(TypeBuilder<HorizontalLayout>& t) { t.base<LayoutGroup>(); }

protected:
    Vec2 arrange(Rect& self, Vec2 own, bool place) override;
    bool fitsWidth() const override { return true; }
};

}  // namespace engine
