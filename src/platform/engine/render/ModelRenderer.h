#pragma once
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/render/Model.h"

namespace engine {

// Draws a whole glTF model at its object's transform. A non-empty `materials` list
// replaces the file's materials by position (skins). With `parts` the model's nodes
// become child objects (named as in the file) with mesh renderers, so animation can
// move them; the model renderer then draws nothing itself. A skinned model keeps its
// meshes here and follows its joints: objects below this one named after the file's joint
// nodes (made at the rest pose when missing), which an animator moves.
class ModelRenderer : public Component {
    ENGINE_TYPE(ModelRenderer)
    static void reflect(TypeBuilder<ModelRenderer>& t);

    ModelRef model;
    std::vector<Material> materials;
    Color tint{1, 1, 1, 1};
    bool parts = false;

    bool partsBuilt() const { return partsBuilt_; }

    // Each joint of `skin` from the mesh's bind pose to where its object stands now, in this
    // object's space; `out` holds one matrix per joint of the skin.
    void skinMatrices(int skin, Mat4* out);
    // Where a vertex of a skinned mesh is drawn, in this object's space.
    static Vec3 skinPoint(const SkinWeights& w, const Mat4* palette, Vec3 p);
    // The joint objects, found or made now (done when switched on).
    void bindJoints();

    // The renderer's note of where this frame's joints went in its bone texture.
    uint64_t skinFrame = 0;
    int skinIndex = -1;
    float skinStart = -1;
    // The joints it last worked out (of skin `paletteSkin`): a figure far off is drawn with
    // them for a frame or three while its animator's pose waits unread.
    std::vector<Mat4> palette;
    int paletteSkin = -1;
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

    bool inInterface = false;

private:
    void buildParts();
    bool partsBuilt_ = false;
    const Model* jointsOf_ = nullptr;   // the model the joint objects were found for
    std::vector<Ref<Transform>> nodes_;  // per model node: its object, when it is a joint or above one
};

}  // namespace engine
