#include "platform/engine/ui/Label.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void Label::reflect(TypeBuilder<Label>& t) {
    t.field("text", &Label::text)
        .field("color", &Label::color)
        .field("fontSize", &Label::fontSize)
        .field("font", &Label::font)
        .field("alignment", &Label::alignment)
        .field("richText", &Label::richText)
        .field("wrap", &Label::wrap)
        .field("shrinkToFit", &Label::shrinkToFit)
        .field("lineSpacing", &Label::lineSpacing)
        .field("raycastTarget", &Label::raycastTarget);
}

void Label::draw(UIDrawList& out, const Rect& self, UISystem& ui) {
    if (text.empty()) return;
    const Font* f = font ? font.get() : ui.defaultFont().get();
    if (!f) return;
    const ScreenRect& r = self.screenRect();
    TextStyle style{fontSize, alignment, richText, wrap, shrinkToFit, lineSpacing};
    // Laid out even while faded out: a label that fades in mid-fight takes nothing from the heap.
    cache_.update(*f, text, style, r.w, r.h, self.scale());
    if (color.a <= 0) return;
    cache_.draw(out, r.x, r.y, color);
}

}  // namespace engine
