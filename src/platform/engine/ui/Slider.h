#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {

class Slider : public Component {
    ENGINE_TYPE(Slider)
    static void reflect(TypeBuilder<Slider>& t);

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamped (and rounded for whole numbers); fires the change event when it moves.
    void setValue(float v);
    void setValueWithoutNotify(float v) { value_ = constrain(v); }
    float normalizedValue() const;

private:
    float constrain(float v) const;
    float value_ = 0;
};

}  // namespace engine
