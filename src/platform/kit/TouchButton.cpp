/*
 * Turns presses on a widget into one named input action, held or toggled, and can pass drags on as
 * look input. Every change of state goes through hold, which works out the action from the press
 * and the toggle together.
 */
#include "platform/kit/TouchButton.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Rect.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"

namespace kit {

void TouchButton::reflect(engine::TypeBuilder<TouchButton>& t) {
    t.ENGINE_FIELD(TouchButton, action)
        .ENGINE_FIELD(TouchButton, toggle)
        .ENGINE_FIELD(TouchButton, lookWhileHeld)
        .ENGINE_FIELD(TouchButton, held)
        .ENGINE_FIELD(TouchButton, on)
        .method("setOn", &TouchButton::setOn);
}

void TouchButton::hold(bool down) {
    held = down;
    if (action.empty()) return;
    // With toggle set, the first tap leaves the action on after release. The second tap clears on,
    // yet the action lasts until the finger lifts, because down still holds it.
    if (auto* in = runtime().findSystem<engine::Input>()) in->setAction(action, down || (toggle && on));
}

void TouchButton::setOn(bool value) {
    on = value;
    // Passing the current held value keeps a finger that is already down from being dropped.
    hold(held);
}

void TouchButton::pointerDown(const engine::PointerEvent&) {
    if (toggle) on = !on;
    hold(true);
}

void TouchButton::pointerUp(const engine::PointerEvent&) { hold(false); }
void TouchButton::cancelPress() { hold(false); }

void TouchButton::drag(const engine::PointerEvent& e) {
    // The fire button doubles as a look pad: thumbs rarely stay still while shooting.
    if (!lookWhileHeld) return;
    engine::Rect* r = rect();
    // Converts screen pixels to canvas units, so 30 pixels at scale 1.5 turn the view by 20 units.
    // The lower bound avoids dividing by zero.
    float scale = r ? std::max(r->scale(), 1e-3f) : 1.0f;
    if (PlayerCharacter* pc = PlayerCharacter::Instance.get())
        if (auto* in = pc->getComponent<PlayerInput>()) in->addTouchLook(e.delta.x / scale, e.delta.y / scale);
}

void TouchButton::onDisabled() {
    // Must be cleared before hold, or a toggled action would stay on after the button is gone.
    on = false;
    if (held || !action.empty()) hold(false);
}

}  // namespace kit
