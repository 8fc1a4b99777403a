/*
 * Turns a thumb's drag into look input for the player, in canvas units so that the turn does not
 * depend on the screen's scale. The drag total grows even when there is no player to receive it.
 */
#include "platform/kit/TouchLookArea.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Rect.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerInput.h"

namespace kit {

void TouchLookArea::reflect(engine::TypeBuilder<TouchLookArea>& t) {
    t.ENGINE_FIELD(TouchLookArea, dragging).ENGINE_FIELD(TouchLookArea, totalDrag);
}

void TouchLookArea::beginDrag(const engine::PointerEvent&) { dragging = true; }
void TouchLookArea::endDrag(const engine::PointerEvent&) { dragging = false; }

void TouchLookArea::drag(const engine::PointerEvent& e) {
    engine::Rect* r = rect();
    // The lower bound keeps a rect scaled to zero from causing a division by zero.
    float scale = r ? std::max(r->scale(), 1e-3f) : 1.0f;
    engine::Vec2 d = e.delta / scale;
    totalDrag += d;
    if (PlayerCharacter* pc = PlayerCharacter::Instance.get())
        if (auto* in = pc->getComponent<PlayerInput>()) in->addTouchLook(d.x, d.y);
}

}  // namespace kit
