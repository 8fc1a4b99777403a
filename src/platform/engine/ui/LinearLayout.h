#pragma once
#include "platform/engine/ui/LayoutGroup.h"

namespace engine {

enum class LayoutAxis { Horizontal = 0, Vertical = 1 };
template <>
struct EnumNames<LayoutAxis> {
    static constexpr std::array<std::string_view, 2> names{"Horizontal", "Vertical"};
};

// Children one after another along an axis, each keeping its own length along it; across
// the axis they keep their size or, with controlChildWidth (vertical) or
// controlChildHeight (horizontal), stretch to the inner size.
class LinearLayout : public LayoutGroup {
    ENGINE_TYPE(LinearLayout)
    static void reflect(TypeBuilder<LinearLayout>& t);

    LayoutAxis axis = LayoutAxis::Vertical;

protected:
    Vec2 arrange(Rect& self, Vec2 own, bool place) override;
    bool fitsWidth() const override { return axis == LayoutAxis::Horizontal; }
};

}  // namespace engine
