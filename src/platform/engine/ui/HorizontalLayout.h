#pragma once
#include "platform/engine/ui/LinearLayout.h"

namespace engine {

// The linear layout running left to right, under the name content uses for it.
class HorizontalLayout : public LinearLayout {
    ENGINE_TYPE(HorizontalLayout)
    static void reflect(TypeBuilder<HorizontalLayout>& t) { t.base<LinearLayout>(); }
    HorizontalLayout() { axis = LayoutAxis::Horizontal; }
};

}  // namespace engine
