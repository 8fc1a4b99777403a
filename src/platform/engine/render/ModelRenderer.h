#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/render/Model.h"

namespace engine {

// Draws a whole glTF model at its object's transform. A non-empty `materials` list
// replaces the file's materials by position (skins).
class ModelRenderer : public Component {
    ENGINE_TYPE(ModelRenderer)
    static void reflect(TypeBuilder<ModelRenderer>& t);

    ModelRef model;
    std::vector<Material> materials;
    Color tint{1, 1, 1, 1};

    void onEnabled() override;
    void onDisabled() override;

    bool inInterface = false;
};

}  // namespace engine
