/*
 * Exposes the scene's ambient light, fog and sky values to reflection by name and lists the
 * component in the render world while it is enabled. Disabling removes the entry, so enabling
 * again puts it at the end of the list.
 */
#include "platform/engine/render/RenderSettings.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void RenderSettings::reflect(TypeBuilder<RenderSettings>& t) {
    t.field("ambient", &RenderSettings::ambient)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("skyTop", &RenderSettings::skyTop)
        .field("skyHorizon", &RenderSettings::skyHorizon)
        .field("skyBottom", &RenderSettings::skyBottom);
}

void RenderSettings::onEnabled() { runtime().system<RenderWorld>().add(this); }
void RenderSettings::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
