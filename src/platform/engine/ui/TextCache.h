#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Reflection.h"

namespace engine {

class Font;
class Texture;
class UIDrawList;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::array<std::string_view, 9> names{"UpperLeft",  "UpperCenter", "UpperRight",
                                                           "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                           "LowerLeft",  "LowerCenter", "LowerRight"};
};

struct TextStyle {
    float fontSize = 32;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;  // <b>, <i>, <color=...>, <size=...>
    bool wrap = true;
    bool shrinkToFit = false;
    float lineSpacing = 1;
    bool operator==(const TextStyle&) const = default;
};

// Laid-out glyphs of one text, kept until the text, style or box changes, so a frame
// with nothing new only copies quads.
class TextCache {
public:
    // Box size in pixels; scale turns canvas units into pixels.
    void update(const Font& font, std::string_view text, const TextStyle& style, float width, float height, float scale);
    void draw(UIDrawList& out, float x, float y, Color color) const;
    Vec2 size() const { return size_; }
    // Of the size asked for, what the text was drawn at (1 unless shrunk to fit).
    float fit() const { return fit_; }
    // Whether the text was cut short with an ellipsis.
    bool cut() const { return cut_; }
    static constexpr float kMinFit = 0.5f;
    size_t glyphCount() const { return quads_.size(); }
    void invalidate() { font_ = nullptr; }

private:
    struct Char {
        uint32_t cp;
        float size;
        Color color;
        bool tinted;  // takes the widget colour (no <color> tag)
        bool bold;
    };
    struct Quad {
        const Texture* texture;
        float x0, y0, x1, y1;
        Vec4 uv;
        Color color;
        bool tinted;
    };
    void parse(std::string_view text, float baseSize);
    void lay(const Font& font, float width, float height, float fit);

    std::vector<Char> chars_;
    std::vector<Char> full_;  // the whole text while a shortened one is tried
    std::vector<Quad> quads_;
    std::string text_;
    TextStyle style_;
    float width_ = -1, height_ = -1, scale_ = 0;
    const Font* font_ = nullptr;
    Vec2 size_{0};
    float fit_ = 1;
    bool cut_ = false;
    bool splitWord_ = false;
};

}  // namespace engine
