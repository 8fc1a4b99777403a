/*
 * Turns a thumb drag into the movement axes and the sprint action. beginDrag fixes the centre and
 * scale for the whole gesture, apply works out the value and the knob from them on each move, and
 * release sets everything back to rest. The axes keep their last value until they are written
 * again, so every way a gesture can end leads to release.
 */
#include "platform/kit/TouchStick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Rect.h"

namespace kit {

using engine::Vec2;

void TouchStick::reflect(engine::TypeBuilder<TouchStick>& t) {
    t.ENGINE_FIELD(TouchStick, radius)
        .ENGINE_FIELD(TouchStick, sprintPush)
        .ENGINE_FIELD(TouchStick, deadZone)
        .ENGINE_FIELD(TouchStick, base)
        .ENGINE_FIELD(TouchStick, knob)
        .ENGINE_FIELD(TouchStick, restPosition)
        .ENGINE_FIELD(TouchStick, value)
        .ENGINE_FIELD(TouchStick, held)
        .ENGINE_FIELD(TouchStick, sprinting);
}

static void place(engine::GameObject* o, Vec2 canvasPos) {
    if (!o) return;
    if (auto* r = o->getComponent<engine::Rect>()) r->position = canvasPos;
}

void TouchStick::beginDrag(const engine::PointerEvent& e) {
    engine::Rect* self = rect();
    scale_ = self ? std::max(self->scale(), 1e-3f) : 1.0f;
    // The stick floats: it centres under the thumb where it landed.
    centre_ = e.pressPosition;
    held = true;
    if (self) {
        // Screen position relative to this widget's own corner, in canvas units, as the base and
        // knob are placed.
        Vec2 local = (centre_ - Vec2(self->screenRect().x, self->screenRect().y)) / scale_;
        place(base.get(), local);
        place(knob.get(), local);
    }
    // The thumb may already have moved away from the press point, so that first offset counts at
    // once.
    apply(e.position);
}

void TouchStick::drag(const engine::PointerEvent& e) {
    if (held) apply(e.position);
}

void TouchStick::endDrag(const engine::PointerEvent&) { release(); }
void TouchStick::pointerUp(const engine::PointerEvent&) { release(); }
void TouchStick::onDisabled() { release(); }

void TouchStick::apply(Vec2 screen) {
    Vec2 d = (screen - centre_) / scale_;
    Vec2 v = d / std::max(radius, 1.0f);
    v.y = -v.y;  // screen y grows downwards
    float len = glm::length(v);
    // Tested before the length is cut to 1, so sprintPush may lie beyond the rim. The push must
    // also be within 45 degrees of straight up.
    sprinting = v.y > sprintPush && std::abs(v.x) < v.y;
    // With a radius of 100, a thumb 150 units up gives 1.5, cut to 1. Shorter pushes keep their
    // length, except that those inside the dead zone become 0.
    if (len > 1) v /= len;
    if (len < deadZone) v = Vec2(0);
    value = v;
    auto& in = runtime().system<engine::Input>();
    in.setAxis("moveX", v.x);
    in.setAxis("moveY", v.y);
    in.setAction("sprint", sprinting);
    if (engine::Rect* self = rect()) {
        Vec2 local = (centre_ - Vec2(self->screenRect().x, self->screenRect().y)) / scale_;
        // The knob uses the offset before the y flip and the dead zone, so it follows the thumb
        // even while the value is 0, but stops at the radius.
        Vec2 k = d;
        float kl = glm::length(k);
        if (kl > radius) k *= radius / kl;
        place(knob.get(), local + k);
    }
}

void TouchStick::release() {
    // Makes a second call harmless when both endDrag and pointerUp arrive, and keeps an idle stick
    // from zeroing axes that something else has set.
    if (!held && value == Vec2(0) && !sprinting) return;
    held = false;
    sprinting = false;
    value = Vec2(0);
    if (auto* in = runtime().findSystem<engine::Input>()) {
        in->setAxis("moveX", 0);
        in->setAxis("moveY", 0);
        in->setAction("sprint", false);
    }
    place(base.get(), restPosition);
    place(knob.get(), restPosition);
}

}  // namespace kit
