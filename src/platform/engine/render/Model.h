#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"

namespace engine {

// A glTF file (.gltf or .glb): its node tree, meshes and materials, converted to
// our left-handed axes (glTF is right-handed: X is mirrored).
class Model : public Asset {
public:
    static constexpr std::string_view kAssetKind = "model";
    static std::shared_ptr<const Model> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Model> read(const std::string& path, std::string* error);

    struct Part {
        MeshRef mesh;
        int material = -1;  // -1: plain white
        int skin = -1;      // index into skins: the mesh follows those joints, not its node
    };
    // A skeleton's joints (model nodes) and the matrices that bring the mesh from its bind
    // pose into each joint's space.
    struct Skin {
        std::vector<int> joints;
        std::vector<Mat4> inverseBind;
    };
    struct Node {
        std::string name;
        int parent = -1;  // nodes come parents first
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
        Mat4 world{1};  // relative to the model root, in the file's rest pose
        std::vector<Part> parts;
    };
    std::vector<Node> nodes;
    std::vector<Material> materials;
    std::vector<Skin> skins;
    Vec3 boundsMin{0}, boundsMax{0};  // of every part in the rest pose

    int findNode(std::string_view name) const;
    bool skinned() const { return !skins.empty(); }
};

using ModelRef = std::shared_ptr<const Model>;

}  // namespace engine
