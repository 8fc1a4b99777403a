#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/render/ScreenRect.h"

namespace engine {

// Where a widget sits inside its parent's rect, in canvas units (y down).
// Anchors (0..1 of the parent, from the top left) give a point or a span; `size` is
// the size for a point anchor and is added to the span for a stretched one; `position`
// moves the pivot away from the anchor reference point.
class Rect : public Component {
    ENGINE_TYPE(Rect)
    static void reflect(TypeBuilder<Rect>& t);

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
    bool clipChildren = false;  // children are cut to this rect (lists, masks)
    float alpha = 1;            // fades this rect and everything under it (0 invisible)
    // A thumb's target: the placed rect grows about its centre to at least this many points
    // across (CSS pixels in a browser, pixels on a desktop), so it stays thumb-sized on a
    // small, dense phone screen where the canvas scale alone would shrink it. 0: no floor.
    float minPoints = 0;

    // Convenience for code-built rows.
    void setAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
    void stretch() { anchorMin = {0, 0}, anchorMax = {1, 1}, size = {0, 0}, position = {0, 0}; }

    // The layout's result, in screen pixels, and the canvas scale it used. The UI is laid
    // out when something reads it: reading here lays it out first if this frame's layout
    // is not made yet.
    const ScreenRect& screenRect() const {
        settleLayout();
        return screen_;
    }
    float scale() const {
        settleLayout();
        return scale_;
    }
    // Computes the screen rect inside `parent`; the UI system calls this top-down.
    void compute(const ScreenRect& parent, float scale);
    // Canvas-unit size this rect has inside `parentSize` (canvas units).
    Vec2 sizeIn(Vec2 parentSize) const;
    void moveScreen(Vec2 delta) { screen_.x += delta.x, screen_.y += delta.y; }
    // Grows or shrinks the placed rect about its centre (a pressed button dips).
    void scaleScreen(float k);
    // Grows the placed rect about its centre to at least `pixels` wide and high.
    void growTo(float pixels);

private:
    void settleLayout() const;
    ScreenRect screen_;
    float scale_ = 1;
};

}  // namespace engine
