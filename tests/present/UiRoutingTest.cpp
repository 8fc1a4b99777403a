// UI routing and widget behaviour on the headless runtime (screen 1280 x 720, canvas
// scale 1: canvas units are pixels).
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/ui/GridLayout.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextInput.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/VerticalLayout.h"

using namespace engine;
using namespace present_test;

namespace {

// Notes which of its operations ran, in order, for authored actions to call.
class Recorder : public Component {
    ENGINE_TYPE(Recorder)
    static void reflect(TypeBuilder<Recorder>& t) {
        // Authored actions find methods by these strings, so they must match the names passed to
        // action().
        t.method("Hit", &Recorder::hit).method("Mark", &Recorder::mark).method("Took", &Recorder::took);
    }
    void hit() { log.push_back("hit"); }
    void mark(int i) { log.push_back("mark" + std::to_string(i)); }
    // The cast truncates: 0.75 is logged as took75, and a value slightly below it could come out
    // as took74.
    void took(float v) { log.push_back("took" + std::to_string(int(v * 100))); }
    std::vector<std::string> log;
};

// Builds the kind of action a scene file would hold: component and method are names, resolved on
// the target. With dynamic set, the method receives the event's own value in place of arg, as the
// slider test relies on.
AuthoredAction action(GameObject& target, const char* method, Value arg = {}, bool dynamic = false) {
    AuthoredAction a;
    a.target = &target;
    a.component = "Recorder";
    a.method = method;
    a.argument = std::move(arg);
    a.dynamic = dynamic;
    return a;
}

class Ui : public ::testing::Test {
protected:
    Ui() {
        // Registered before use, because the actions refer to the component by name.
        registerTypes<Recorder>();
        root = &canvas(rt);
        rec = rt.createObject("Recorder").addComponent<Recorder>();
    }
    UISystem& ui() { return rt.system<UISystem>(); }
    // The position is the button's centre measured from its parent's top left, so it is local when
    // the parent is not the canvas. The image is what the button tints to show its state.
    Button& button(GameObject& parent, const char* name, Vec2 c, Vec2 s) {
        GameObject& o = box(rt, parent, name, c, s);
        panel(o, {1, 1, 1, 1});
        return *o.addComponent<Button>();
    }
    // tap() takes fractions of the screen while the pointer calls take pixels. The division holds
    // for the headless 1280 x 720 size.
    GameObject* tapAt(Vec2 px) { return ui().tap(px.x / 1280, px.y / 720); }
    // Steps a frame after each move, so that the widgets see the drag spread over time and can
    // work out a speed. The last move already lands on the end point, so the release adds no
    // distance.
    void drag(Vec2 from, Vec2 to, int steps = 8) {
        ui().pointerDown(0, from);
        for (int i = 1; i <= steps; ++i) {
            ui().pointerMove(0, glm::mix(from, to, float(i) / steps));
            rt.stepFrames(1);
        }
        ui().pointerUp(0, to);
    }

    // Declared first so that it exists before the constructor fills the pointers below, which
    // refer to objects it owns.
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    GameObject* root = nullptr;
    Recorder* rec = nullptr;
};

TEST_F(Ui, TapReachesOnlyTheTopMostWidget) {
    // Under spans x 200 to 400 and Over 250 to 450, so 320 lies in both and 220 in Under alone.
    Button& under = button(*root, "Under", {300, 300}, {200, 100});
    Button& over = button(*root, "Over", {350, 300}, {200, 100});  // later sibling: drawn on top
    int underClicks = 0, overClicks = 0;
    under.onClick.addListener([&] { ++underClicks; });
    over.onClick.addListener([&] { ++overClicks; });
    rt.stepFrames(1);

    GameObject* hit = tapAt({320, 300});  // inside both
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(ObjectPath::of(*hit), "Canvas/Over");
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0);
    EXPECT_EQ(tapAt({220, 300}), &under.gameObject());  // only under there
    EXPECT_EQ(underClicks, 1);
    EXPECT_EQ(tapAt({900, 600}), nullptr);  // bare screen
}

TEST_F(Ui, APanelOverAButtonStopsTheTapAndALabelPassesItToItsButton) {
    Button& b = button(*root, "Play", {300, 300}, {200, 100});
    // Local to the button, 100, 50 is its centre, so the tap at 300, 300 lands on the text.
    GameObject& label = box(rt, b.gameObject(), "Text", {100, 50}, {180, 60});
    label.addComponent<Label>()->text = "Play";
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    EXPECT_EQ(tapAt({300, 300}), &b.gameObject());  // through the label
    EXPECT_EQ(clicks, 1);

    // Covers the whole screen with an image and no button. It is half transparent, yet it takes
    // the tap and is reported as the hit.
    GameObject& cover = box(rt, *root, "Popup", {640, 360}, {1280, 720});
    panel(cover, {0, 0, 0, 0.5f});
    EXPECT_EQ(tapAt({300, 300}), &cover);
    EXPECT_EQ(clicks, 1);
    cover.setActive(false);
    EXPECT_EQ(tapAt({300, 300}), &b.gameObject());
    EXPECT_EQ(clicks, 2);
}

TEST_F(Ui, HigherCanvasSortOrderIsOnTop) {
    GameObject& front = canvas(rt, "Front");
    front.getComponent<Canvas>()->sortOrder = 5;
    // Both buttons cover the same rectangle on different canvases, so their own positions cannot
    // settle which one is hit.
    Button& back = button(*root, "Back", {300, 300}, {200, 100});
    Button& top = button(front, "Top", {300, 300}, {200, 100});
    (void)back;
    EXPECT_EQ(tapAt({300, 300}), &top.gameObject());
}

TEST_F(Ui, ACanvasInsideACanvasIsPartOfItsTree) {
    GameObject& panelObject = box(rt, *root, "Panel", {300, 300}, {200, 100});
    panelObject.addComponent<Canvas>();
    Button& b = button(panelObject, "Inner", {100, 50}, {50, 50});
    ui().layout();
    // The panel's left edge is 300 - 100 = 200; the button's centre is 100 further in and its left
    // edge 25 back, giving 275.
    EXPECT_FLOAT_EQ(b.rect()->screenRect().x, 200 + 100 - 25);
    EXPECT_EQ(ui().rectCount(), 3u);  // canvas, panel, button: each once
}

TEST_F(Ui, AuthoredActionsRunBeforeRunTimeOnesAndRemoveAllClearsBoth) {
    Button& b = button(*root, "Buy", {300, 300}, {200, 100});
    b.onClick.actions.push_back(action(rec->gameObject(), "Mark", 1));
    b.onClick.actions.push_back(action(rec->gameObject(), "Hit"));
    b.onClick.addListener([&] { rec->log.push_back("runtime"); });
    tapAt({300, 300});
    EXPECT_EQ(rec->log, (std::vector<std::string>{"mark1", "hit", "runtime"}));

    b.onClick.removeAllListeners();
    tapAt({300, 300});
    // Still the three entries from the first tap: neither the authored actions nor the listener
    // ran again.
    EXPECT_EQ(rec->log.size(), 3u);
    b.onClick.addListener([&] { rec->log.push_back("new"); });
    tapAt({300, 300});
    EXPECT_EQ(rec->log.back(), "new");
}

TEST_F(Ui, ButtonsShowPressedAndDisabledAndIgnoreTapsWhenDisabled) {
    Button& b = button(*root, "Start", {300, 300}, {200, 100});
    Image& img = *b.getComponent<Image>();
    int clicks = 0;
    b.onClick.addListener([&] { ++clicks; });
    ui().pointerDown(0, {300, 300});
    // The tint is brought up to date by layout, so each colour check needs one first.
    ui().layout();
    EXPECT_EQ(img.tint, b.pressedColor);
    // Sliding off and letting go is no click.
    ui().pointerUp(0, {900, 600});
    ui().layout();
    EXPECT_EQ(img.tint, b.normalColor);
    EXPECT_EQ(clicks, 0);

    b.interactable = false;
    EXPECT_EQ(tapAt({300, 300}), &b.gameObject());  // it is still what was hit
    ui().layout();
    EXPECT_EQ(img.tint, b.disabledColor);
    EXPECT_EQ(clicks, 0);
}

TEST_F(Ui, SliderDragFiresValueChangedAlongTheTrack) {
    GameObject& s = box(rt, *root, "Volume", {640, 360}, {400, 40});
    Slider& slider = *s.addComponent<Slider>();
    GameObject& fill = box(rt, s, "Fill", {0, 0}, {0, 0});
    slider.fillRect = fill.getComponent<Rect>();
    // Dynamic, so Took receives the slider's new value and not the empty argument.
    slider.onValueChanged.actions.push_back(action(rec->gameObject(), "Took", {}, true));
    std::vector<float> seen;
    slider.onValueChanged.addListener([&](float v) { seen.push_back(v); });

    // Four moves of 75 pixels give 0.1875, 0.375, 0.5625 and 0.75 of the 400-pixel track, so the
    // values seen must rise.
    drag({440, 360}, {740, 360}, 4);  // the track spans x 440..840
    EXPECT_GE(seen.size(), 3u);
    EXPECT_NEAR(slider.value(), 0.75f, 1e-4);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(rec->log.back(), "took75");
    ui().layout();
    // The fill covers 0.75 of the 400-wide track.
    EXPECT_NEAR(fill.getComponent<Rect>()->screenRect().w, 300, 0.5);

    slider.wholeNumbers = true;
    slider.maxValue = 10;
    // 160 of 400 pixels is 0.4 of the track, which is 4 on a scale up to 10.
    drag({440, 360}, {600, 360}, 2);
    EXPECT_EQ(slider.value(), 4);
}

TEST_F(Ui, ToggleTapFlipsItAndHidesTheCheckMarkWhenOff) {
    GameObject& t = box(rt, *root, "AutoFire", {300, 300}, {80, 80});
    panel(t, {1, 1, 1, 1});
    Toggle& toggle = *t.addComponent<Toggle>();
    // Sits at the toggle's centre, exactly where both taps land, so the check mark must let them
    // through to the toggle.
    GameObject& mark = box(rt, t, "Check", {40, 40}, {60, 60});
    toggle.graphic = &panel(mark, {0, 1, 0, 1});
    std::vector<bool> seen;
    toggle.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
    tapAt({300, 300});
    tapAt({300, 300});
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    ui().layout();
    // The mark is hidden through its tint's alpha, which layout applies.
    EXPECT_EQ(mark.getComponent<Image>()->tint.a, 0);
}

// Adds a scrolling list to the fixture, with its content, rows and scrollbar wired together, and
// records the index of each row clicked.
class Lists : public Ui {
protected:
    // A 300-high viewport holding a vertical list of `rows` 100-high buttons.
    void build(int rows, GameObject* parent = nullptr, bool settle = true) {
        GameObject& view = box(rt, parent ? *parent : *root, "List", {640, 360}, {400, 300});
        panel(view, {0.2f, 0.2f, 0.2f, 1});
        scroll = view.addComponent<ScrollView>();
        GameObject& content = box(rt, view, "Content", {0, 0}, {0, 0});
        Rect& cr = *content.getComponent<Rect>();
        // Anchored along the whole top edge with zero width of its own, so it is as wide as the
        // viewport. The pivot at the top left makes it grow downwards as rows are added.
        cr.anchorMin = {0, 0};
        cr.anchorMax = {1, 0};
        cr.pivot = {0, 0};
        auto* layout = content.addComponent<VerticalLayout>();
        layout->spacing = 10;
        layout->padding = {5, 5, 5, 5};
        layout->controlChildWidth = true;
        // The content's height comes from its rows. Ten rows make 5 + 1000 + 90 + 5 = 1100 units
        // in a 300-high viewport, which leaves 800 to scroll.
        layout->fitContent = true;
        scroll->content = &cr;
        for (int i = 0; i < rows; ++i) {
            // The width of 100 is replaced by the layout: 400 less 5 of padding on each side is
            // 390.
            Button& b = button(content, "Row", {0, 0}, {100, 100});
            b.onClick.addListener([this, i] { clicked.push_back(i); });
        }
        // Lies along the right edge of the view, from 380 to 400, over its full height.
        GameObject& bar = box(rt, view, "Bar", {390, 150}, {20, 300});
        scrollbar = bar.addComponent<Scrollbar>();
        GameObject& handle = box(rt, bar, "Handle", {0, 0}, {0, 0});
        scrollbar->handleRect = handle.getComponent<Rect>();
        scroll->verticalScrollbar = scrollbar;
        content_ = &cr;
        // Without settling, the list has not been through a frame when build() returns.
        if (settle) rt.stepFrames(1);
    }
    // Lays out first, because screen rectangles are results of layout and would otherwise show the
    // place before the last scroll.
    float contentTop() {
        ui().layout();
        return content_->screenRect().y;
    }
    ScrollView* scroll = nullptr;
    Scrollbar* scrollbar = nullptr;
    Rect* content_ = nullptr;
    std::vector<int> clicked;
};

TEST_F(Lists, RowsBuiltAtRunTimeAreLaidOutAndTheContentFitsThem) {
    build(5);
    ui().layout();
    EXPECT_FLOAT_EQ(content_->screenRect().h, 5 + 5 * 100 + 4 * 10 + 5);
    auto& rows = content_->gameObject().children();
    ASSERT_EQ(rows.size(), 5u);
    const ScreenRect& third = rows[2]->getComponent<Rect>()->screenRect();
    // Each row takes 110 units: 100 of height and 10 of spacing.
    EXPECT_FLOAT_EQ(third.y, 210 + 5 + 2 * 110);  // viewport top is 210
    EXPECT_FLOAT_EQ(third.w, 400 - 10);
    // An inactive row leaves no gap.
    rows[1]->setActive(false);
    ui().layout();
    EXPECT_FLOAT_EQ(rows[2]->getComponent<Rect>()->screenRect().y, 210 + 5 + 110);
    // Rows below the viewport are cut off: a tap there does not reach them.
    rows[1]->setActive(true);
    EXPECT_NE(tapAt({640, 500}), &*rows[3]);
}

TEST_F(Lists, DragScrollsKeepsInertiaAndDoesNotClickTheRowUnderTheFinger) {
    build(10);
    float start = contentTop();
    // The finger moves up 150 pixels, 25 per frame. The check below asks for more than 100, which
    // leaves room for a start distance before scrolling begins.
    drag({640, 450}, {640, 300}, 6);
    EXPECT_TRUE(clicked.empty());
    float released = contentTop();
    EXPECT_LT(released, start - 100);
    EXPECT_GT(scroll->velocity().y, 0 - 1e9f);  // moving upwards: negative y speed
    EXPECT_LT(scroll->velocity().y, 0);
    rt.stepFrames(10);
    float coasted = contentTop();
    EXPECT_LT(coasted, released);  // inertia carried it on
    // Ten seconds is enough for the coasting to die out; the speed must then be exactly zero, not
    // just small.
    rt.stepFrames(600);
    EXPECT_EQ(scroll->velocity().y, 0);
    EXPECT_GT(scrollbar->value(), 0);

    // A plain tap still clicks the row.
    clicked.clear();
    GameObject* hit = tapAt({640, 260});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(Lists, PullingPastTheEndSpringsBackAndTheScrollbarMovesTheList) {
    build(10);
    float top = contentTop();
    drag({640, 250}, {640, 450}, 4);  // pull down at the top
    // Two seconds for the list to spring back from the 200-pixel pull.
    rt.stepFrames(120);
    EXPECT_NEAR(contentTop(), top, 0.6f);
    EXPECT_FLOAT_EQ(scrollbar->value(), 0);

    scrollbar->setValue(1);  // the end of the list
    rt.stepFrames(1);
    ui().layout();
    const ScreenRect& c = content_->screenRect();
    // At the end of the list the content's bottom edge meets the viewport's, at 510.
    EXPECT_NEAR(c.y + c.h, 210 + 300, 0.6f);
    EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-3);
    // The handle shows the visible share of the content: 300 / 1100, about 0.27.
    EXPECT_NEAR(scrollbar->size, 300.0f / c.h, 1e-3);
}

TEST_F(Lists, AScrollbarSetWhileTheListIsBuiltPlacesTheList) {
    // The list's panel opens and fills in one go, its bar set before it was ever laid out.
    GameObject& holder = box(rt, *root, "Missions", {640, 360}, {1280, 720});
    holder.getComponent<Rect>()->pivot = {0.5f, 0.5f};
    holder.setActive(false);
    // Built under an inactive parent and not settled, so the list has no laid-out size yet. Its 20
    // rows will come to 2200 units.
    build(20, &holder, false);
    rt.stepFrames(1);
    holder.setActive(true);
    // Set before the first frame in which the list is active. That frame must move the list to the
    // bar's value, not reset the bar to the list's starting place; a quarter of the 1900 units of
    // travel is 475.
    scrollbar->setValue(0.25f);
    rt.stepFrames(1);
    EXPECT_NEAR(scroll->normalizedPosition().y, 0.25f, 1e-3);
    EXPECT_NEAR(scrollbar->value(), 0.25f, 1e-3);
}

TEST_F(Ui, GridPlacesCellsRowByRow) {
    GameObject& g = box(rt, *root, "Grid", {640, 360}, {700, 400});
    auto* grid = g.addComponent<GridLayout>();
    grid->cellSize = {200, 100};
    grid->cellSpacing = {20, 10};
    std::vector<GameObject*> cells;
    // The size of 1 x 1 is a placeholder that the grid replaces with cellSize.
    for (int i = 0; i < 5; ++i) cells.push_back(&box(rt, g, "Cell", {0, 0}, {1, 1}));
    ui().layout();
    // 700 wide fits three 200-wide cells with 20 between.
    const ScreenRect& r4 = cells[4]->getComponent<Rect>()->screenRect();
    // Three cells and two gaps take 640 units, and a fourth would need 860, so cell 4 is second in
    // the second row. The grid's left edge is 640 - 350 = 290 and its top 360 - 200 = 160.
    EXPECT_FLOAT_EQ(r4.x, 290 + 220);
    EXPECT_FLOAT_EQ(r4.y, 160 + 110);
    EXPECT_FLOAT_EQ(r4.w, 200);
}

TEST_F(Ui, CanvasScalesWithTheScreenAndAnchorsStretch) {
    // With no width of its own, the bar gets all of it from the anchors stretching from 0 to 1.
    GameObject& bar = box(rt, *root, "TopBar", {0, 0}, {0, 80});
    Rect& r = *bar.getComponent<Rect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 0};
    r.pivot = {0.5f, 0};
    // Twice the reference size both ways, so the scale is 2 and the 80-unit bar becomes 160 pixels
    // high.
    ui().setScreenSize(2560, 1440);
    ui().layout();
    EXPECT_FLOAT_EQ(r.screenRect().w, 2560);
    EXPECT_FLOAT_EQ(r.screenRect().h, 160);
    // A wide phone: scale blends width and height.
    ui().setScreenSize(2400, 1080);
    ui().layout();
    float s = root->getComponent<Canvas>()->scaleFor(2400, 1080);
    // Height alone would give 1080 / 720 = 1.5 and width alone 2400 / 1280 = 1.875; the blend must
    // fall between them.
    EXPECT_GT(s, 1.5f);
    EXPECT_LT(s, 1.875f);
    EXPECT_FLOAT_EQ(r.screenRect().h, 80 * s);
}

TEST_F(Ui, TextInputTakesTypingWhileFocusedAndEndsOnEnterOrATapElsewhere) {
    GameObject& f = box(rt, *root, "Name", {640, 200}, {500, 80});
    TextInput& input = *f.addComponent<TextInput>();
    input.characterLimit = 5;
    std::vector<std::string> ended;
    input.onEndEdit.addListener([&](std::string s) { ended.push_back(s); });
    bool keyboard = false;
    // Called when a field gains or loses focus; here it stands for showing and hiding an on-screen
    // keyboard.
    ui().onTextFocus = [&](bool on, const ScreenRect&) { keyboard = on; };

    ui().textTyped("x");  // not focused yet
    EXPECT_EQ(input.text, "");
    tapAt({640, 200});
    EXPECT_TRUE(input.isFocused());
    EXPECT_TRUE(keyboard);
    ui().textTyped("Zo");
    ui().textTyped("é");
    // The text already holds three characters, so two more fit and the rest is dropped.
    ui().textTyped("lla!");
    EXPECT_EQ(input.text, "Zoéll");  // five characters, é counted once
    ui().backspace();
    ui().backspace();
    EXPECT_EQ(input.text, "Zoé");
    // Removes the whole é, which is two bytes in UTF-8; removing one byte would leave broken text.
    ui().backspace();
    EXPECT_EQ(input.text, "Zo");
    ui().submit();
    EXPECT_FALSE(input.isFocused());
    EXPECT_FALSE(keyboard);
    EXPECT_EQ(ended, (std::vector<std::string>{"Zo"}));

    // Focusing again and tapping bare screen reports a second end of editing, though nothing was
    // typed.
    tapAt({640, 200});
    tapAt({100, 700});  // elsewhere
    EXPECT_EQ(ended.size(), 2u);
}

}  // namespace
