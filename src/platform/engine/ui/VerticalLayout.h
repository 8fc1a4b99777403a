#pragma once
#include "platform/engine/ui/LinearLayout.h"

namespace engine {

// The linear layout running top to bottom, under the name content uses for it.
class VerticalLayout : public LinearLayout {
    ENGINE_TYPE(VerticalLayout)
    static void reflect(TypeBuilder<VerticalLayout>& t) { t.base<LinearLayout>(); }
    VerticalLayout() { axis = LayoutAxis::Vertical; }
};

}  // namespace engine
