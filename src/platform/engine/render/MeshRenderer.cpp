/*
 * Reflects the mesh and material but not inInterface, which the render world sets, and registers
 * the component with RenderWorld on enabling until disabling.
 */
#include "platform/engine/render/MeshRenderer.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.ENGINE_FIELD(MeshRenderer, mesh).ENGINE_FIELD(MeshRenderer, material);
}

void MeshRenderer::onEnabled() { runtime().system<RenderWorld>().add(this); }
void MeshRenderer::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
