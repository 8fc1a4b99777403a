/*
 * Lists the fields of a scene's air for reflection and keeps the RenderWorld's list in step with
 * the component: enabling puts its pointer there, and disabling takes it out again, so the
 * renderer finds the settings without a search.
 */
#include "platform/engine/render/RenderSettings.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void RenderSettings::reflect(TypeBuilder<RenderSettings>& t) {
    t.ENGINE_FIELD(RenderSettings, ambient)
        .ENGINE_FIELD(RenderSettings, fog)
        .ENGINE_FIELD(RenderSettings, fogColor)
        .ENGINE_FIELD(RenderSettings, fogStart)
        .ENGINE_FIELD(RenderSettings, fogEnd)
        .ENGINE_FIELD(RenderSettings, skyTop)
        .ENGINE_FIELD(RenderSettings, skyHorizon)
        .ENGINE_FIELD(RenderSettings, skyBottom);
}

void RenderSettings::onEnabled() { runtime().system<RenderWorld>().add(this); }
void RenderSettings::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
