/*
 * Turns a string with inline style tags into positioned glyph quads and copies them to a draw
 * list. update() returns at once when its inputs match the previous call; otherwise parse()
 * decodes the string into chars_ and lay() turns chars_ into quads_, size_ and splitWord_. With
 * shrinkToFit, lay() runs again for each smaller size or shorter text tried, so the last run
 * decides what is shown. draw() only reads quads_, whose positions are relative to the box, so
 * moving the box needs no new layout.
 */
#include "platform/engine/ui/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/engine/ui/Font.h"
#include "platform/engine/render/UIDrawList.h"

namespace engine {

namespace {

// Moves i past the bytes it used; the caller makes sure i is inside s. A bad lead byte costs one
// byte, and a broken sequence stops at the byte that broke it, so decoding resumes there. E2 82 AC
// gives 2, then 0x82, then 0x20AC, the euro sign.
uint32_t decodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    if (!extra) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) >> 6) != 2) return 0xFFFD;
        cp = cp << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

// Leaves out untouched when it returns false. Names must match in lower case.
bool parseColor(std::string_view v, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {{"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},       {"red", {1, 0, 0, 1}},
                                  {"green", {0, 0.5f, 0, 1}},    {"lime", {0, 1, 0, 1}},        {"blue", {0, 0, 1, 1}},
                                  {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
                                  {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},       {"magenta", {1, 0, 1, 1}}};
    if (!v.empty() && (v.front() == '"' || v.front() == '\'') && v.size() >= 2) v = v.substr(1, v.size() - 2);
    for (auto& n : names)
        if (v == n.name) {
            out = n.c;
            return true;
        }
    // Only #RRGGBB and #RRGGBBAA have these lengths; without the last pair px[3] keeps its 255,
    // which is opaque.
    if (v.size() != 7 && v.size() != 9) return false;
    if (v[0] != '#') return false;
    unsigned px[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < (v.size() - 1) / 2; ++k) {
        char buf[3] = {v[1 + k * 2], v[2 + k * 2], 0};
        char* end = nullptr;
        px[k] = unsigned(std::strtoul(buf, &end, 16));
        // A pair such as "1G" stops strtoul early, and one bad pair rejects the whole colour.
        if (end != buf + 2) return false;
    }
    out = {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
    return true;
}

}  // namespace

// Fills chars_ with one entry per visible character, each carrying its own size and colour. A tag
// that isn't understood stays in the text as typed, while newlines are kept for lay() to break on.
void TextCache::parse(std::string_view s, float base) {
    chars_.clear();
    // Small fixed stacks: nesting deeper than this is not something menus do.
    Color colors[8];
    float sizes[8];
    // Bold is a depth, so two nested <b> need two </b>. A closing tag with nothing open is
    // swallowed and changes nothing.
    int nc = 0, ns = 0, bold = 0;
    for (size_t i = 0; i < s.size();) {
        if (style_.richText && s[i] == '<') {
            size_t close = s.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                bool known = true;
                if (tag == "b") bold++;
                else if (tag == "/b") bold = std::max(0, bold - 1);
                else if (tag == "i" || tag == "/i") {
                } else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (parseColor(tag.substr(6), c) && nc < 8) colors[nc++] = c;
                    else known = false;
                } else if (tag == "/color") nc = std::max(0, nc - 1);
                else if (tag.rfind("size=", 0) == 0) {
                    std::string num(tag.substr(5));
                    char* end = nullptr;
                    float v = std::strtof(num.c_str(), &end);
                    // The whole value must be a positive number: "20" passes, "20px" and "0" do
                    // not.
                    if (end && *end == 0 && v > 0 && ns < 8) sizes[ns++] = v;
                    else known = false;
                } else if (tag == "/size") ns = std::max(0, ns - 1);
                else known = false;
                if (known) {
                    i = close + 1;
                    continue;
                }
            }
        }
        uint32_t cp = decodeUtf8(s, i);
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        // With no colour tag open the entry is marked tinted, and draw() then puts the widget's
        // colour in place of this white.
        chars_.push_back({cp, ns ? sizes[ns - 1] : base, nc ? colors[nc - 1] : Color{1, 1, 1, 1}, nc == 0, bold > 0});
    }
}

void TextCache::update(const Font& font, std::string_view text, const TextStyle& style, float width, float height,
                       float scale) {
    // The font is compared by address. invalidate() clears font_, which matches no reference, so
    // the next call lays out again.
    if (font_ == &font && text == text_ && style == style_ && width == width_ && height == height_ && scale == scale_) return;
    font_ = &font;
    // A counter on the HUD changes its text all game: its lists grow ahead by a few
    // characters, so a number gaining a digit takes none from the heap.
    constexpr size_t kAhead = 16;
    const size_t room = text.size() + kAhead;
    if (text_.capacity() < text.size()) text_.reserve(room);
    if (chars_.capacity() < text.size() + 1) chars_.reserve(room);
    // Two quads per character, because bold text without a bold face is drawn twice; the extra
    // pair is for the ellipsis. A 5-character text reserves 42 quads.
    if (quads_.capacity() < 2 * text.size() + 2) quads_.reserve(2 * room);
    text_.assign(text);
    style_ = style;
    width_ = width;
    height_ = height;
    scale_ = scale;
    parse(text_, style.fontSize);
    float fit = 1;
    fit_ = 1;
    cut_ = false;
    lay(font, width, height, fit);
    if (!style.shrinkToFit) return;
    // Too long for its box: first smaller (down to half size), then cut with an ellipsis.
    // A word split across lines counts as not fitting: "Miss-ion" reads worse than smaller text.
    auto overflows = [&] {
        return size_.y > height + 0.5f || (!style.wrap && size_.x > width + 0.5f) || splitWord_;
    };
    // The steps are 0.9, 0.81, 0.73, 0.66, 0.59 and 0.53; the next would be 0.48, below kMinFit,
    // so at most six smaller layouts are tried.
    while (overflows() && fit * 0.9f >= kMinFit) {
        fit *= 0.9f;
        lay(font, width, height, fit);
    }
    fit_ = fit;
    // Unlike overflows(), this ignores split words: at the smallest size a split word is accepted
    // rather than cut.
    auto tooBig = [&] { return size_.y > height + 0.5f || (!style.wrap && size_.x > width + 0.5f); };
    if (!tooBig() || chars_.empty()) return;
    std::vector<Char>& full = full_;
    full.assign(chars_.begin(), chars_.end());
    auto layPrefix = [&](size_t n) {
        chars_.assign(full.begin(), full.begin() + long(n));
        while (!chars_.empty() && (chars_.back().cp == ' ' || chars_.back().cp == '\n')) chars_.pop_back();
        // The ellipsis takes its size, colour and weight from the last character of the prefix, or
        // from the first character when the prefix is empty.
        Char dots = n > 0 ? full[n - 1] : full.front();
        dots.cp = 0x2026;
        chars_.push_back(dots);
        lay(font, width, height, fit);
    };
    // The longest start of the text that fits with the ellipsis after it.
    size_t lo = 0, hi = full.size();
    // Binary search: lo fits or is 0, and prefixes longer than hi are ruled out. mid rounds up so
    // that lo = 3, hi = 4 tries 4; rounding down would try 3 forever.
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        layPrefix(mid);
        if (tooBig()) hi = mid - 1;
        else lo = mid;
    }
    // The last prefix tried may have been one that was too long, so the chosen one is laid out
    // again.
    layPrefix(lo);
    cut_ = true;
}

// Works in three passes over chars_: break into lines, measure them, place the glyphs. The
// alignment needs the full height and each line's width before the first quad can be placed.
void TextCache::lay(const Font& font, float width, float height, float fit) {
    quads_.clear();
    splitWord_ = false;
    const Font* boldFace = nullptr;
    bool boldWanted = false;
    for (auto& c : chars_) boldWanted = boldWanted || c.bold;
    if (boldWanted) boldFace = font.bold().get();
    float unit = scale_ * fit / Font::kBakeSize;  // bake pixels -> screen pixels, per canvas unit of size
    auto faceOf = [&](const Char& c) -> const Font& { return c.bold && boldFace ? *boldFace : font; };
    auto advance = [&](const Char& c) { return faceOf(c).glyph(c.cp)->advance * c.size * unit; };

    // Lines as [start, end) into chars_, broken at spaces when wrapping.
    struct Line {
        size_t start, end;
    };
    Line lines[256];
    size_t nl = 0;
    auto push = [&](size_t a, size_t b) {
        // The measuring arrays below have the same 256 entries, so the limits must change
        // together.
        if (nl < 256) lines[nl++] = {a, b};
    };
    size_t start = 0;
    float x = 0;
    long lastSpace = -1;
    for (size_t i = 0; i < chars_.size(); ++i) {
        const Char& c = chars_[i];
        if (c.cp == '\n') {
            push(start, i);
            start = i + 1;
            x = 0;
            lastSpace = -1;
            continue;
        }
        float adv = advance(c);
        // i > start keeps at least one character on a line, even one wider than the box. A space
        // never forces a break; it may hang over the edge.
        if (style_.wrap && i > start && x + adv > width && c.cp != ' ') {
            if (lastSpace >= long(start)) {
                // The space at the break belongs to neither line. If the d of "ab cd" overflows,
                // the lines are "ab" and "cd".
                push(start, size_t(lastSpace));
                start = size_t(lastSpace) + 1;
            } else {
                push(start, i);
                start = i;
                splitWord_ = true;
            }
            x = 0;
            // The characters carried over to the new line already take up room there.
            for (size_t k = start; k < i; ++k) x += advance(chars_[k]);
            lastSpace = -1;
        }
        if (c.cp == ' ') lastSpace = long(i);
        x += adv;
    }
    push(start, chars_.size());

    // Heights and widths.
    float lineH[256], lineW[256], lineAsc[256];
    float total = 0, widest = 0;
    for (size_t l = 0; l < nl; ++l) {
        float maxSize = 0, w = 0;
        // Trailing spaces don't count towards the width, so they can't push centred or
        // right-aligned text aside.
        size_t end = lines[l].end;
        while (end > lines[l].start && chars_[end - 1].cp == ' ') --end;
        for (size_t k = lines[l].start; k < lines[l].end; ++k) maxSize = std::max(maxSize, chars_[k].size);
        for (size_t k = lines[l].start; k < end; ++k) w += advance(chars_[k]);
        // An empty line between two newlines has no characters to measure, so it gets the height
        // of the base size.
        if (maxSize == 0) maxSize = style_.fontSize;
        lineH[l] = font.lineHeight() * maxSize * unit * style_.lineSpacing;
        lineAsc[l] = font.ascent * maxSize * unit;
        lineW[l] = w;
        total += lineH[l];
        widest = std::max(widest, w);
    }
    size_ = {widest, total};

    // The anchors run row by row: MiddleRight is 5, so col 2 and row 1, which puts all spare width
    // on the left and half the spare height on top.
    int col = int(style_.alignment) % 3, row = int(style_.alignment) / 3;
    float y = std::floor((height - total) * (row * 0.5f));
    for (size_t l = 0; l < nl; ++l) {
        float pen = std::floor((width - lineW[l]) * (col * 0.5f));
        float base = y + lineAsc[l];
        uint32_t prev = 0;
        for (size_t k = lines[l].start; k < lines[l].end; ++k) {
            const Char& c = chars_[k];
            const Font& face = faceOf(c);
            float u = c.size * unit;
            if (prev) pen += face.kerning(prev, c.cp) * u;
            const Font::Glyph* g = face.glyph(c.cp);
            // A space makes no quad but still moves the pen and takes part in kerning.
            if (c.cp != ' ') {
                Quad q{face.atlas.get(), pen + g->x0 * u, base + g->y0 * u, pen + g->x1 * u, base + g->y1 * u,
                       Vec4(g->u0, g->v0, g->u1, g->v1), c.color, c.tinted};
                quads_.push_back(q);
                if (c.bold && !boldFace) {
                    // No bold face: a second pass a hair to the right reads as bold.
                    float off = std::max(1.0f, c.size * scale_ / 24);
                    q.x0 += off, q.x1 += off;
                    quads_.push_back(q);
                }
            }
            pen += g->advance * u;
            prev = c.cp;
        }
        y += lineH[l];
    }
}

void TextCache::draw(UIDrawList& out, float x, float y, Color color) const {
    // Whole pixels, as for the line starts in lay(), so glyphs keep their sharpness as the box
    // moves.
    x = std::floor(x), y = std::floor(y);
    for (const Quad& q : quads_) {
        // A colour set by a tag keeps its own RGB but still fades with the widget's alpha.
        Color c = q.tinted ? color : Color{q.color.r, q.color.g, q.color.b, q.color.a * color.a};
        out.quad(q.texture, x + q.x0, y + q.y0, x + q.x1, y + q.y1, q.uv, UIDrawList::pack(c));
    }
}

}  // namespace engine
