#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/anim/AnimationClip.h"

namespace engine {

// The node tree and node animations of a glTF model, in engine axes
// (glTF's right-handed space mirrored on x). Meshes are the renderer's business.
class ModelAsset {
public:
    struct Node {
        std::string name;
        int parent = -1;
        Vec3 translation{0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1};
    };

    // Loaded once per content path; ContentError (naming the file) when it cannot be read.
    static std::shared_ptr<const ModelAsset> load(const std::string& contentPath);
    static void clearCache();

    std::string path;
    std::vector<Node> nodes;  // parents come before their children
    std::vector<AnimationClip> clips;

    int findNode(const std::string& name) const;
    const AnimationClip* findClip(const std::string& name) const;
    int clipIndex(const std::string& name) const;
};

}  // namespace engine
