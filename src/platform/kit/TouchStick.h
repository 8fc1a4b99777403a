#pragma once
// The floating move stick: it appears where the left thumb lands inside its zone and
// steers the player; pushing well past the rim while forward sprints.
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Widget.h"

namespace kit {

class TouchStick : public engine::Widget {
    ENGINE_TYPE(TouchStick)
    static void reflect(engine::TypeBuilder<TouchStick>& t);

    float radius = 90;          // canvas units from the centre to the rim
    float sprintPush = 1.35f;   // forward beyond this share of the radius sprints
    float deadZone = 0.08f;
    engine::Ref<engine::GameObject> base;   // rim image, moved to the touch point
    engine::Ref<engine::GameObject> knob;   // thumb image
    engine::Vec2 restPosition{0};           // canvas units; where the stick rests

    engine::Vec2 value{0};  // -1..1, y up
    bool held = false;
    bool sprinting = false;

    bool blocksPointer() const override { return true; }
    bool handlesPress() const override { return true; }
    bool handlesDrag() const override { return true; }
    bool dragsAtOnce() const override { return true; }
    void beginDrag(const engine::PointerEvent& e) override;
    void drag(const engine::PointerEvent& e) override;
    void endDrag(const engine::PointerEvent& e) override;
    void pointerUp(const engine::PointerEvent& e) override;
    void onDisabled() override;

private:
    void apply(engine::Vec2 screen);
    void release();
    engine::Vec2 centre_{0};  // screen pixels
    float scale_ = 1;
};

}  // namespace kit
