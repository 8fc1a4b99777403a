/*
 * Flattens the canvases' object trees into arrays, then serves drawing and pointer input from
 * them. The layout walks each tree depth first into nodes_, so a parent precedes its children, a
 * subtree is one unbroken run, and each node owns a slice of widgets_. Drawing reads the nodes
 * forwards and hit tests read them backwards, so what is drawn last is hit first. Pointer input
 * and changed settings clear fresh_, and readers call ensureLayout() before using the arrays,
 * whose raw pointers are not kept for a later frame.
 */
#include "platform/engine/ui/UISystem.h"

#include <algorithm>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Font.h"
#include "platform/engine/ui/ProfilerOverlay.h"
#include "platform/engine/ui/TextInput.h"

namespace engine {

namespace {
// Movement that turns a press into a drag, in pixels at scale 1; about a fingertip's wobble.
constexpr float kDragSlop = 12;
}  // namespace

UISystem::UISystem() {
    nodes_.reserve(256);
    widgets_.reserve(512);
}

void UISystem::added(Runtime& rt) { rt.system<RenderWorld>().setScreenLayer(this); }

bool UISystem::holds(const GameObject& object) const { return object.getComponentInParent<Rect>() != nullptr; }
UISystem::~UISystem() = default;

void UISystem::addCanvas(Canvas* c) {
    // A canvas added twice keeps one entry; a second would be laid out and drawn again.
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
    fresh_ = false;
}
void UISystem::removeCanvas(Canvas* c) {
    std::erase(canvases_, c);
    fresh_ = false;
}

void UISystem::setScreenSize(float w, float h) {
    screen_ = {std::max(1.0f, w), std::max(1.0f, h)};
    fresh_ = false;
}

void UISystem::setPointScale(float k) {
    // Written as a negated test so that NaN, which fails every ordered comparison, falls back to 1
    // along with zero and negatives.
    if (!(k > 0)) k = 1;
    if (k != pointScale_) fresh_ = false;
    pointScale_ = k;
}

void UISystem::setCoverSource(const void* owner, CoverSource source) {
    coverOwner_ = owner;
    coverSource_ = std::move(source);
    covers_.reserve(8);
    fresh_ = false;
}

void UISystem::clearCoverSource(const void* owner) {
    // Only the current owner can clear. If A sets a source and B then replaces it, a late clear
    // from A leaves B's in place.
    if (owner != coverOwner_) return;
    coverOwner_ = nullptr;
    coverSource_ = nullptr;
    covers_.clear();
    fresh_ = false;
}

void UISystem::beforeFrame(Runtime& rt) {
    dt_ = rt.time().unscaledDeltaTime;
    time_ = rt.time().unscaledTime;
    frame_ = rt.time().frameCount;
}

void UISystem::afterFrame(Runtime&) {
    // A widget moving on with time is laid out every frame, window or not: scroll views
    // settle and scrollbars follow headless too. The rest waits for a reader.
    if (settleFrame_ != frame_) {
        // Laid out early in the frame for a reader: what is drawn at its end, or read
        // after it, is laid out again with the whole frame's changes.
        if (layoutFrame_ == frame_) fresh_ = false;
        return;
    }
    ProfileScope scope(ProfileSection::UI);
    ensureLayout();
}

void UISystem::sceneUnloading(Runtime&, Scene&) {
    // Presses and drags under way are dropped without pointerUp, endDrag or click. A release that
    // comes later finds down false and does nothing.
    for (auto& p : pointers_) p = Pointer{};
    fresh_ = false;
}

void UISystem::layout() {
    Pass pass;
    nodes_.clear();
    widgets_.clear();
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer every frame.
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && canvases_[j]->sortOrder < canvases_[j - 1]->sortOrder; --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    ScreenRect screen{0, 0, screen_.x, screen_.y};
    covers_.clear();
    if (coverSource_) coverSource_(screen_, covers_);
    for (Canvas* c : canvases_) {
        if (!c->isActiveAndEnabled()) continue;
        float s = c->scaleFor(screen_.x, screen_.y);
        GameObject& root = c->gameObject();
        Rect* r = root.getComponent<Rect>();
        if (!r) continue;
        // A canvas inside another canvas's tree is laid out as part of that tree.
        bool nested = false;
        for (GameObject* p = root.parent(); p && !nested; p = p->parent()) nested = p->getComponent<Canvas>() != nullptr;
        if (nested) continue;
        // The canvas always covers the screen, whatever its own rect says.
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 1};
        r->size = {0, 0};
        r->position = {0, 0};
        visit(root, -1, screen, screen, s, std::clamp(r->alpha, 0.0f, 1.0f));
    }
    // Every node's end is set by now, so a widget can call shiftSubtree() from afterLayout().
    // Called from layout() it would move nothing, because end is still 0 there.
    for (auto& n : nodes_)
        for (uint32_t i = 0; i < n.widgetCount; ++i) widgets_[n.firstWidget + i]->afterLayout(*n.rect, *this);
    fresh_ = true;
    layoutFrame_ = frame_;
}

// Appends one object and then its subtree. The parent argument is an index into nodes_, or -1 for
// a canvas root.
void UISystem::visit(GameObject& o, int parent, const ScreenRect& parentRect, const ScreenRect& clip, float scale,
                     float alpha) {
    if (!o.activeInHierarchy()) return;
    Rect* r = nullptr;
    uint32_t first = uint32_t(widgets_.size());
    bool blocks = false;
    for (auto& c : o.components()) {
        if (c->isBeingDestroyed() || !c->isActiveAndEnabled()) continue;
        const uint8_t kind = kindOf(*c);
        if (!r && (kind & kRect)) {
            r = static_cast<Rect*>(c.get());
            continue;
        }
        if (kind & kWidget) {
            auto* w = static_cast<Widget*>(c.get());
            widgets_.push_back(w);
            // Taking presses or drags makes a node stop the pointer even if blocksPointer() says
            // no. Handling scroll alone does not, so such a widget gets the wheel only where it or
            // something below it in the tree blocks.
            blocks = blocks || w->blocksPointer() || w->handlesPress() || w->handlesDrag();
        }
    }
    if (!r) {
        // Takes back the widgets just pushed, since no node will own them. The return also skips
        // the children, so an object whose Rect is disabled hides its whole subtree.
        widgets_.resize(first);
        return;  // not UI: a 3D model under a model view, drawn by that view
    }
    r->compute(parentRect, scale);
    if (r->minPoints > 0) r->growTo(r->minPoints * pointScale_);
    int index = int(nodes_.size());
    // Opacity multiplies down the tree: 0.5 inside 0.5 draws at 0.25. A root's own alpha already
    // came in from layout(), and applying it here too would square it.
    if (parent >= 0) alpha *= std::clamp(r->alpha, 0.0f, 1.0f);
    nodes_.push_back({&o, r, clip, first, uint32_t(widgets_.size()) - first, parent, 0, blocks, alpha});
    // Holds only for the layout() calls right below; visiting the children overwrites it.
    parentRect_ = parentRect;
    for (uint32_t i = first; i < first + nodes_[index].widgetCount; ++i) widgets_[i]->layout(*r, *this);
    // Clipping binds the children only, as the node itself was stored with the clip it was given.
    // It is worked out after the widgets' layout() because they may have changed the rect.
    ScreenRect childClip = r->clipChildren ? clip.intersect(r->screenRect()) : clip;
    ScreenRect own = r->screenRect();
    // A widget may have scaled its rect (a panel shrunk to fit beside a banner): the children follow.
    for (auto& child : o.children()) visit(*child, index, own, childClip, r->scale(), alpha);
    // Indexed afresh because the children's pushes may have reallocated nodes_. A leaf at index 5
    // gets end 6; with two leaf children it gets 8.
    nodes_[index].end = uint32_t(nodes_.size());
}

uint8_t UISystem::kindOf(const Component& c) {
    const TypeInfo* t = c.typeIfKnown();
    if (t && t->serial < kinds_.size() && kinds_[t->serial] != kUnknown) return kinds_[t->serial];
    uint8_t kind = kOther;
    if (dynamic_cast<const Rect*>(&c)) kind |= kRect;
    if (dynamic_cast<const Widget*>(&c)) kind |= kWidget;
    if (t) {
        // The slots skipped over must read kUnknown. With zeros there, a class whose serial falls
        // in the gap would pass for kOther and drop out of the layout.
        if (t->serial >= kinds_.size()) kinds_.resize(t->serial + 1, kUnknown);
        kinds_[t->serial] = kind;
    }
    return kind;
}

const UIDrawList& UISystem::build() {
    ProfileScope scope(ProfileSection::UI);
    ensureLayout();
    Pass pass;
    draw_.clear();
    if (const Font* f = defaultFont().get()) draw_.setSolid(f->atlas.get(), f->solidUv);
    for (auto& n : nodes_) {
        draw_.setClip(n.clip);
        draw_.setAlpha(n.alpha);
        for (uint32_t i = 0; i < n.widgetCount; ++i) widgets_[n.firstWidget + i]->draw(draw_, *n.rect, *this);
    }
    // The last node's opacity is still set here and would fade the profiler overlay.
    draw_.setAlpha(1);
    const FrameProfiler* profiler = FrameProfiler::current();
    if (profiler && profiler->overlayVisible())
        if (const Font* f = defaultFont().get()) ProfilerOverlay::draw(*profiler, draw_, *f, screen_.x, screen_.y);
    return draw_;
}

void UISystem::shiftSubtree(Rect& rect, Vec2 delta) {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].rect == &rect) {
            // The subtree is the run from i up to end, so no recursion is needed. A rect that is
            // not in the current layout is left alone.
            for (size_t k = i; k < nodes_[i].end; ++k) nodes_[k].rect->moveScreen(delta);
            return;
        }
}

void UISystem::ensureLayout() {
    // A layout from an earlier frame may point at objects destroyed since.
    if (!fresh_ || layoutFrame_ != frame_) layout();
}

int UISystem::hitNode(Vec2 p) {
    ensureLayout();
    Pass pass;
    for (int i = int(nodes_.size()) - 1; i >= 0; --i) {
        const Node& n = nodes_[i];
        // The clip test keeps a row scrolled out of its list from catching presses where it cannot
        // be seen.
        if (n.blocks && n.rect->screenRect().contains(p) && n.clip.contains(p)) return i;
    }
    return -1;
}

GameObject* UISystem::hitTest(Vec2 p) {
    int i = hitNode(p);
    return i >= 0 ? nodes_[i].object : nullptr;
}

bool UISystem::pointerOverUI(Vec2 p) {
    int i = hitNode(p);
    if (i < 0) return false;
    const Node& n = nodes_[i];
    for (uint32_t w = 0; w < n.widgetCount; ++w)
        if (widgets_[n.firstWidget + w]->standsForWorld()) return false;
    return true;
}

// Ids outside the array share its end slots: with 11 slots, touch 14 uses slot 10.
UISystem::Pointer& UISystem::pointer(int id) { return pointers_[std::clamp(id, 0, int(pointers_.size()) - 1)]; }

PointerEvent UISystem::event(int id, const Pointer& p, Vec2 delta) const {
    return {id, p.position, p.pressPosition, delta};
}

void UISystem::pointerDown(int id, Vec2 position) {
    Pointer& p = pointer(id);
    // A second down without an up first finishes the old press where it last was, which can still
    // click.
    if (p.down) pointerUp(id, p.position);
    p = Pointer{};
    p.down = true;
    p.position = p.pressPosition = position;
    int hit = hitNode(position);
    // The press goes to the first widget up the tree that takes presses, the drag to the
    // first that takes drags: a button in a list is pressed, the list is dragged.
    for (int j = hit; j >= 0; j = nodes_[j].parent) {
        const Node& n = nodes_[j];
        for (uint32_t i = 0; i < n.widgetCount; ++i) {
            Widget* w = widgets_[n.firstWidget + i];
            if (!p.press && w->handlesPress()) p.press = w;
            if (!p.drag && w->handlesDrag()) p.drag = w;
        }
        if (p.press && p.drag) break;
    }
    TextInput* typing = focused();
    // A press on anything but the focused field ends the typing, and so does a press on nothing.
    if (typing && p.press.get() != typing) focus(nullptr);
    PointerEvent e = event(id, p);
    if (Widget* w = p.press.get()) w->pointerDown(e);
    if (Widget* d = p.drag.get(); d && d->dragsAtOnce()) {
        p.dragging = true;
        d->beginDrag(e);
    }
    fresh_ = false;
}

void UISystem::pointerMove(int id, Vec2 position) {
    Pointer& p = pointer(id);
    if (!p.down) return;
    Vec2 delta = position - p.position;
    p.position = position;
    Widget* d = p.drag.get();
    if (!d) return;
    if (!p.dragging) {
        // The slop grows with the screen height: 12 pixels at 720, 24 at 1440, and never under 6,
        // reached at 360.
        float slop = kDragSlop * std::max(0.5f, screen_.y / 720.0f);
        if (glm::length(position - p.pressPosition) < slop) return;
        p.dragging = true;
        // The drag takes the press away from another widget, so a list dragged by its button does
        // not click it. A widget that takes both keeps its press and may still be clicked.
        if (Widget* w = p.press.get(); w && w != d) {
            w->cancelPress();
            p.press.reset();
        }
        // The first event carries the whole way from the press, so the slop is not lost: on a 720
        // high screen, two moves of 8 pixels begin a drag with 16.
        d->beginDrag(event(id, p, position - p.pressPosition));
        fresh_ = false;
        return;
    }
    d->drag(event(id, p, delta));
    fresh_ = false;
}

void UISystem::pointerUp(int id, Vec2 position) {
    Pointer& p = pointer(id);
    if (!p.down) return;
    // Runs while down is still true, or the last stretch of the movement would be ignored. It may
    // itself start the drag and cancel the press.
    pointerMove(id, position);
    p.down = false;
    PointerEvent e = event(id, p);
    if (Widget* d = p.drag.get(); d && p.dragging) d->endDrag(e);
    if (Widget* w = p.press.get()) {
        w->pointerUp(e);
        // A click needs the release over the same widget it went down on, at its full
        // size (a pressed button is drawn a little smaller).
        fresh_ = false;
        int hit = hitNode(position);
        bool same = false;
        // Climbing from the hit node lets a release over a blocking child of the button count as
        // over the button.
        for (int j = hit; j >= 0 && !same; j = nodes_[j].parent) {
            const Node& n = nodes_[j];
            for (uint32_t i = 0; i < n.widgetCount; ++i)
                if (widgets_[n.firstWidget + i] == w) same = true;
        }
        if (same) w->click(e);
    }
    p.press.reset();
    p.drag.reset();
    p.dragging = false;
    fresh_ = false;
}

void UISystem::wheel(Vec2 position, float notches) {
    // The nearest widget up the tree that scrolls takes the wheel, and those further up get
    // nothing.
    for (int j = hitNode(position); j >= 0; j = nodes_[j].parent) {
        const Node& n = nodes_[j];
        for (uint32_t i = 0; i < n.widgetCount; ++i) {
            Widget* w = widgets_[n.firstWidget + i];
            if (w->handlesScroll()) {
                w->scroll(notches);
                fresh_ = false;
                return;
            }
        }
    }
}

GameObject* UISystem::tap(float x, float y) {
    fresh_ = false;  // the game may have changed anything since the last frame
    Vec2 p(x * screen_.x, y * screen_.y);
    int hit = hitNode(p);
    GameObject* answer = hit >= 0 ? nodes_[hit].object : nullptr;
    pointerDown(0, p);
    Pointer& ptr = pointer(0);
    // Read between the down and the up, because pointerUp() clears both references.
    if (Widget* w = ptr.press.get()) answer = &w->gameObject();
    else if (Widget* d = ptr.drag.get()) answer = &d->gameObject();
    Ref<GameObject> keep(answer);
    pointerUp(0, p);
    return keep.get();
}

void UISystem::focus(TextInput* input) {
    TextInput* old = focused_.get();
    if (old == input) return;
    // Stored before endEdit(), so code that call reaches sees the new focus, and a nested focus()
    // on the same field returns at once.
    focused_ = input;
    if (old) old->endEdit();
    if (onTextFocus) onTextFocus(input != nullptr, input && input->rect() ? input->rect()->screenRect() : ScreenRect{});
}

TextInput* UISystem::focused() const {
    TextInput* t = focused_.get();
    // A disabled field stays in focused_ but reads as none, so typing is dropped until it is
    // active again.
    return t && t->isActiveAndEnabled() ? t : nullptr;
}

void UISystem::textTyped(std::string_view utf8) {
    if (TextInput* t = focused()) t->append(utf8);
}
void UISystem::backspace() {
    if (TextInput* t = focused()) t->backspace();
}
void UISystem::submit() {
    if (TextInput* t = focused()) t->submit();
}

std::shared_ptr<const Font> UISystem::defaultFont() {
    if (!font_ && !fontFailed_) {
        std::string error;
        font_ = Font::load(kDefaultFont, &error);
        if (!font_) {
            // Remembers the failure, so the load is tried and logged once rather than on every
            // frame that draws.
            fontFailed_ = true;
            Log::error("UI: no default font, labels stay blank: " + error);
        }
    }
    return font_;
}

}  // namespace engine
