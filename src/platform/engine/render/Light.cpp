/*
 * Exposes a light's fields by name and keeps it listed in RenderWorld from the moment it is
 * enabled until it is disabled, without copying field values across here.
 */
#include "platform/engine/render/Light.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void Light::reflect(TypeBuilder<Light>& t) {
    t.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows);
}

void Light::onEnabled() { runtime().system<RenderWorld>().add(this); }
void Light::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
