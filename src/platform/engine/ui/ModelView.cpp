/*
 * Queues a 3D view of this object into the UI draw list at the widget's screen rect, and exposes
 * its framing settings to reflection by name.
 */
#include "platform/engine/ui/ModelView.h"

#include "platform/engine/Reflection.h"

#include "platform/engine/render/UIDrawList.h"

namespace engine {

void ModelView::reflect(TypeBuilder<ModelView>& t) {
    t.field("fieldOfView", &ModelView::fieldOfView)
        .field("rotation", &ModelView::rotation)
        .field("spinSpeed", &ModelView::spinSpeed)
        .field("zoom", &ModelView::zoom)
        .field("lightColor", &ModelView::lightColor);
}

void ModelView::draw(UIDrawList& out, const Rect& self, UISystem&) { out.modelView(*this, gameObject(), self.screenRect()); }

}  // namespace engine
