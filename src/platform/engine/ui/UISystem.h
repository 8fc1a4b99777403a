#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/engine/render/ScreenLayer.h"
#include "platform/engine/render/UIDrawList.h"
#include "platform/engine/ui/Widget.h"

namespace engine {

class Canvas;
class Font;
class TextInput;

// Lays out every canvas, builds what they draw and routes pointers to the top-most
// widget. Works the same with or without a window: tests tap on the headless runtime.
class UISystem : public RuntimeSystem, public ScreenLayer {
public:
    UISystem();
    ~UISystem() override;

    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);

    // Screen size in pixels; the window keeps it current (headless: 1280 x 720).
    void setScreenSize(float width, float height);
    Vec2 screenSize() const { return screen_; }
    // Screen pixels per point (a browser's device pixel ratio, a desktop's scale): what a
    // rect's minPoints is measured in.
    void setPointScale(float pixelsPerPoint);
    float pointScale() const { return pointScale_; }

    // Places every rect; hit tests and drawing use the result.
    void layout();
    // Lays out now unless this frame's layout is made and nothing has changed it since:
    // what reads the layout calls this first, so nothing is placed that nobody looks at.
    void ensureLayout();
    // Asks for this frame's layout even if nothing reads it: a widget that moves on with
    // time (a list gliding and springing back) calls it from its frame.
    void layOutThisFrame() { settleFrame_ = frame_; }
    // Whether a layout or a drawing pass is running (rects read then are being placed).
    static bool inPass() { return passDepth_ > 0; }
    // Layout plus the frame's quads.
    const UIDrawList& build() override;
    // Objects under a rect belong to the interface: world cameras leave them alone.
    bool holds(const GameObject& object) const override;
    void added(Runtime& rt) override;
    const UIDrawList& drawList() const { return draw_; }
    size_t rectCount() const { return nodes_.size(); }
    size_t widgetCount() const { return widgets_.size(); }  // images, labels, buttons...

    // Pointer input in screen pixels. Ids: 0 the mouse, 1.. touches.
    void pointerDown(int id, Vec2 position);
    void pointerMove(int id, Vec2 position);
    void pointerUp(int id, Vec2 position);
    void wheel(Vec2 position, float notches);
    // Down and up at (x, y) in 0..1 of the screen, at once. Returns the widget that took
    // the tap, or what stopped it (a panel over a button), or nullptr.
    GameObject* tap(float x, float y);
    // The top-most object a pointer at `position` stops at; nullptr over the bare world.
    GameObject* hitTest(Vec2 position);
    // Whether a mouse press at `position` is the UI's: not over bare world or a stand-in for it.
    bool pointerOverUI(Vec2 position);

    // Text entry: the focused field gets typed text; the window raises the on-screen keyboard.
    void focus(TextInput* input);
    TextInput* focused() const;
    void textTyped(std::string_view utf8);
    void backspace();
    void submit();
    std::function<void(bool on, const ScreenRect& area)> onTextFocus;

    // Told around every button click (before the actions run, then after), so the game
    // can give a press without a sound of its own the standard click.
    std::function<void(bool done)> clickListener;

    // Parts of the screen drawn over the interface by something it does not lay out (ad
    // banners), in screen pixels; gathered from the source at the start of every layout.
    // SafeArea keeps rects clear of them.
    using CoverSource = std::function<void(Vec2 screen, std::vector<ScreenRect>& out)>;
    void setCoverSource(const void* owner, CoverSource source);
    void clearCoverSource(const void* owner);
    const std::vector<ScreenRect>& covers() const { return covers_; }

    std::shared_ptr<const Font> defaultFont();
    static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";
    float unscaledTime() const { return float(time_); }
    float unscaledDelta() const { return dt_; }
    // Moves an already placed rect and everything below it (scroll views).
    void shiftSubtree(Rect& rect, Vec2 delta);
    // While laying out: the rect of the node being laid out's parent.
    const ScreenRect& parentRect() const { return parentRect_; }

    void beforeFrame(Runtime& rt) override;
    void afterFrame(Runtime& rt) override;
    void sceneUnloading(Runtime& rt, Scene& scene) override;

private:
    struct Node {
        GameObject* object;
        Rect* rect;
        ScreenRect clip;
        uint32_t firstWidget, widgetCount;
        int parent;
        uint32_t end;  // one past the last node of this subtree
        bool blocks;
        float alpha;
    };
    struct Pointer {
        bool down = false;
        bool dragging = false;
        Vec2 position{0}, pressPosition{0};
        Ref<Widget> press, drag;
    };
    void visit(GameObject& o, int parent, const ScreenRect& parentRect, const ScreenRect& clip, float scale, float alpha);
    // Whether a component's class is a Rect or a Widget, worked out once per class: layout
    // runs every frame over every UI object, and a dynamic_cast there costs string compares.
    enum Kind : uint8_t { kOther = 0, kRect = 1, kWidget = 2, kUnknown = 0xff };
    uint8_t kindOf(const Component& c);
    int hitNode(Vec2 position);
    Pointer& pointer(int id);
    PointerEvent event(int id, const Pointer& p, Vec2 delta = {0, 0}) const;

    std::vector<Canvas*> canvases_;
    CoverSource coverSource_;
    const void* coverOwner_ = nullptr;
    std::vector<ScreenRect> covers_;
    std::vector<Node> nodes_;
    std::vector<Widget*> widgets_;
    std::vector<uint8_t> kinds_;  // by the component class's TypeInfo::serial
    UIDrawList draw_;
    Vec2 screen_{1280, 720};
    float pointScale_ = 1;
    ScreenRect parentRect_;
    std::array<Pointer, 11> pointers_;
    Ref<TextInput> focused_;
    std::shared_ptr<const Font> font_;
    bool fontFailed_ = false;
    bool fresh_ = false;
    uint64_t frame_ = 0, layoutFrame_ = 0;
    uint64_t settleFrame_ = ~uint64_t(0);
    static inline int passDepth_ = 0;
    struct Pass {
        Pass() { ++passDepth_; }
        ~Pass() { --passDepth_; }
    };
    double time_ = 0;
    float dt_ = 0;
};

}  // namespace engine
