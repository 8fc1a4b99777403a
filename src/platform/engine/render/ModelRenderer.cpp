#include "platform/engine/render/ModelRenderer.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void ModelRenderer::reflect(TypeBuilder<ModelRenderer>& t) {
    t.field("model", &ModelRenderer::model)
        .field("materials", &ModelRenderer::materials)
        .field("tint", &ModelRenderer::tint)
        .field("parts", &ModelRenderer::parts);
}

void ModelRenderer::onCreated() {
    if (parts) buildParts();
}

void ModelRenderer::buildParts() {
    if (!model || model->nodes.empty()) return;
    partsBuilt_ = true;
    // Node objects may exist already (a copy of a built model, or an animator that made
    // them): those are reused, and only what is missing is added.
    auto child = [this](GameObject& parent, const std::string& name) -> GameObject& {
        for (auto& c : parent.children())
            if (c->name() == name) return *c;
        // On the model's layer, as the animator's node objects are: cameras that cull it cull its parts.
        GameObject& made = runtime().createObject(name, &parent);
        made.setLayer(gameObject().layer());
        return made;
    };
    std::vector<GameObject*> made(model->nodes.size(), nullptr);
    for (size_t i = 0; i < model->nodes.size(); ++i) {
        const Model::Node& n = model->nodes[i];
        GameObject& parent = n.parent >= 0 ? *made[n.parent] : gameObject();
        size_t before = parent.children().size();
        GameObject& o = child(parent, n.name);
        if (parent.children().size() != before) {
            o.transform().setLocalPosition(n.position);
            o.transform().setLocalRotation(n.rotation);
            o.transform().setLocalScale(n.scale);
        }
        made[i] = &o;
        for (size_t k = 0; k < n.parts.size(); ++k) {
            const Model::Part& part = n.parts[k];
            // Extra primitives of a node hang under it, so the node's object stays the one to move.
            GameObject& holder = k == 0 ? o : child(o, n.name + " part " + std::to_string(k));
            if (holder.getComponent<MeshRenderer>()) continue;
            auto* mr = holder.addComponent<MeshRenderer>();
            mr->mesh = part.mesh;
            if (part.material >= 0 && part.material < int(materials.size())) mr->material = materials[part.material];
            else if (part.material >= 0) mr->material = model->materials[part.material];
            Color& c = mr->material.color;
            c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        }
    }
}

void ModelRenderer::onEnabled() { runtime().system<RenderWorld>().add(this); }
void ModelRenderer::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
