#pragma once
#include "platform/engine/ui/Widget.h"

namespace engine {

// Draws the 3D objects under it (a weapon model in a store row) inside its rect,
// framed to fit, with its own depth. World cameras leave those objects alone.
class ModelView : public Widget {
    ENGINE_TYPE(ModelView)
    static void reflect(TypeBuilder<ModelView>& t);

    float fieldOfView = 30;
    Vec3 rotation{0, 0, 0};  // Euler degrees applied to the model
    float spinSpeed = 0;     // degrees a second about the vertical axis
    float zoom = 1;          // > 1 comes closer
    Color lightColor{1, 1, 1, 1};

    void draw(UIDrawList& out, const Rect& self, UISystem& ui) override;
};

}  // namespace engine
