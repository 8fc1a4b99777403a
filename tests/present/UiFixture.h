#pragma once
// Small builders for UI trees made in code.
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/UISystem.h"

namespace present_test {

using namespace engine;

inline GameObject& canvas(Runtime& rt, const char* name = "Canvas") {
    GameObject& o = rt.createObject(name);
    o.addComponent<Canvas>();
    return o;
}

// A rect at a point anchor: position of its centre from the parent's top left, in canvas units.
inline GameObject& box(Runtime& rt, GameObject& parent, const char* name, Vec2 centre, Vec2 size) {
    GameObject& o = rt.createObject(name, &parent);
    Rect* r = o.addComponent<Rect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->position = centre;
    r->size = size;
    return o;
}

inline Image& panel(GameObject& o, Color c) {
    Image* i = o.addComponent<Image>();
    i->color = c;
    return *i;
}

inline Vec2 screenPoint(Runtime& rt, Vec2 canvasUnits) {
    // Headless screens are 1280 x 720, the canvas reference size: one unit is one pixel.
    (void)rt;
    return canvasUnits;
}

}  // namespace present_test
