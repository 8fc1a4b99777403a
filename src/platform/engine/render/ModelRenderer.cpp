#include "platform/engine/render/ModelRenderer.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void ModelRenderer::reflect(TypeBuilder<ModelRenderer>& t) {
    t.field("model", &ModelRenderer::model).field("materials", &ModelRenderer::materials).field("tint", &ModelRenderer::tint);
}

void ModelRenderer::onEnabled() { runtime().system<RenderWorld>().add(this); }
void ModelRenderer::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
