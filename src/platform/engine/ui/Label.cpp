/*
 * Draws a string through a text cache. Each draw picks the label's own font or the UI system's
 * default, hands the cache the text, style, box and canvas scale, then has it draw from the rect's
 * top left corner.
 */
#include "platform/engine/ui/Label.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void Label::reflect(TypeBuilder<Label>& t) {
    t.ENGINE_FIELD(Label, text)
        .ENGINE_FIELD(Label, color)
        .ENGINE_FIELD(Label, fontSize)
        .ENGINE_FIELD(Label, font)
        .ENGINE_FIELD(Label, alignment)
        .ENGINE_FIELD(Label, richText)
        .ENGINE_FIELD(Label, wrap)
        .ENGINE_FIELD(Label, shrinkToFit)
        .ENGINE_FIELD(Label, lineSpacing)
        .ENGINE_FIELD(Label, raycastTarget);
}

void Label::draw(UIDrawList& out, const Rect& self, UISystem& ui) {
    if (text.empty()) return;
    const Font* f = font ? font.get() : ui.defaultFont().get();
    if (!f) return;
    const ScreenRect& r = self.screenRect();
    TextStyle style{fontSize, alignment, richText, wrap, shrinkToFit, lineSpacing};
    // Laid out even while faded out: a label that fades in mid-fight takes nothing from the heap.
    cache_.update(*f, text, style, r.w, r.h, self.scale());
    // Tested after the update, so textSize(), drawnScale() and cutShort() follow an invisible
    // label too.
    if (color.a <= 0) return;
    cache_.draw(out, r.x, r.y, color);
}

}  // namespace engine
