#pragma once
// Reads a glTF model of the content the way all content is read: the file and any buffer it
// names from regular files of a bounded size, never a pipe that would block the load.
#include <string>

namespace tinygltf {
class Model;
}

namespace engine {

class GltfReader {
public:
    // `withImages` false leaves pictures out (node animation never needs them). False with
    // `error` when the model cannot be read.
    static bool read(const std::string& contentPath, tinygltf::Model& out, bool withImages, std::string& error);
};

}  // namespace engine
