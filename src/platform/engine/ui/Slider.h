#pragma once
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

enum class SlideDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
template <>
struct EnumNames<SlideDirection> {
    static constexpr std::array<std::string_view, 4> names{"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
};

// A value picked by dragging along a track. The fill and handle rects follow the value.
class Slider : public Selectable {
    ENGINE_TYPE(Slider)
    static void reflect(TypeBuilder<Slider>& t);

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Event<float> onValueChanged;
    Ref<Rect> fillRect;
    Ref<Rect> handleRect;
    SlideDirection direction = SlideDirection::LeftToRight;

    float value() const { return value_; }
    // Clamped (and rounded for whole numbers); fires the change event when it moves.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = constrain(v); }
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void layout(Rect& self, UISystem& ui) override;
    bool handlesDrag() const override { return true; }
    bool dragsAtOnce() const override { return true; }
    void beginDrag(const PointerEvent& e) override { follow(e); }
    void drag(const PointerEvent& e) override { follow(e); }

    // Where the knob's centre can go along the track, in canvas units: from `start`
    // over `room`, on a track `length` long.
    struct Travel {
        float start, room, length;
    };
    Travel travel(const Rect& track) const;

private:
    float constrain(float v) const;
    void follow(const PointerEvent& e);
    float value_ = 0;
};

}  // namespace engine
