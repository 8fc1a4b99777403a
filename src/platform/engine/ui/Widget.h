#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Rect.h"

namespace engine {

class UIDrawList;
class UISystem;

struct PointerEvent {
    int pointer = 0;      // 0: mouse; touches from 1
    Vec2 position{0};     // screen pixels
    Vec2 pressPosition{0};
    Vec2 delta{0};        // since the last move
};

// A component that takes part in the UI pass of its canvas: layout, drawing and
// pointer handling. The UI system calls these in tree order; nothing here needs GL.
class Widget : public Component {
public:
    // Called once the own rect is known, before the children are placed.
    virtual void layout(Rect& /*self*/, UISystem& /*ui*/) {}
    // Called once the whole tree is placed (scroll views clamp their content here).
    // Layouts come when something reads them (drawing, a hit test, a rect's place); a
    // widget that moves on with time between them asks for one every frame (see
    // UISystem::layOutThisFrame).
    virtual void afterLayout(Rect& /*self*/, UISystem& /*ui*/) {}
    virtual void draw(UIDrawList& /*out*/, const Rect& /*self*/, UISystem& /*ui*/) {}

    // Whether a pointer over this rect stops here (and does not reach what is below).
    virtual bool blocksPointer() const { return false; }
    virtual bool handlesPress() const { return false; }
    virtual bool handlesDrag() const { return false; }
    virtual bool dragsAtOnce() const { return false; }  // sliders follow from the first touch
    virtual bool handlesScroll() const { return false; }
    // A touch stand-in for the world itself (a look drag area): to a mouse it is bare world,
    // so a click on it goes into play rather than to the UI.
    virtual bool standsForWorld() const { return false; }

    virtual void pointerDown(const PointerEvent&) {}
    virtual void pointerUp(const PointerEvent&) {}
    virtual void click(const PointerEvent&) {}
    virtual void cancelPress() {}
    virtual void beginDrag(const PointerEvent&) {}
    virtual void drag(const PointerEvent&) {}
    virtual void endDrag(const PointerEvent&) {}
    virtual void scroll(float /*notches*/) {}

    Rect* rect() const;
};

}  // namespace engine
