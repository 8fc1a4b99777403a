#pragma once
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Slider.h"

namespace engine {

// A bar whose handle shows which share of a list is in view; dragging it scrolls.
// Value 0 is the start of the list (top or left), 1 its end.
class Scrollbar : public Selectable {
    ENGINE_TYPE(Scrollbar)
    static void reflect(TypeBuilder<Scrollbar>& t);

    float size = 0.2f;  // share of the track the handle covers
    SlideDirection direction = SlideDirection::TopToBottom;
    Ref<Rect> handleRect;
    Event<float> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);  // clamped to 0..1; fires the change event when it moves
    void setValueWithoutNotify(float v);

    void layout(Rect& self, UISystem& ui) override;
    bool handlesDrag() const override { return true; }
    bool dragsAtOnce() const override { return true; }
    void beginDrag(const PointerEvent& e) override;
    void drag(const PointerEvent& e) override;

private:
    float along(Vec2 p, const ScreenRect& r) const;  // 0..1 of the track
    float value_ = 0;
    float grab_ = 0;  // where on the handle the finger holds it, 0..1 of the track
};

}  // namespace engine
