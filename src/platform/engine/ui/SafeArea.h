#pragma once
// Keeps a rect clear of what is drawn over the interface from outside it (ad banners).
#include <vector>

#include "platform/engine/render/ScreenRect.h"
#include "platform/engine/ui/Widget.h"

namespace engine {

// A rect that a cover (UISystem::covers) overlaps is laid out again, by its own anchors,
// inside the part of its parent that no cover overlaps: of the free rectangles there, the
// one where it fits largest, then the one nearest to where it was, then the largest. With
// shrinkToFit a rect too big for the free part is scaled down, children and texts with it.
// A rect clear of every cover stays exactly as laid out.
class SafeArea : public Widget {
    ENGINE_TYPE(SafeArea)
    static void reflect(TypeBuilder<SafeArea>& t);

    float margin = 12;       // canvas units kept between the rect and a cover
    bool shrinkToFit = true;

    void layout(Rect& self, UISystem& ui) override;

    // The free rectangle of `area` (covers as given) that holds `need` (pixels) at the
    // largest scale, up to 1; then the one `current` (where the rect is laid out, if
    // given) moves least to get into; then the largest. `scale` is what `need` must be
    // multiplied by to fit (1 when it fits). Returns `area` when nothing covers it.
    static ScreenRect freeArea(const ScreenRect& area, const std::vector<ScreenRect>& covers, Vec2 need,
                               float* scale = nullptr, const ScreenRect* current = nullptr);

private:
    std::vector<ScreenRect> grown_;  // the covers with the margin, kept to spare a per-frame allocation
};

}  // namespace engine
