#include "platform/engine/ui/TextInput.h"

namespace engine {

void TextInput::reflect(TypeBuilder<TextInput>& t) {
    t.field("text", &TextInput::text)
        .field("placeholder", &TextInput::placeholder)
        .field("characterLimit", &TextInput::characterLimit)
        .field("interactable", &TextInput::interactable)
        .field("onValueChanged", &TextInput::onValueChanged)
        .field("onEndEdit", &TextInput::onEndEdit)
        .userSetter("text", &TextInput::typeText)
        .method("TypeText", &TextInput::typeText);
}

namespace {
// Cuts at a character boundary so a limit never splits a UTF-8 sequence.
std::string limitUtf8(const std::string& s, int limit) {
    if (limit <= 0) return s;
    size_t i = 0;
    int count = 0;
    while (i < s.size() && count < limit) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        i = std::min(s.size(), i + len);
        ++count;
    }
    return s.substr(0, i);
}
}  // namespace

void TextInput::typeText(const std::string& typed) {
    std::string next = limitUtf8(typed, characterLimit);
    if (next != text) {
        text = next;
        onValueChanged.invoke(text);
    }
    onEndEdit.invoke(text);
}

}  // namespace engine
