#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace engine {

// An RGBA8 picture (PNG, JPEG, TGA...). The GPU copy is made by the renderer on first use.
class Texture : public Asset {
public:
    static constexpr std::string_view kAssetKind = "texture";
    // Content path; nullptr with one clear message when unreadable.
    static std::shared_ptr<const Texture> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Texture> read(const std::string& path, std::string* error);
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name);
    static std::shared_ptr<Texture> decode(const uint8_t* bytes, size_t size, const std::string& name, std::string* error);

    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // rows from the top, 4 bytes a pixel
    bool filter = true;           // linear filtering; false for crisp pixel art
    bool repeat = false;
    bool distanceField = false;  // alpha holds distances to glyph edges (text atlases)

    // Renderer-owned GPU state; valid while gpuGeneration matches the live context.
    mutable unsigned gpuId = 0;
    mutable uint32_t gpuGeneration = 0;
};

using TextureRef = std::shared_ptr<const Texture>;

}  // namespace engine
