/*
 * Runs a click between two calls to the interface's click listener, false before and true after,
 * and shrinks the button while it is held.
 */
#include "platform/engine/ui/Button.h"

#include "platform/engine/Runtime.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void Button::reflect(TypeBuilder<Button>& t) {
    t.base<Selectable>().ENGINE_FIELD(Button, onClick).method("Press", &Button::press);
}

bool Button::press() {
    // A refused press returns here, before the listener hears of it.
    if (!canPress()) return false;
    UISystem* ui = runtime().findSystem<UISystem>();
    if (ui && ui->clickListener) ui->clickListener(false);
    onClick.invoke();
    if (ui && ui->clickListener) ui->clickListener(true);
    return true;
}

void Button::layout(Rect& self, UISystem& ui) {
    Selectable::layout(self, ui);
    if (pressed_ && canInteract()) self.scaleScreen(kPressedScale);
}

}  // namespace engine
