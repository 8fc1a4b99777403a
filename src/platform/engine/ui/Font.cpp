/*
 * Bakes a TrueType face into one square atlas of signed distance fields and answers glyph and
 * kerning lookups from it. read() parses the face, then takes glyphs and coverage from a cache
 * file when one matches its key, or else bakes, packs and stores them; both paths end in the same
 * white texture with coverage in alpha. slotOf_ maps a code point to an index in glyphs_, with -1
 * for absent, and a font is refused without '?' because glyph() falls back to it.
 */
#include "platform/engine/ui/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"

namespace engine {

// info keeps pointers into ttf, so the bytes must stay in place for as long as the font is used.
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
// A run of code points starting at first: {32, 95} covers 32 to 126.
struct Range {
    uint32_t first, count;
};
// Latin-1, then the symbols menus tend to use (bullets, arrows, stars, check marks).
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2013, 2}, {0x2018, 8}, {0x2022, 1}, {0x2026, 1},
                             {0x2190, 4}, {0x2605, 2}, {0x2713, 2}, {0x2715, 1}};
constexpr int kAtlas = 1024;
// One past the highest code in kRanges, and the size of slotOf_. A range reaching higher needs
// this raised with it.
constexpr uint32_t kMaxCode = 0x2716;
constexpr int kSolidRows = 4;
constexpr int kPad = 6;

// Baking the distance fields costs most of a windowed launch, so the result is kept
// beside the progress store, keyed by the face's bytes and how it is baked.
constexpr char kCacheMagic[8] = {'S', 'R', 'T', 'F', 'O', 'N', 'T', '2'};
// Written and read as raw memory, so its layout is the file format. The glyph records follow it,
// then the atlas bytes.
struct CacheHeader {
    char magic[8];
    uint64_t key;
    uint32_t glyphs;
    uint32_t atlas;
    uint64_t checksum;
};
struct CachedGlyph {
    uint32_t cp;
    Font::Glyph g;
};

// Passing an earlier result as h chains several blocks into one hash.
uint64_t fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Big blocks (the face, the atlas) whole words at a time, four lanes abreast: a byte at a
// time cost a windowed launch a few milliseconds per font.
uint64_t digest(const void* data, size_t n, uint64_t h) {
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    // The lanes start from different values, so feeding all four the same words still leaves them
    // different.
    uint64_t lanes[4] = {h, h + k, h + 2 * k, h + 3 * k};
    auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int l = 0; l < 4; ++l) {
            uint64_t w;
            // memcpy reads the word whatever the alignment of p.
            std::memcpy(&w, p + i + 8 * l, 8);
            uint64_t x = (lanes[l] ^ w) * k;
            lanes[l] = x ^ (x >> 29);  // carries the top bits down, which the product alone never does
        }
    // Folds the lanes and the length together, then adds the tail byte by byte. For 70 bytes the
    // loop above takes 64 and the last 6 go through fnv.
    h = fnv(lanes, sizeof lanes, h ^ uint64_t(n));
    return fnv(p + i, n - i, h);
}

uint64_t bakeKey(const std::vector<unsigned char>& ttf) {
    // The size of Glyph is included so that a changed record looks for a new file. A baking change
    // that none of these values reflects leaves the key as it was, and needs a new kCacheMagic to
    // turn old files away.
    const float params[] = {float(kAtlas), Font::kBakeSize, float(kPad), float(kSolidRows), float(sizeof(Font::Glyph))};
    uint64_t h = fnv(params, sizeof params);
    h = fnv(kRanges, sizeof kRanges, h);
    return digest(ttf.data(), ttf.size(), h);
}

std::string cacheFile(uint64_t key) {
    const std::string& dir = Prefs::active().dataDir();
    // An empty name switches the cache off: read() then neither looks for a file nor writes one.
    if (dir.empty()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "font-%016llx.bin", static_cast<unsigned long long>(key));
    return (std::filesystem::path(dir) / "fontcache" / name).string();
}

void warn(std::vector<std::string>* warnings, std::string message) {
    if (warnings) warnings->push_back(std::move(message));
    else Log::warning(message);
}

bool readCache(const std::string& file, uint64_t key, std::vector<CachedGlyph>& glyphs, std::vector<uint8_t>& alpha,
               std::vector<std::string>* warnings) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;  // not baked yet
    CacheHeader h{};
    // The glyph count is bounded before it sizes a buffer, so a damaged header cannot ask for a
    // huge one.
    bool ok = bool(in.read(reinterpret_cast<char*>(&h), sizeof h)) && std::memcmp(h.magic, kCacheMagic, 8) == 0 &&
              h.key == key && h.atlas == uint32_t(kAtlas) && h.glyphs > 0 && h.glyphs < 4096;
    if (ok) {
        glyphs.resize(h.glyphs);
        alpha.resize(size_t(kAtlas) * kAtlas);
        ok = in.read(reinterpret_cast<char*>(glyphs.data()), std::streamsize(glyphs.size() * sizeof(CachedGlyph))) &&
             in.read(reinterpret_cast<char*>(alpha.data()), std::streamsize(alpha.size()));
        // The glyph digest seeds the atlas digest. writeCache() must chain them in the same order
        // or no file would ever match.
        ok = ok && digest(alpha.data(), alpha.size(), digest(glyphs.data(), glyphs.size() * sizeof(CachedGlyph), 0)) == h.checksum;
        // read() uses cp as an index into slotOf_, which has kMaxCode entries.
        for (size_t i = 0; ok && i < glyphs.size(); ++i) ok = glyphs[i].cp < kMaxCode;
    }
    if (!ok) {
        // The caller goes on to bake and appends to the same glyph vector, so leftovers would end
        // up in the next cache file.
        glyphs.clear();
        alpha.clear();
        warn(warnings, "Font cache " + file + " is damaged; baking the font again");
    }
    return ok;
}

void writeCache(const std::string& file, uint64_t key, const std::vector<CachedGlyph>& glyphs,
                const std::vector<uint8_t>& alpha, std::vector<std::string>* warnings) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    std::string tmp = file + ".tmp";
    {
        // The inner block closes the stream, so the file is flushed before it is renamed.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        CacheHeader h{};
        std::memcpy(h.magic, kCacheMagic, 8);
        h.key = key;
        h.glyphs = uint32_t(glyphs.size());
        h.atlas = uint32_t(kAtlas);
        h.checksum = digest(alpha.data(), alpha.size(), digest(glyphs.data(), glyphs.size() * sizeof(CachedGlyph), 0));
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(glyphs.data()), std::streamsize(glyphs.size() * sizeof(CachedGlyph)));
        out.write(reinterpret_cast<const char*>(alpha.data()), std::streamsize(alpha.size()));
        if (!out) {
            warn(warnings, "Font cache: could not write " + tmp);
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);  // whole files only
    if (ec) warn(warnings, "Font cache: could not write " + file + ": " + ec.message());
}

}  // namespace

std::shared_ptr<Font> Font::read(const std::string& path, std::string* error) { return read(path, error, nullptr); }

// Puts "-Bold" before the last dot: "fonts/Sans.ttf" becomes "fonts/Sans-Bold.ttf". The result is
// empty when there is no dot or the path already contains "-Bold", which also stops a bold face
// from looking for a bolder one.
std::string Font::boldPath(const std::string& path) {
    auto dot = path.rfind('.');
    if (dot == std::string::npos || path.find("-Bold") != std::string::npos) return {};
    return path.substr(0, dot) + "-Bold" + path.substr(dot);
}

std::shared_ptr<Font> Font::read(const std::string& path, std::string* error, std::vector<std::string>* warnings) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
        if (error) *error = "font '" + path + "' " + why;
        return nullptr;
    };
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ContentLoader::readBytes(path, bytes, &why)) return fail(why);
    auto font = std::make_shared<Font>();
    font->impl_ = std::make_unique<Impl>();
    Impl& im = *font->impl_;
    // The bytes must reach their final home before stbtt_InitFont, which stores pointers into
    // them.
    im.ttf = std::move(bytes);
    // The size is tested first because stbtt reads the start of the buffer without being told its
    // length.
    if (im.ttf.size() < 12 || stbtt_GetNumberOfFonts(im.ttf.data()) <= 0) return fail("is not a TrueType font");
    int offset = stbtt_GetFontOffsetForIndex(im.ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&im.info, im.ttf.data(), offset)) return fail("cannot be read");
    // Chosen so that ascent minus descent comes to kBakeSize pixels. All metrics below are in
    // pixels at that size.
    im.scale = stbtt_ScaleForPixelHeight(&im.info, kBakeSize);
    int asc, desc, gap;
    stbtt_GetFontVMetrics(&im.info, &asc, &desc, &gap);
    font->ascent = asc * im.scale;
    font->descent = desc * im.scale;
    font->lineGap = gap * im.scale;

    std::vector<uint8_t> alpha;
    std::vector<CachedGlyph> cached;
    const uint64_t key = bakeKey(im.ttf);
    const std::string cache = cacheFile(key);
    font->slotOf_.assign(kMaxCode, -1);
    if (!cache.empty() && readCache(cache, key, cached, alpha, warnings)) {
        for (auto& c : cached) {
            font->slotOf_[c.cp] = int32_t(font->glyphs_.size());
            font->glyphs_.push_back(c.g);
        }
    } else {
        // Glyphs as signed distance fields: edges stay sharp from small labels to big titles.
        struct Baked {
            uint32_t cp;
            unsigned char* bitmap;
            int w, h, xoff, yoff;
            float advance;
        };
        std::vector<Baked> baked;
        std::vector<stbrp_rect> rects;
        for (auto& r : kRanges)
            for (uint32_t i = 0; i < r.count; ++i) {
                uint32_t cp = r.first + i;
                // Codes the face lacks are skipped and keep slot -1. Space is kept regardless: it
                // needs no picture, just its advance.
                if (cp != 32 && !stbtt_FindGlyphIndex(&im.info, int(cp))) continue;
                int adv = 0, lsb = 0, w = 0, h = 0, xo = 0, yo = 0;
                stbtt_GetCodepointHMetrics(&im.info, int(cp), &adv, &lsb);
                // The value is 128 on the outline and drops by 128 / 6, about 21.3, for each pixel
                // outwards: 64 at 3 pixels out and 0 at kPad, where the bitmap ends.
                unsigned char* bmp =
                    cp == 32 ? nullptr
                             : stbtt_GetCodepointSDF(&im.info, im.scale, int(cp), kPad, 128, 128.0f / kPad, &w, &h, &xo, &yo);
                // A glyph without an outline still gets an entry, with an empty quad and a real
                // advance.
                if (!bmp) w = h = xo = yo = 0;
                stbrp_rect rect{};
                // Ties the packed rect back to its entry in baked.
                rect.id = int(baked.size());
                rect.w = w + 1;  // a texel apart, so filtering never bleeds between glyphs
                rect.h = h + 1;
                rects.push_back(rect);
                baked.push_back({cp, bmp, w, h, xo, yo, adv * im.scale});
            }
        // Glyphs go above the last rows; those hold a white block that plain panels draw with,
        // so panels and text share one texture and one draw call.
        std::vector<stbrp_node> nodes(kAtlas);
        stbrp_context pack;
        // The packer is given 1020 of the 1024 rows, so rows 1020 to 1023 stay free for the white
        // block. One node per column lets it place rects at exact widths.
        stbrp_init_target(&pack, kAtlas, kAtlas - kSolidRows, nodes.data(), int(nodes.size()));
        bool fits = stbrp_pack_rects(&pack, rects.data(), int(rects.size())) != 0;
        alpha.assign(size_t(kAtlas) * kAtlas, 0);
        // Runs even when the packing failed, because every SDF bitmap has to be freed before the
        // function returns.
        for (auto& rect : rects) {
            Baked& b = baked[rect.id];
            if (fits && b.bitmap)
                for (int y = 0; y < b.h; ++y)
                    std::copy_n(b.bitmap + size_t(y) * b.w, b.w, &alpha[size_t(rect.y + y) * kAtlas + rect.x]);
            if (b.bitmap) stbtt_FreeSDF(b.bitmap, nullptr);
            font->slotOf_[b.cp] = int32_t(font->glyphs_.size());
            // The texture rect leaves out the spacing texel: a glyph 20 wide packed at x 100 spans
            // 100/1024 to 120/1024.
            font->glyphs_.push_back({float(b.xoff), float(b.yoff), float(b.xoff + b.w), float(b.yoff + b.h),
                                     rect.x / float(kAtlas), rect.y / float(kAtlas), (rect.x + b.w) / float(kAtlas),
                                     (rect.y + b.h) / float(kAtlas), b.advance});
        }
        if (!fits) return fail("has more glyphs than its atlas holds");
        if (font->slotOf_['?'] < 0) return fail("has no '?' glyph");

        // Fills a 4 by 4 block in the bottom left corner. This comes before writeCache(), so a
        // cached atlas already contains it.
        for (int y = kAtlas - kSolidRows; y < kAtlas; ++y)
            for (int x = 0; x < kSolidRows; ++x) alpha[size_t(y) * kAtlas + x] = 255;
        if (!cache.empty()) {
            for (uint32_t cp = 0; cp < kMaxCode; ++cp)
                if (font->slotOf_[cp] >= 0) cached.push_back({cp, font->glyphs_[size_t(font->slotOf_[cp])]});
            writeCache(cache, key, cached, alpha, warnings);
        }
    }
    // Repeated for the cached path, which has not been through the check above.
    if (font->slotOf_['?'] < 0) return fail("has no '?' glyph");
    // The middle of the white block, at texel position (2, 1022). Linear filtering there blends
    // white texels alone.
    font->solidUv = {(kSolidRows / 2.0f) / kAtlas, (kAtlas - kSolidRows / 2.0f) / kAtlas};
    // White with coverage in alpha, so text tints like any other quad.
    std::vector<uint8_t> rgba(alpha.size() * 4);
    if constexpr (std::endian::native == std::endian::little) {
        // A texel a store: a megabyte of coverage becomes four of texture in well under a millisecond.
        uint8_t* out = rgba.data();
        for (size_t i = 0; i < alpha.size(); ++i) {
            // On a little-endian machine the low bytes are stored first, so coverage 0x80 gives
            // 0x80FFFFFF, laid out as FF FF FF 80: red, green, blue, alpha.
            const uint32_t texel = 0x00FFFFFFu | uint32_t(alpha[i]) << 24;
            std::memcpy(out + i * 4, &texel, 4);
        }
    } else {
        for (size_t i = 0; i < alpha.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = alpha[i];
        }
    }
    auto atlas = Texture::fromPixels(kAtlas, kAtlas, std::move(rgba), path + "#atlas");
    atlas->distanceField = true;
    font->atlas = atlas;
    return font;
}

// Does not return null for a font made by read(): an unknown code gets the '?' glyph, which read()
// insists on.
const Font::Glyph* Font::glyph(uint32_t cp) const {
    if (cp < slotOf_.size() && slotOf_[cp] >= 0) return &glyphs_[slotOf_[cp]];
    return &glyphs_[slotOf_['?']];
}

// The order matters: a is the left glyph and b the right one. The result is in pixels at the baked
// size, and a face with neither kerning table skips the lookup.
float Font::kerning(uint32_t a, uint32_t b) const {
    if (!impl_->info.kern && !impl_->info.gpos) return 0;
    return stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b)) * impl_->scale;
}

std::shared_ptr<const Font> Font::bold() const {
    if (!boldTried_) {
        // Set before the attempt, so a missing or broken bold face is remembered as null and not
        // looked for again.
        boldTried_ = true;
        if (std::string p = boldPath(path_); !p.empty()) {
            // Opening the file first means a face that ships without a bold partner never starts a
            // load that must fail.
            std::ifstream probe(ContentLoader::fullPath(p));
            if (probe) bold_ = Font::load(p);
        }
    }
    return bold_;
}

}  // namespace engine
