#include "platform/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"

namespace engine {

void Slider::reflect(TypeBuilder<Slider>& t) {
    t.base<Selectable>()
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("direction", &Slider::direction)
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

void Slider::layout(Rect& self, UISystem& ui) {
    Selectable::layout(self, ui);
    float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    bool horizontal = direction == SlideDirection::LeftToRight || direction == SlideDirection::RightToLeft;
    // Screen y grows downwards, so "bottom to top" runs from 1 to 0.
    bool reversed = direction == SlideDirection::RightToLeft || direction == SlideDirection::BottomToTop;
    float at = reversed ? 1 - t : t;
    if (Rect* fill = fillRect.get()) {
        if (horizontal) {
            fill->anchorMin = {reversed ? at : 0.0f, 0};
            fill->anchorMax = {reversed ? 1.0f : at, 1};
        } else {
            fill->anchorMin = {0, reversed ? at : 0.0f};
            fill->anchorMax = {1, reversed ? 1.0f : at};
        }
        fill->size = {0, 0};
        fill->position = {0, 0};
    }
    if (Rect* handle = handleRect.get()) {
        if (horizontal) {
            handle->anchorMin = {at, 0};
            handle->anchorMax = {at, 1};
            handle->size.y = 0;
        } else {
            handle->anchorMin = {0, at};
            handle->anchorMax = {1, at};
            handle->size.x = 0;
        }
        handle->position = {0, 0};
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
    bool horizontal = direction == SlideDirection::LeftToRight || direction == SlideDirection::RightToLeft;
    float t = horizontal ? (r.w > 0 ? (e.position.x - r.x) / r.w : 0) : (r.h > 0 ? (e.position.y - r.y) / r.h : 0);
    t = std::clamp(t, 0.0f, 1.0f);
    if (direction == SlideDirection::RightToLeft || direction == SlideDirection::BottomToTop) t = 1 - t;
    setNormalizedValue(t);
}

}  // namespace engine
