#include "platform/engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.ENGINE_FIELD(Canvas, referenceWidth)
        .ENGINE_FIELD(Canvas, referenceHeight)
        .ENGINE_FIELD(Canvas, matchWidthOrHeight)
        .ENGINE_FIELD(Canvas, sortOrder);
}

float Canvas::scaleFor(float w, float h) const {
    float sx = w / std::max(1.0f, referenceWidth), sy = h / std::max(1.0f, referenceHeight);
    // Blend in log space so a screen twice as wide and half as tall keeps scale 1 at 0.5.
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::max(0.01f, std::exp2(std::log2(sx) * (1 - m) + std::log2(sy) * m));
}

void Canvas::onCreated() {
    // A canvas is its tree's root rect; make one when the content left it out.
    if (!getComponent<Rect>()) gameObject().addComponent<Rect>();
}

void Canvas::onEnabled() { runtime().system<UISystem>().addCanvas(this); }
void Canvas::onDisabled() { runtime().system<UISystem>().removeCanvas(this); }

}  // namespace engine
