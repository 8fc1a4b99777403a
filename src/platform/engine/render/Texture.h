#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"

namespace engine {

// An RGBA8 picture (PNG, JPEG, TGA...). The GPU copy is made by the renderer on first use.
// Until something draws, a loaded file is only checked and sized: its pixels are decoded
// when first asked for, so a headless run never spends time on pictures nobody sees.
class Texture : public Asset {
public:
    static constexpr std::string_view kAssetKind = "texture";
    // Content path; nullptr with one clear message when unreadable.
    static std::shared_ptr<const Texture> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Texture> read(const std::string& path, std::string* error);
    static std::shared_ptr<Texture> fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name);
    static std::shared_ptr<Texture> decode(const uint8_t* bytes, size_t size, const std::string& name, std::string* error);
    // Loads decode at once from here on (a window opened: what it draws must not wait).
    static void setDecodeOnLoad(bool on);

    int width = 0, height = 0;
    // Rows from the top, 4 bytes a pixel. Read them through rgba(): a loaded file fills
    // them on first use (empty if the file turns out to be damaged past its header).
    mutable std::vector<uint8_t> pixels;
    const std::vector<uint8_t>& rgba() const;
    bool filter = true;           // linear filtering; false for crisp pixel art
    bool repeat = false;
    bool distanceField = false;  // alpha holds distances to glyph edges (text atlases)

    // Renderer-owned GPU state; valid while gpuGeneration matches the live context.
    mutable unsigned gpuId = 0;
    mutable uint32_t gpuGeneration = 0;

private:
    mutable std::vector<uint8_t> encoded_;  // the file, until its pixels are asked for
    static inline bool decodeOnLoad_ = false;
};

using TextureRef = std::shared_ptr<const Texture>;

}  // namespace engine
