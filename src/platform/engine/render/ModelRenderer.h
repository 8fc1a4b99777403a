#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/render/Model.h"

namespace engine {

// Draws a whole glTF model at its object's transform. A non-empty `materials` list
// replaces the file's materials by position (skins). With `parts` the model's nodes
// become child objects (named as in the file) with mesh renderers, so animation can
// move them; the model renderer then draws nothing itself.
class ModelRenderer : public Component {
    ENGINE_TYPE(ModelRenderer)
    static void reflect(TypeBuilder<ModelRenderer>& t);

    ModelRef model;
    std::vector<Material> materials;
    Color tint{1, 1, 1, 1};
    bool parts = false;

    bool partsBuilt() const { return partsBuilt_; }
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

    bool inInterface = false;

private:
    void buildParts();
    bool partsBuilt_ = false;
};

}  // namespace engine
