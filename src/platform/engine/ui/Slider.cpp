#include "platform/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace engine {

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.base<Selectable>()
        .ENGINE_FIELD(Slider, minValue)
        .ENGINE_FIELD(Slider, maxValue)
        .ENGINE_FIELD(Slider, wholeNumbers)
        .ENGINE_FIELD(Slider, onValueChanged)
        .ENGINE_FIELD(Slider, fillRect)
        .ENGINE_FIELD(Slider, handleRect)
        .ENGINE_FIELD(Slider, direction)
        .property("value", &Slider::value, &Slider::setValueWithoutNotify)
        .userSetter("value", &Slider::setValue)
        .method("SetValue", &Slider::setValue);
}

float Slider::constrain(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    float next = constrain(v);
    if (next == value_) return;
    value_ = next;
    onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Slider::setNormalizedValue(float t) { setValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue)); }

namespace {
bool horizontalOf(SlideDirection d) { return d == SlideDirection::LeftToRight || d == SlideDirection::RightToLeft; }
bool reversedOf(SlideDirection d) { return d == SlideDirection::RightToLeft || d == SlideDirection::BottomToTop; }
}  // namespace

// The knob keeps its own size (a round knob stays round), its centre sits on the value,
// and it travels only as far as it stays inside the track, so it can be grabbed at both ends.
Slider::Travel Slider::travel(const Rect& track) const {
    const ScreenRect& r = track.screenRect();
    float s = track.scale() > 0 ? track.scale() : 1;
    bool horizontal = horizontalOf(direction);
    float length = (horizontal ? r.w : r.h) / s;
    float knob = 0;
    if (Rect* h = handleRect.get()) knob = std::clamp(horizontal ? h->size.x : h->size.y, 0.0f, length);
    return {knob * 0.5f, std::max(0.0f, length - knob), length};
}

void Slider::layout(Rect& self, UISystem& ui) {
    Selectable::layout(self, ui);
    float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    bool horizontal = horizontalOf(direction);
    // Screen y grows downwards, so "bottom to top" runs from 1 to 0.
    bool reversed = reversedOf(direction);
    float at = reversed ? 1 - t : t;
    Rect* handle = handleRect.get();
    const Rect* track = handle && handle->gameObject().parent() ? handle->gameObject().parent()->getComponent<Rect>() : &self;
    Travel span = travel(track ? *track : self);
    // The fill ends under the knob's centre.
    float centre = span.start + at * span.room;
    float edge = handle && span.length > 0 ? centre / span.length : at;
    if (Rect* fill = fillRect.get()) {
        if (horizontal) {
            fill->anchorMin = {reversed ? edge : 0.0f, 0};
            fill->anchorMax = {reversed ? 1.0f : edge, 1};
        } else {
            fill->anchorMin = {0, reversed ? edge : 0.0f};
            fill->anchorMax = {1, reversed ? 1.0f : edge};
        }
        fill->size = {0, 0};
        fill->position = {0, 0};
    }
    if (handle) {
        handle->pivot = {0.5f, 0.5f};
        if (horizontal) {
            handle->anchorMin = handle->anchorMax = {0, 0.5f};
            handle->position = {centre, 0};
        } else {
            handle->anchorMin = handle->anchorMax = {0.5f, 0};
            handle->position = {0, centre};
        }
    }
}

void Slider::follow(const PointerEvent& e) {
    if (!canInteract()) return;
    // The track is the area the handle (or fill) moves in: its parent's rect.
    const Rect* track = rect();
    if (Rect* h = handleRect.get(); h && h->gameObject().parent()) track = h->gameObject().parent()->getComponent<Rect>();
    else if (Rect* f = fillRect.get(); f && f->gameObject().parent()) track = f->gameObject().parent()->getComponent<Rect>();
    if (!track) return;
    const ScreenRect& r = track->screenRect();
    float s = track->scale() > 0 ? track->scale() : 1;
    Travel span = travel(*track);
    bool horizontal = horizontalOf(direction);
    // The same travel the knob is drawn on: a finger on the knob's centre picks its value.
    float along = (horizontal ? e.position.x - r.x : e.position.y - r.y) / s;
    float t = span.room > 0 ? (along - span.start) / span.room : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    if (reversedOf(direction)) t = 1 - t;
    setNormalizedValue(t);
}

}  // namespace engine
