#pragma once
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// Text on screen (rich-text tags allowed).
class Label : public Component {
    ENGINE_TYPE(Label)
    static void reflect(TypeBuilder<Label>& t);

    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 32;
};

}  // namespace engine
