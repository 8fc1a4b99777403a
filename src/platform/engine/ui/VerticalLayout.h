#pragma once
#include "platform/engine/ui/LayoutGroup.h"

namespace engine {

// Children top to bottom, each keeping its own height.
class VerticalLayout : public LayoutGroup {
    ENGINE_TYPE(VerticalLayout)
    static void reflect(TypeBuilder<VerticalLayout>& t) { t.base<LayoutGroup>(); }

protected:
    Vec2 arrange(Rect& self, Vec2 own, bool place) override;
    bool fitsWidth() const override { return false; }
};

}  // namespace engine
