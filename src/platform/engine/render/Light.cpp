/*
 * Exposes a light's settings to reflection and hands the light's own pointer to the runtime's
 * RenderWorld when it is enabled, taking it back when it is disabled.
 */
#include "platform/engine/render/Light.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void Light::reflect(TypeBuilder<Light>& t) {
    t.ENGINE_FIELD(Light, type)
        .ENGINE_FIELD(Light, color)
        .ENGINE_FIELD(Light, intensity)
        .ENGINE_FIELD(Light, range)
        .ENGINE_FIELD(Light, shadows);
}

void Light::onEnabled() { runtime().system<RenderWorld>().add(this); }
void Light::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
