#pragma once
// The right half of the screen: dragging a thumb across it turns the view.
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Widget.h"

namespace kit {

class TouchLookArea : public engine::Widget {
    ENGINE_TYPE(TouchLookArea)
    static void reflect(engine::TypeBuilder<TouchLookArea>& t);

    bool dragging = false;
    engine::Vec2 totalDrag{0};  // canvas units since the scene started (tests read it)

    bool blocksPointer() const override { return true; }
    bool handlesPress() const override { return true; }
    bool handlesDrag() const override { return true; }
    bool dragsAtOnce() const override { return true; }
    bool standsForWorld() const override { return true; }
    void beginDrag(const engine::PointerEvent& e) override;
    void drag(const engine::PointerEvent& e) override;
    void endDrag(const engine::PointerEvent& e) override;
};

}  // namespace kit
