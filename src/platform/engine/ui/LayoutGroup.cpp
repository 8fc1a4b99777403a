/*
 * Drives the layouts built on it, in canvas units, through their arrange(). With fitContent it
 * measures first, resizes its own rect along one axis and recomputes it, and only then places,
 * because the children are arranged inside the new size.
 */
#include "platform/engine/ui/LayoutGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void LayoutGroup::reflect(TypeBuilder<LayoutGroup>& t) {
    t.ENGINE_FIELD(LayoutGroup, padding)
        .ENGINE_FIELD(LayoutGroup, spacing)
        .ENGINE_FIELD(LayoutGroup, childAlignment)
        .ENGINE_FIELD(LayoutGroup, controlChildWidth)
        .ENGINE_FIELD(LayoutGroup, controlChildHeight)
        .ENGINE_FIELD(LayoutGroup, fitContent);
}

void LayoutGroup::place(Rect& child, Vec2 topLeft, Vec2 size) {
    // With both anchors on the parent's top left, position counts from that corner: a 100 wide
    // child with pivot 0.5 placed at 20 gets position 70.
    child.anchorMin = child.anchorMax = {0, 0};
    child.size = size;
    // Keep the child's own pivot: its position is measured from it.
    child.position = topLeft + size * child.pivot;
}

void LayoutGroup::layout(Rect& self, UISystem& ui) {
    float s = self.scale();
    Vec2 own(self.screenRect().w / s, self.screenRect().h / s);
    if (fitContent) {
        Vec2 need = arrange(self, own, false);
        const ScreenRect& p = ui.parentRect();
        if (fitsWidth()) self.size.x = need.x - (self.anchorMax.x - self.anchorMin.x) * p.w / s;
        else self.size.y = need.y - (self.anchorMax.y - self.anchorMin.y) * p.h / s;
        self.compute(p, s);
        own = {self.screenRect().w / s, self.screenRect().h / s};
    }
    arrange(self, own, true);
}

}  // namespace engine
