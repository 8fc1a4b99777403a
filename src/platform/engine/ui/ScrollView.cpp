/*
 * Turns drags, wheel notches, scrollbar moves and asked-for positions into the content rect's
 * offset inside the viewport. Input handlers change the position or speed at once, while a
 * normalized position or a reveal is stored and waits for afterLayout, which needs the fresh
 * screen rects. There the order is: asked-for position or spring back, then reveal, then measuring
 * the result for normalized_ and the scrollbars. Positions and speeds are in canvas units and
 * screen rects in pixels, so the content's scale converts between them. Inertia runs in
 * onLateFrame from the speed that drag gathered.
 */
#include "platform/engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void ScrollView::reflect(TypeBuilder<ScrollView>& t) {
    t.ENGINE_FIELD(ScrollView, content)
        .ENGINE_FIELD(ScrollView, viewport)
        .ENGINE_FIELD(ScrollView, horizontal)
        .ENGINE_FIELD(ScrollView, vertical)
        .ENGINE_FIELD(ScrollView, inertia)
        .ENGINE_FIELD(ScrollView, decelerationRate)
        .ENGINE_FIELD(ScrollView, elastic)
        .ENGINE_FIELD(ScrollView, elasticity)
        .ENGINE_FIELD(ScrollView, scrollSensitivity)
        .ENGINE_FIELD(ScrollView, horizontalScrollbar)
        .ENGINE_FIELD(ScrollView, verticalScrollbar)
        .property("normalizedPosition", &ScrollView::normalizedPosition, &ScrollView::setNormalizedPosition)
        .method("SetVerticalNormalizedPosition", &ScrollView::setVerticalNormalizedPosition)
        .method("SetHorizontalNormalizedPosition", &ScrollView::setHorizontalNormalizedPosition)
        .method("StopMovement", &ScrollView::stopMovement);
}

// Can still be null when neither rect exists, so callers check it.
Rect* ScrollView::view() const {
    Rect* v = viewport.get();
    return v ? v : rect();
}

// Stored until the next afterLayout, since the sizes it depends on may still change. Both axes are
// set, and a second call before then replaces the first. Any glide stops, or it would carry the
// content off the asked place.
void ScrollView::setNormalizedPosition(Vec2 p) {
    pending_ = {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
    velocity_ = {0, 0};
}

void ScrollView::layout(Rect&, UISystem&) {
    if (Rect* v = view()) v->clipChildren = true;
}

// Positive means pulled past the start, negative past the end, and a locked axis gives 0. With a
// view of 0..100 and content 300 long, the content may start anywhere from -200 to 0: a start of
// 20 gives 20, a start of -230 gives -30.
Vec2 ScrollView::overshoot(const ScreenRect& vp, const ScreenRect& c) const {
    // Content smaller than the view sits at the start.
    auto axis = [](float vStart, float vLen, float cStart, float cLen) {
        float lo = vStart + std::min(0.0f, vLen - cLen), hi = vStart;
        return cStart > hi ? cStart - hi : cStart < lo ? cStart - lo : 0.0f;
    };
    return {horizontal ? axis(vp.x, vp.w, c.x, c.w) : 0.0f, vertical ? axis(vp.y, vp.h, c.y, c.h) : 0.0f};
}

void ScrollView::afterLayout(Rect&, UISystem& ui) {
    Rect* c = content.get();
    Rect* v = view();
    // Leaving here keeps pending_ and reveal_, so requests made while the content is hidden are
    // carried out once it is shown.
    if (!c || !v || !c->gameObject().activeInHierarchy()) return;
    ScreenRect vp = v->screenRect(), cr = c->screenRect();
    float s = c->scale();
    Vec2 move{0, 0};

    // A scrollbar moved by someone else (a drag, the game) leads; otherwise it follows.
    // On the first layout it leads too: the game may set it while building the list.
    Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
    // A pending axis of -1 means nothing was asked, so a position set from code wins over the bar.
    for (int a = 0; a < 2; ++a)
        if (bars[a] && pending_[a] < 0 && (lastBars_[a] < 0 || bars[a]->value() != lastBars_[a])) pending_[a] = bars[a]->value();

    if (pending_.x >= 0 || pending_.y >= 0) {
        // Position 0.5 with a view of 100 at 0 and content of 300 puts the content's start at
        // -100. Content shorter than the view has no span and goes to the start.
        if (pending_.x >= 0 && horizontal) move.x = (vp.x - pending_.x * std::max(0.0f, cr.w - vp.w)) - cr.x;
        if (pending_.y >= 0 && vertical) move.y = (vp.y - pending_.y * std::max(0.0f, cr.h - vp.h)) - cr.y;
        pending_ = {-1, -1};
    } else if (!dragging_) {
        Vec2 over = overshoot(vp, cr);
        if (over.x != 0 || over.y != 0) {
            // Spring back (or snap when not elastic) and lose the speed on that axis.
            float k = elastic ? std::clamp(ui.unscaledDelta() / std::max(0.01f, elasticity), 0.0f, 1.0f) : 1.0f;
            // Each step takes a share of what is left, which alone would never quite arrive, so
            // the last half pixel is closed at once. A 0.016 s frame with elasticity 0.1 gives k =
            // 0.16, moving a 50 pixel overshoot back by 8.
            if (std::abs(over.x) < 0.5f && std::abs(over.y) < 0.5f) k = 1;
            move = -over * k;
            if (over.x != 0) velocity_.x = 0;
            if (over.y != 0) velocity_.y = 0;
        }
    }
    // The position keeps the move for later layouts. The rects of this layout are already
    // computed, so they are shifted too, and cr is read again for the steps below.
    if (move.x != 0 || move.y != 0) {
        c->position += move / s;
        ui.shiftSubtree(*c, move);
        cr = c->screenRect();
    }
    // The request is dropped only once the child is active; until then it waits.
    if (Rect* shown = reveal_.get(); shown && shown->gameObject().activeInHierarchy()) {
        reveal_.reset();
        // Past the end the nearer edge wins: a row taller than the view shows its start.
        auto into = [](float vStart, float vLen, float rStart, float rLen) {
            if (rStart + rLen > vStart + vLen) return vStart + vLen - (rStart + rLen);
            return 0.0f;
        };
        auto back = [](float vStart, float rStart) { return rStart < vStart ? vStart - rStart : 0.0f; };
        const ScreenRect r = shown->screenRect();
        Vec2 fix{0, 0};
        // The second step works on the already shifted row. In a view of 0..100, a row from 30 to
        // 180 first moves by -80 to bring its end in, then by +50 because its start went past the
        // top: -30 in all, so it starts at 0.
        if (horizontal) fix.x = into(vp.x, vp.w, r.x, r.w), fix.x += back(vp.x, r.x + fix.x);
        if (vertical) fix.y = into(vp.y, vp.h, r.y, r.h), fix.y += back(vp.y, r.y + fix.y);
        if (fix.x != 0 || fix.y != 0) {
            c->position += fix / s;
            ui.shiftSubtree(*c, fix);
            cr = c->screenRect();
            velocity_ = {0, 0};
        }
    }
    // Content that fits has no span and reports 0, which also avoids dividing by zero.
    float spanX = cr.w - vp.w, spanY = cr.h - vp.h;
    normalized_ = {spanX > 0 ? std::clamp((vp.x - cr.x) / spanX, 0.0f, 1.0f) : 0.0f,
                   spanY > 0 ? std::clamp((vp.y - cr.y) / spanY, 0.0f, 1.0f) : 0.0f};
    float share[2] = {cr.w > 0 ? std::min(1.0f, vp.w / cr.w) : 1.0f, cr.h > 0 ? std::min(1.0f, vp.h / cr.h) : 1.0f};
    // The value is read back from the bar as stored, so the next layout's comparison sees a
    // difference only if something else moved the bar.
    for (int a = 0; a < 2; ++a)
        if (bars[a]) {
            bars[a]->size = share[a];
            bars[a]->setValueWithoutNotify(normalized_[a]);
            lastBars_[a] = bars[a]->value();
        }
}

// The clock starts here so that the first drag event measures its speed from the press, not from
// an earlier drag.
void ScrollView::beginDrag(const PointerEvent&) {
    dragging_ = true;
    velocity_ = {0, 0};
    lastDragTime_ = runtime().time().unscaledTime;
}

void ScrollView::drag(const PointerEvent& e) {
    Rect* c = content.get();
    Rect* v = view();
    if (!c || !v) return;
    float s = c->scale();
    Vec2 d = e.delta;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    // Measured before this move, and only movement further out is damped; pulling back towards the
    // list keeps full speed.
    Vec2 over = overshoot(v->screenRect(), c->screenRect());
    // Past an end the list follows the finger at half speed, or not at all when clamped.
    for (int a = 0; a < 2; ++a)
        if (over[a] != 0 && (over[a] > 0) == (d[a] > 0)) d[a] = elastic ? d[a] * 0.5f : 0;
    c->position += d / s;
    c->moveScreen(d);
    double now = runtime().time().unscaledTime;
    float dt = float(now - lastDragTime_);
    lastDragTime_ = now;
    // Averaged with the previous speed to smooth out uneven events: from rest, 10 units in 0.02 s
    // is 500 per second and stores 250. Events with the same time move the content but leave the
    // speed alone.
    if (dt > 0) velocity_ = glm::mix(velocity_, d / s / dt, 0.5f);
}

void ScrollView::endDrag(const PointerEvent&) {
    dragging_ = false;
    if (!inertia) velocity_ = {0, 0};
}

// The wheel may push past an end; the next afterLayout brings the content back. With both axes
// enabled it scrolls the vertical one.
void ScrollView::scroll(float notches) {
    Rect* c = content.get();
    if (!c) return;
    if (vertical) c->position.y += notches * scrollSensitivity;
    else if (horizontal) c->position.x += notches * scrollSensitivity;
    velocity_ = {0, 0};
}

void ScrollView::onLateFrame() {
    runtime().system<UISystem>().layOutThisFrame();
    if (dragging_ || !inertia) return;
    Rect* c = content.get();
    if (!c || (velocity_.x == 0 && velocity_.y == 0)) return;
    float dt = runtime().time().unscaledDeltaTime;
    c->position += velocity_ * dt;
    // Raising to the power of dt makes the slowdown independent of frame rate: at 0.135, two
    // half-second steps of about 0.367 each also leave 0.135.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    // Decay alone approaches zero without a clear end, so below one canvas unit per second the
    // glide stops.
    if (glm::length(velocity_) < 1) velocity_ = {0, 0};
}

}  // namespace engine
