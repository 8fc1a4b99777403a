#pragma once
#include "platform/engine/render/ModelFraming.h"
#include "platform/engine/ui/Widget.h"

namespace engine {

// Draws the 3D objects under it (a weapon model in a store row) inside its rect,
// framed to fit, with its own depth. World cameras leave those objects alone.
class ModelView : public Widget, public ModelFraming {
    ENGINE_TYPE(ModelView)
    static void reflect(TypeBuilder<ModelView>& t);

    void draw(UIDrawList& out, const Rect& self, UISystem& ui) override;
};

}  // namespace engine
