#include "platform/engine/render/ModelRenderer.h"

#include "platform/engine/Transform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderWorld.h"

namespace engine {

void ModelRenderer::reflect(TypeBuilder<ModelRenderer>& t) {
    t.ENGINE_FIELD(ModelRenderer, model)
        .ENGINE_FIELD(ModelRenderer, materials)
        .ENGINE_FIELD(ModelRenderer, tint)
        .ENGINE_FIELD(ModelRenderer, parts);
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

void ModelRenderer::bindJoints() {
    jointsOf_ = model.get();
    nodes_.clear();
    if (!model || !model->skinned()) return;
    const size_t n = model->nodes.size();
    // Joints and the nodes above them keep the file's tree, so an animator finds the same objects.
    std::vector<uint8_t> needed(n, 0);
    for (const auto& skin : model->skins)
        for (int j : skin.joints)
            for (int k = j; k >= 0 && !needed[size_t(k)]; k = model->nodes[size_t(k)].parent) needed[size_t(k)] = 1;
    nodes_.resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!needed[i]) continue;
        const Model::Node& node = model->nodes[i];
        GameObject* parent = node.parent < 0 ? &gameObject() : nodes_[size_t(node.parent)] ? &nodes_[size_t(node.parent)]->gameObject() : nullptr;
        if (!parent) continue;
        GameObject* found = nullptr;
        for (auto& c : parent->children())
            if (c->name() == node.name) found = c.get();
        if (!found && gameObject().scene()) {
            found = &runtime().createObject(node.name, parent);
            found->setLayer(gameObject().layer());
            found->transform().setLocalPose(node.position, node.rotation);
            found->transform().setLocalScale(node.scale);
        }
        if (found) nodes_[i] = Ref<Transform>(found->transform());
    }
}

void ModelRenderer::skinMatrices(int skin, Mat4* out) {
    if (jointsOf_ != model.get()) bindJoints();
    const Model::Skin& s = model->skins[size_t(skin)];
    const Mat4& toLocal = transform().worldToLocal();
    for (size_t j = 0; j < s.joints.size(); ++j) {
        size_t node = size_t(s.joints[j]);
        const Transform* t = node < nodes_.size() ? nodes_[node].get() : nullptr;
        // A joint object taken away leaves its joint at the rest pose.
        out[j] = (t ? toLocal * t->localToWorld() : model->nodes[node].world) * s.inverseBind[j];
    }
}

Vec3 ModelRenderer::skinPoint(const SkinWeights& w, const Mat4* palette, Vec3 p) {
    Vec4 sum(0);
    for (int k = 0; k < 4; ++k)
        if (w.weights[k] > 0) sum += w.weights[k] * (palette[w.joints[k]] * Vec4(p, 1));
    return Vec3(sum);
}

void ModelRenderer::onEnabled() {
    if (model && model->skinned() && jointsOf_ != model.get()) bindJoints();
    runtime().system<RenderWorld>().add(this);
}
void ModelRenderer::onDisabled() { runtime().system<RenderWorld>().remove(this); }

}  // namespace engine
