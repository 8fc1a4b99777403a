/*
 * Maps a value of 0..1 to the place of a handle on its track, and a finger on the track back to a
 * value. beginDrag records where the handle is held, drag turns the finger's place into a value
 * through setValue, and layout expresses value and size as the handle's anchors. ScrollView writes
 * its state with setValueWithoutNotify, so following the list fires no event.
 */
#include "platform/engine/ui/Scrollbar.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace engine {

void Scrollbar::reflect(TypeBuilder<Scrollbar>& t) {
    t.base<Selectable>()
        .ENGINE_FIELD(Scrollbar, size)
        .ENGINE_FIELD(Scrollbar, direction)
        .ENGINE_FIELD(Scrollbar, handleRect)
        .ENGINE_FIELD(Scrollbar, onValueChanged)
        .property("value", &Scrollbar::value, &Scrollbar::setValueWithoutNotify)
        .userSetter("value", &Scrollbar::setValue)
        .method("SetValue", &Scrollbar::setValue);
}

// std::clamp lets NaN through, hence the finite check; infinities become 0 too.
void Scrollbar::setValueWithoutNotify(float v) { value_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Compared after clamping, so asking for 1.5 when already at 1 fires nothing.
void Scrollbar::setValue(float v) {
    float old = value_;
    setValueWithoutNotify(v);
    if (value_ != old) onValueChanged.invoke(value_);
}

void Scrollbar::layout(Rect& self, UISystem& ui) {
    Selectable::layout(self, ui);
    Rect* h = handleRect.get();
    if (!h) return;
    float s = std::clamp(size, 0.0f, 1.0f);
    bool reversed = direction == SlideDirection::RightToLeft || direction == SlideDirection::BottomToTop;
    float v = reversed ? 1 - value_ : value_;
    // The handle's start covers only the track it leaves free: size 0.2 at value 0.5 spans 0.4 to
    // 0.6, and at value 1 spans 0.8 to 1.
    float a = v * (1 - s), b = a + s;
    if (direction == SlideDirection::LeftToRight || direction == SlideDirection::RightToLeft) {
        h->anchorMin = {a, 0};
        h->anchorMax = {b, 1};
    } else {
        h->anchorMin = {0, a};
        h->anchorMax = {1, b};
    }
    h->size = {0, 0};
    h->position = {0, 0};
}

// Not clamped: a finger beyond the track gives less than 0 or more than 1, and setValue limits the
// result.
float Scrollbar::along(Vec2 p, const ScreenRect& r) const {
    bool horizontal = direction == SlideDirection::LeftToRight || direction == SlideDirection::RightToLeft;
    float t = horizontal ? (r.w > 0 ? (p.x - r.x) / r.w : 0) : (r.h > 0 ? (p.y - r.y) / r.h : 0);
    return (direction == SlideDirection::RightToLeft || direction == SlideDirection::BottomToTop) ? 1 - t : t;
}

void Scrollbar::beginDrag(const PointerEvent& e) {
    if (!canInteract()) return;
    Rect* r = rect();
    if (!r) return;
    float s = std::clamp(size, 0.0f, 1.0f);
    // Uses the press position, as the finger may have moved before the drag began.
    float t = along(e.pressPosition, r->screenRect());
    float start = value_ * (1 - s);
    // Held on the handle: keep the grip; on the bare track: jump the handle under the finger.
    grab_ = (t >= start && t <= start + s) ? t - start : s / 2;
    drag(e);
}

void Scrollbar::drag(const PointerEvent& e) {
    if (!canInteract()) return;
    Rect* r = rect();
    if (!r) return;
    float s = std::clamp(size, 0.0f, 1.0f);
    // A handle filling the track has no room to move, and the division below would be by zero.
    if (s >= 1) return;
    setValue((along(e.position, r->screenRect()) - grab_) / (1 - s));
}

}  // namespace engine
