#pragma once
// A thumb button that holds one of the game's actions ("fire", "jump", "aim"...) while
// pressed, or toggles it on each tap. Fire buttons can also turn the view while held.
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Widget.h"

namespace kit {

class TouchButton : public engine::Widget {
    ENGINE_TYPE(TouchButton)
    static void reflect(engine::TypeBuilder<TouchButton>& t);

    std::string action;      // the engine action it holds
    bool toggle = false;     // each tap flips it (aim)
    bool lookWhileHeld = false;  // dragging off the button turns the view (fire)
    bool held = false;
    bool on = false;         // toggle state

    bool blocksPointer() const override { return true; }
    bool handlesPress() const override { return true; }
    bool handlesDrag() const override { return lookWhileHeld; }
    bool dragsAtOnce() const override { return lookWhileHeld; }
    void pointerDown(const engine::PointerEvent& e) override;
    void pointerUp(const engine::PointerEvent& e) override;
    void cancelPress() override;
    void drag(const engine::PointerEvent& e) override;
    void onDisabled() override;
    void setOn(bool value);

private:
    void hold(bool down);
};

}  // namespace kit
