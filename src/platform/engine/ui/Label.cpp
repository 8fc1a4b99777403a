#include "platform/engine/ui/Label.h"

#include "platform/engine/Reflection.h"

namespace engine {

void Label::reflect(TypeBuilder<Label>& t) {
    t.field("text", &Label::text).field("color", &Label::color).field("fontSize", &Label::fontSize);
}

}  // namespace engine
