// The label's rich text: any bytes laid out in a box, with the style taken from the
// first bytes. Tags, broken UTF-8 and deep nesting must lay out or fall back to plain text.
#include <cstring>
#include <string_view>

#include "FuzzTarget.h"
#include "platform/engine/Content.h"
#include "platform/engine/ui/Font.h"
#include "platform/engine/ui/TextCache.h"

namespace {

int fuzzRichText(const uint8_t* data, size_t size) {
    static const engine::FontRef font = engine::Font::load("fonts/DejaVuSans.ttf");
    if (!font || size < 4) return 0;
    engine::TextStyle style;
    style.fontSize = float(1 + data[0] % 96);
    style.alignment = engine::TextAnchor(data[1] % 9);
    style.richText = data[2] & 1;
    style.wrap = data[2] & 2;
    style.shrinkToFit = data[2] & 4;
    style.lineSpacing = 0.5f + float(data[3] % 8) / 4;
    const float width = float(data[3]) * 4, height = float(data[2]) * 2;
    engine::TextCache cache;
    std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);
    cache.update(*font, text, style, width, height, 1.0f + float(data[0] % 3) / 2);
    (void)cache.size();
    return 0;
}

}  // namespace

SORTIE_FUZZ_TARGET("richtext", fuzzRichText)
