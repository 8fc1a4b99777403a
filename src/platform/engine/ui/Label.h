#pragma once
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/ui/Font.h"
#include "platform/engine/ui/TextCache.h"
#include "platform/engine/ui/Widget.h"

namespace engine {

// Text on screen (rich-text tags allowed: <b>, <i>, <color=#rrggbb or name>, <size=N>).
class Label : public Widget {
    ENGINE_TYPE(Label)
    static void reflect(TypeBuilder<Label>& t);

    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 32;
    FontRef font;  // none: the shipped sans face
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    bool wrap = true;
    // Text too long for the box gets smaller (to half its size), then ends in an ellipsis.
    bool shrinkToFit = true;
    float lineSpacing = 1;
    bool raycastTarget = false;

    bool blocksPointer() const override { return raycastTarget; }
    void draw(UIDrawList& out, const Rect& self, UISystem& ui) override;
    // Size the text takes in pixels at the last draw.
    Vec2 textSize() const { return cache_.size(); }
    float drawnScale() const { return cache_.fit(); }
    bool cutShort() const { return cache_.cut(); }

private:
    TextCache cache_;
};

}  // namespace engine
