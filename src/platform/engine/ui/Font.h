#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"
#include "platform/engine/render/Texture.h"

namespace engine {

// A TrueType face baked once into an atlas at a fixed size; text of any size scales
// from it. Covers Latin-1 and a few symbols the menus use.
class Font : public Asset {
public:
    static constexpr std::string_view kAssetKind = "font";
    static constexpr float kBakeSize = 48;
    static std::shared_ptr<const Font> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Font> read(const std::string& path, std::string* error);
    // The same, off the main thread: what would be logged (a damaged cache, one that cannot be
    // written) goes into `warnings` instead, for the caller to log.
    static std::shared_ptr<Font> read(const std::string& path, std::string* error, std::vector<std::string>* warnings);
    // Where the bold face of the font at `path` would be ("X-Bold.ttf"); empty when it is bold.
    static std::string boldPath(const std::string& path);
    ~Font() override;

    struct Glyph {
        float x0, y0, x1, y1;  // quad offsets from the pen at the bake size
        float u0, v0, u1, v1;
        float advance;
    };
    const Glyph* glyph(uint32_t codepoint) const;  // falls back to '?'
    float kerning(uint32_t a, uint32_t b) const;   // at the bake size
    float ascent = 0, descent = 0, lineGap = 0;    // at the bake size; descent < 0
    float lineHeight() const { return ascent - descent + lineGap; }
    TextureRef atlas;
    Vec2 solidUv{0};  // a texel of the atlas that is opaque white

    // The bold face beside this file ("X-Bold.ttf"), or nullptr to embolden by hand.
    std::shared_ptr<const Font> bold() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<Glyph> glyphs_;         // indexed by slot
    std::vector<int32_t> slotOf_;       // codepoint -> slot, below 0x2600
    mutable std::shared_ptr<const Font> bold_;
    mutable bool boldTried_ = false;
};

using FontRef = std::shared_ptr<const Font>;

}  // namespace engine
