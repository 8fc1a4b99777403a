/*
 * Passes its game object and screen rect to the draw list's modelView(), with itself as the source
 * of the framing; the reflected fields are inherited, not declared by the class.
 */
#include "platform/engine/ui/ModelView.h"

#include "platform/engine/Reflection.h"

#include "platform/engine/render/UIDrawList.h"

namespace engine {

void ModelView::reflect(TypeBuilder<ModelView>& t) {
    t.ENGINE_FIELD(ModelView, fieldOfView)
        .ENGINE_FIELD(ModelView, rotation)
        .ENGINE_FIELD(ModelView, spinSpeed)
        .ENGINE_FIELD(ModelView, zoom)
        .ENGINE_FIELD(ModelView, lightColor);
}

void ModelView::draw(UIDrawList& out, const Rect& self, UISystem&) { out.modelView(*this, gameObject(), self.screenRect()); }

}  // namespace engine
