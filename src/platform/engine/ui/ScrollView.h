#pragma once
#include "platform/engine/ui/Widget.h"

namespace engine {

class Scrollbar;

// A list that a finger drags, with inertia and a soft edge; the content is clipped
// to the viewport. Normalized position 0 is the start (top or left), 1 the end.
class ScrollView : public Widget {
    ENGINE_TYPE(ScrollView)
    static void reflect(TypeBuilder<ScrollView>& t);

    Ref<Rect> content;
    Ref<Rect> viewport;  // none: this rect
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed left after one second
    bool elastic = true;              // may be pulled past the ends, springs back
    float elasticity = 0.1f;          // seconds to spring back
    float scrollSensitivity = 40;     // canvas units per wheel notch
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;

    Vec2 normalizedPosition() const { return normalized_; }
    void setNormalizedPosition(Vec2 p);
    void setVerticalNormalizedPosition(float v) { setNormalizedPosition({normalized_.x, v}); }
    void setHorizontalNormalizedPosition(float v) { setNormalizedPosition({v, normalized_.y}); }
    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {0, 0}; }
    // At the next layout, after any position asked for, scrolls just enough that this rect
    // of the content shows whole (the row a list opens on).
    void reveal(Rect& child) { reveal_ = &child; }

    void layout(Rect& self, UISystem& ui) override;
    void afterLayout(Rect& self, UISystem& ui) override;
    bool blocksPointer() const override { return true; }
    bool handlesDrag() const override { return true; }
    bool handlesScroll() const override { return true; }
    void beginDrag(const PointerEvent& e) override;
    void drag(const PointerEvent& e) override;
    void endDrag(const PointerEvent& e) override;
    void scroll(float notches) override;

    void onLateFrame() override;

private:
    Rect* view() const;
    Vec2 overshoot(const ScreenRect& vp, const ScreenRect& c) const;  // pixels past the ends
    Vec2 normalized_{0, 0};
    Vec2 pending_{-1, -1};
    Ref<Rect> reveal_;
    Vec2 velocity_{0, 0};  // canvas units per second
    Vec2 lastBars_{-1, -1};
    bool dragging_ = false;
    double lastDragTime_ = 0;
};

}  // namespace engine
