#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {

// A one-line text field.
class TextInput : public Component {
    ENGINE_TYPE(TextInput)
    static void reflect(TypeBuilder<TextInput>& t);

    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit
    bool interactable = true;
    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;

    // What typing the text and confirming does: limit applied, both events fired.
    void typeText(const std::string& typed);
};

}  // namespace engine
