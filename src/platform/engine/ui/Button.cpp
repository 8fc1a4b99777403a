#include "platform/engine/ui/Button.h"

namespace engine {

void Button::reflect(TypeBuilder<Button>& t) {
    t.base<Selectable>().field("onClick", &Button::onClick).method("Press", &Button::press);
}

bool Button::press() {
    if (!canPress()) return false;
    onClick.invoke();
    return true;
}

}  // namespace engine
