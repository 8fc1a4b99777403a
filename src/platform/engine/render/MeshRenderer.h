#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

// Draws one mesh with one material at its object's transform.
class MeshRenderer : public Component {
    ENGINE_TYPE(MeshRenderer)
    static void reflect(TypeBuilder<MeshRenderer>& t);

    MeshRef mesh;
    Material material;

    void onEnabled() override;
    void onDisabled() override;

    // Set by the render world: under a UI rect, drawn by a model view, not by world cameras.
    bool inInterface = false;
};

}  // namespace engine
