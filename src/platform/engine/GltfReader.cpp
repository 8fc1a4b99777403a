/*
 * Reads a model file into memory through ContentLoader, then has tinygltf parse it, with callbacks
 * swapped so that external buffers take the same bounded route and pictures can be skipped.
 */
#include "platform/engine/GltfReader.h"

#include <tiny_gltf.h>

#include <filesystem>
#include <vector>

#include "platform/engine/Content.h"

namespace engine {

namespace {

bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // Reporting success matters: tinygltf fails the whole model when its image loader returns
    // false.
    return true;
}

bool readBuffer(std::vector<unsigned char>* out, std::string* err, const std::string& file, void*) {
    std::string why;
    if (ContentLoader::readFile(file, ContentLoader::kMaxAssetBytes, *out, &why)) return true;
    // Appended, because tinygltf gathers several messages in one string.
    if (err) *err += std::filesystem::path(file).filename().string() + " " + why;
    return false;
}

}  // namespace

bool GltfReader::read(const std::string& contentPath, tinygltf::Model& out, bool withImages, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ContentLoader::readBytes(contentPath, bytes, &why)) {
        error = why;
        return false;
    }
    tinygltf::TinyGLTF loader;
    if (!withImages) loader.SetImageLoader(skipImage, nullptr);
    tinygltf::FsCallbacks fs{};
    fs.FileExists = &tinygltf::FileExists;
    fs.ExpandFilePath = &tinygltf::ExpandFilePath;
    // Only reading is replaced; the other callbacks stay tinygltf's own.
    fs.ReadWholeFile = &readBuffer;
    fs.WriteWholeFile = &tinygltf::WriteWholeFile;
    loader.SetFsCallbacks(fs);
    const std::string full = ContentLoader::fullPath(contentPath);
    // Relative buffer names in the model resolve against this folder.
    const std::string dir = std::filesystem::path(full).parent_path().string();
    std::string warn;
    error.clear();
    // The length test keeps the subtraction from wrapping: "a.glb" has 5 characters, so comparison
    // starts at 1. Case counts, so "a.GLB" is parsed as text.
    const bool binary = contentPath.size() > 4 && contentPath.compare(contentPath.size() - 4, 4, ".glb") == 0;
    const bool ok =
        binary ? loader.LoadBinaryFromMemory(&out, &error, &warn, bytes.data(), unsigned(bytes.size()), dir)
               : loader.LoadASCIIFromString(&out, &error, &warn, reinterpret_cast<const char*>(bytes.data()),
                                            unsigned(bytes.size()), dir);
    while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
    return ok;
}

}  // namespace engine
