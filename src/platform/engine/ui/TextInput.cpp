/*
 * Edits a UTF-8 string by whole characters and draws it, or the placeholder, with a blinking
 * caret. append and backspace change the text and fire onValueChanged; endEdit and submit close
 * the edit. Focus belongs to UISystem, so ending an edit goes through it, and draw asks it whether
 * to show the caret.
 */
#include "platform/engine/ui/TextInput.h"

#include <cmath>

#include "platform/engine/Runtime.h"
#include "platform/engine/render/UIDrawList.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void TextInput::reflect(TypeBuilder<TextInput>& t) {
    t.base<Selectable>()
        .ENGINE_FIELD(TextInput, text)
        .ENGINE_FIELD(TextInput, placeholder)
        .ENGINE_FIELD(TextInput, characterLimit)
        .ENGINE_FIELD(TextInput, onValueChanged)
        .ENGINE_FIELD(TextInput, onEndEdit)
        .ENGINE_FIELD(TextInput, onSubmit)
        .ENGINE_FIELD(TextInput, fontSize)
        .ENGINE_FIELD(TextInput, textColor)
        .ENGINE_FIELD(TextInput, placeholderColor)
        .ENGINE_FIELD(TextInput, alignment)
        .ENGINE_FIELD(TextInput, textPadding)
        .userSetter("text", &TextInput::typeText)
        .method("TypeText", &TextInput::typeText)
        .method("Submit", &TextInput::submit);
}

namespace {
// Counts the bytes that are not continuation bytes (10xxxxxx), which gives one per character.
size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts at a character boundary so a limit never splits a UTF-8 sequence.
std::string limitUtf8(const std::string& s, int limit) {
    if (limit <= 0) return s;
    size_t i = 0;
    int count = 0;
    while (i < s.size() && count < limit) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte tells the sequence length; a stray byte counts as one character. With
        // limit 2, "aéb" stops after 1 + 2 = 3 bytes. The min below keeps a truncated last
        // sequence inside the string.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        i = std::min(s.size(), i + len);
        ++count;
    }
    return s.substr(0, i);
}
}  // namespace

// Replaces the whole text rather than adding to it. onEndEdit fires even when the text stays the
// same.
void TextInput::typeText(const std::string& typed) {
    std::string next = limitUtf8(typed, characterLimit);
    if (next != text) {
        text = next;
        onValueChanged.invoke(text);
    }
    onEndEdit.invoke(text);
}

void TextInput::append(std::string_view typed) {
    if (!canInteract() || typed.empty()) return;
    if (characterLimit > 0 && utf8Length(text) >= size_t(characterLimit)) return;
    // The limit applies to the joined text, so a long entry is taken up to the limit instead of
    // being refused whole.
    std::string next = limitUtf8(text + std::string(typed), characterLimit);
    if (next == text) return;
    text = std::move(next);
    onValueChanged.invoke(text);
}

void TextInput::backspace() {
    if (!canInteract() || text.empty()) return;
    // Steps back over continuation bytes to the lead byte, so erasing removes a whole character.
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    text.erase(i);
    onValueChanged.invoke(text);
}

void TextInput::endEdit() {
    UISystem& ui = runtime().system<UISystem>();
    if (ui.focused() == this) {
        ui.focus(nullptr);  // calls back here once focus has moved
        return;
    }
    onEndEdit.invoke(text);
}

void TextInput::submit() {
    if (!canInteract()) return;
    // Ends the edit first, so onEndEdit handlers run before the submit actions.
    endEdit();
    onSubmit.invoke();
}

bool TextInput::isFocused() const { return runtime().system<UISystem>().focused() == this; }

void TextInput::click(const PointerEvent&) {
    if (canInteract()) runtime().system<UISystem>().focus(this);
}

void TextInput::draw(UIDrawList& out, const Rect& self, UISystem& ui) {
    const Font* f = ui.defaultFont().get();
    if (!f) return;
    bool focused = ui.focused() == this;
    bool empty = text.empty();
    // The caret blinks twice a second while the field has focus.
    bool caret = focused && std::fmod(ui.unscaledTime(), 1.0f) < 0.5f;
    // A focused empty field shows no placeholder, just the caret. The caret is part of the string,
    // so the text is laid out again each time it appears or goes.
    shown_.assign(empty && !focused ? placeholder : text);
    if (caret) shown_ += '|';
    const ScreenRect& r = self.screenRect();
    float s = self.scale();
    // Padding is in canvas units and the rect in pixels: 16 on each side at scale 2 takes 64
    // pixels off the width.
    ScreenRect inner{r.x + textPadding.x * s, r.y + textPadding.y * s, r.w - (textPadding.x + textPadding.z) * s,
                     r.h - (textPadding.y + textPadding.w) * s};
    // Rich text is off so that typed tags show as written; wrapping is off and shrinking on to
    // keep the text on one line.
    TextStyle style{fontSize, alignment, false, false, true, 1};
    cache_.update(*f, shown_, style, inner.w, inner.h, s);
    cache_.draw(out, inner.x, inner.y, empty && !focused ? placeholderColor : textColor);
}

}  // namespace engine
