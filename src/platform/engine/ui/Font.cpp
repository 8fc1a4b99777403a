#include "platform/engine/ui/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>

#include "platform/engine/Content.h"

namespace engine {

struct Font::Impl {
    std::vector<unsigned char> ttf;
    stbtt_fontinfo info{};
    float scale = 1;
};

Font::~Font() = default;

std::shared_ptr<const Font> Font::load(const std::string& path, std::string* error) {
    std::string e;
    auto f = AssetCache<Font>::get(path, &e);
    if (!f && error) *error = e;
    return f;
}

namespace {
struct Range {
    uint32_t first, count;
};
// Latin-1, then the symbols menus tend to use (bullets, arrows, stars, check marks).
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2013, 2}, {0x2018, 8}, {0x2022, 1}, {0x2026, 1},
                             {0x2190, 4}, {0x2605, 2}, {0x2713, 2}, {0x2715, 1}};
constexpr int kAtlas = 1024;
constexpr uint32_t kMaxCode = 0x2716;
constexpr int kSolidRows = 4;
}  // namespace

std::shared_ptr<Font> Font::read(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
        if (error) *error = "font '" + path + "' " + why;
        return nullptr;
    };
    std::ifstream in(ContentLoader::fullPath(path), std::ios::binary);
    if (!in) return fail("was not found");
    auto font = std::make_shared<Font>();
    font->impl_ = std::make_unique<Impl>();
    Impl& im = *font->impl_;
    im.ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (im.ttf.size() < 12 || stbtt_GetNumberOfFonts(im.ttf.data()) <= 0) return fail("is not a TrueType font");
    int offset = stbtt_GetFontOffsetForIndex(im.ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&im.info, im.ttf.data(), offset)) return fail("cannot be read");
    im.scale = stbtt_ScaleForPixelHeight(&im.info, kBakeSize);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&im.info, &asc, &desc, &gap);
    font->ascent = asc * im.scale;
    font->descent = desc * im.scale;
    font->lineGap = gap * im.scale;

    std::vector<uint8_t> alpha(size_t(kAtlas) * kAtlas, 0);
    stbtt_pack_context pc;
    // Glyphs go above the last rows; those hold a white block that plain panels draw with,
    // so panels and text share one texture and one draw call.
    if (!stbtt_PackBegin(&pc, alpha.data(), kAtlas, kAtlas - kSolidRows, kAtlas, 2, nullptr)) return fail("cannot be baked");
    stbtt_PackSetOversampling(&pc, 2, 1);
    std::vector<stbtt_packedchar> packed;
    std::vector<stbtt_pack_range> ranges;
    size_t total = 0;
    for (auto& r : kRanges) total += r.count;
    packed.resize(total);
    size_t at = 0;
    for (auto& r : kRanges) {
        stbtt_pack_range pr{};
        pr.font_size = kBakeSize;
        pr.first_unicode_codepoint_in_range = int(r.first);
        pr.num_chars = int(r.count);
        pr.chardata_for_range = &packed[at];
        ranges.push_back(pr);
        at += r.count;
    }
    stbtt_PackFontRanges(&pc, im.ttf.data(), 0, ranges.data(), int(ranges.size()));
    stbtt_PackEnd(&pc);

    font->slotOf_.assign(kMaxCode, -1);
    at = 0;
    for (auto& r : kRanges)
        for (uint32_t i = 0; i < r.count; ++i, ++at) {
            uint32_t cp = r.first + i;
            if (cp != 32 && !stbtt_FindGlyphIndex(&im.info, int(cp))) continue;
            const stbtt_packedchar& p = packed[at];
            font->slotOf_[cp] = int32_t(font->glyphs_.size());
            font->glyphs_.push_back({p.xoff, p.yoff, p.xoff2, p.yoff2, p.x0 / float(kAtlas), p.y0 / float(kAtlas),
                                     p.x1 / float(kAtlas), p.y1 / float(kAtlas), p.xadvance});
        }
    if (font->slotOf_['?'] < 0) return fail("has no '?' glyph");

    for (int y = kAtlas - kSolidRows; y < kAtlas; ++y)
        for (int x = 0; x < kSolidRows; ++x) alpha[size_t(y) * kAtlas + x] = 255;
    font->solidUv = {(kSolidRows / 2.0f) / kAtlas, (kAtlas - kSolidRows / 2.0f) / kAtlas};
    // White with coverage in alpha, so text tints like any other quad.
    std::vector<uint8_t> rgba(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = alpha[i];
    }
    font->atlas = Texture::fromPixels(kAtlas, kAtlas, std::move(rgba), path + "#atlas");
    return font;
}

const Font::Glyph* Font::glyph(uint32_t cp) const {
    if (cp < slotOf_.size() && slotOf_[cp] >= 0) return &glyphs_[slotOf_[cp]];
    return &glyphs_[slotOf_['?']];
}

float Font::kerning(uint32_t a, uint32_t b) const {
    if (!impl_->info.kern && !impl_->info.gpos) return 0;
    return stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b)) * impl_->scale;
}

std::shared_ptr<const Font> Font::bold() const {
    if (!boldTried_) {
        boldTried_ = true;
        auto dot = path_.rfind('.');
        if (dot != std::string::npos && path_.find("-Bold") == std::string::npos) {
            std::string boldPath = path_.substr(0, dot) + "-Bold" + path_.substr(dot);
            std::ifstream probe(ContentLoader::fullPath(boldPath));
            if (probe) bold_ = Font::load(boldPath);
        }
    }
    return bold_;
}

}  // namespace engine
