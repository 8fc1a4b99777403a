/*
 * Turns anchors, pivot, position and size into a rect in screen pixels. compute() derives it from
 * the parent's rect and the canvas scale; scaleScreen() and growTo() then adjust the stored
 * result, so they must come after it, and another compute() discards their changes.
 */
#include "platform/engine/ui/Rect.h"

#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/UISystem.h"

#include <algorithm>

namespace engine {

void Rect::reflect(TypeBuilder<Rect>& t) {
    t.ENGINE_FIELD(Rect, anchorMin)
        .ENGINE_FIELD(Rect, anchorMax)
        .ENGINE_FIELD(Rect, pivot)
        .ENGINE_FIELD(Rect, position)
        .ENGINE_FIELD(Rect, size)
        .ENGINE_FIELD(Rect, clipChildren)
        .ENGINE_FIELD(Rect, alpha)
        .ENGINE_FIELD(Rect, minPoints);
}

void Rect::settleLayout() const {
    // The UI system's own passes read rects as they place them.
    if (UISystem::inPass()) return;
    if (UISystem* ui = runtime().findSystem<UISystem>()) ui->ensureLayout();
}

void Rect::compute(const ScreenRect& p, float s) {
    scale_ = s;
    float ax0 = p.x + anchorMin.x * p.w, ax1 = p.x + anchorMax.x * p.w;
    float ay0 = p.y + anchorMin.y * p.h, ay1 = p.y + anchorMax.y * p.h;
    // Size is added to the anchor span, so a negative one insets: across a parent 800 wide, size
    // -40 at scale 2 leaves 720.
    float w = std::max(0.0f, (ax1 - ax0) + size.x * s);
    float h = std::max(0.0f, (ay1 - ay0) + size.y * s);
    float px = ax0 + (ax1 - ax0) * pivot.x + position.x * s;
    float py = ay0 + (ay1 - ay0) * pivot.y + position.y * s;
    screen_ = {px - pivot.x * w, py - pivot.y * h, w, h};
}

void Rect::scaleScreen(float k) {
    float w = screen_.w * k, h = screen_.h * k;
    screen_ = {screen_.x + (screen_.w - w) / 2, screen_.y + (screen_.h - h) / 2, w, h};
}

void Rect::growTo(float pixels) {
    // A side already long enough stays as it is; 30 grown to 44 moves its near edge out by 7.
    float w = std::max(screen_.w, pixels), h = std::max(screen_.h, pixels);
    screen_ = {screen_.x + (screen_.w - w) / 2, screen_.y + (screen_.h - h) / 2, w, h};
}

// The same sum as in compute(), but without the scale and storing nothing.
Vec2 Rect::sizeIn(Vec2 parent) const {
    return {std::max(0.0f, (anchorMax.x - anchorMin.x) * parent.x + size.x),
            std::max(0.0f, (anchorMax.y - anchorMin.y) * parent.y + size.y)};
}

}  // namespace engine
