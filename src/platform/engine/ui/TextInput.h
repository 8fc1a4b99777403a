#pragma once
#include <string>

#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Font.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/TextCache.h"

namespace engine {

// A one-line text field. A tap focuses it (and raises the on-screen keyboard where
// there is one); Enter or a tap elsewhere ends the edit.
class TextInput : public Selectable {
    ENGINE_TYPE(TextInput)
    static void reflect(TypeBuilder<TextInput>& t);

    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    Event<> onSubmit;  // Enter (or the keyboard's Done) confirms what was typed
    float fontSize = 32;
    Color textColor{0.1f, 0.1f, 0.12f, 1};
    Color placeholderColor{0.45f, 0.45f, 0.5f, 1};
    TextAnchor alignment = TextAnchor::MiddleLeft;
    Vec4 textPadding{16, 4, 16, 4};  // left, top, right, bottom

    // What typing the text and confirming does: limit applied, both events fired.
    void typeText(const std::string& typed);
    // Keyboard entry while focused.
    void append(std::string_view typed);
    void backspace();
    void endEdit();
    // Enter: the edit ends and the field's submit actions run (a form's OK, without the tap).
    void submit();
    bool isFocused() const;

    void click(const PointerEvent&) override;
    void draw(UIDrawList& out, const Rect& self, UISystem& ui) override;
    bool blocksPointer() const override { return true; }

private:
    TextCache cache_;
    std::string shown_;
};

}  // namespace engine
