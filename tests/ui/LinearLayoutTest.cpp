// The one linear layout: children along an axis, under either of its content names.
#include <gtest/gtest.h>

#include "app/TypeCatalog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/HorizontalLayout.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/engine/ui/VerticalLayout.h"

using namespace engine;

namespace {

// Builds a canvas with one list on it, fills the list with fixed-size children, runs the interface
// layout and compares the resulting screen rectangles with worked-out numbers. Tests call make for
// the list, box to size and fill it, then set the layout's fields, and only then lay out, since
// the expected places depend on those fields. One runtime serves a whole test, so lists made
// earlier in it stay until destroyed.
class Linear : public ::testing::Test {
protected:
    void SetUp() override { sortie::registerAllTypes(); }
    // A 400 x 300 box at the canvas origin holding rows of the given sizes.
    LinearLayout& box(LinearLayout& layout, std::initializer_list<Vec2> sizes) {
        // The Rect must already be on the layout's object, as it is used unchecked; make adds it
        // before the layout.
        Rect* r = layout.getComponent<Rect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 0};
        r->size = {400, 300};
        for (Vec2 s : sizes) {
            GameObject& child = rt.createObject("Child", &layout.gameObject());
            child.addComponent<Rect>()->size = s;
        }
        return layout;
    }
    template <class L>
    L& make() {
        GameObject& canvas = rt.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& o = rt.createObject("List", &canvas);
        o.addComponent<Rect>();
        return *o.addComponent<L>();
    }
    // Lays out first, so fields set since the last pass count, then returns rectangles in child
    // order, which is the order box was given the sizes.
    std::vector<ScreenRect> placed(LinearLayout& l) {
        rt.system<UISystem>().layout();
        std::vector<ScreenRect> out;
        for (auto& c : l.gameObject().children()) out.push_back(c->getComponent<Rect>()->screenRect());
        return out;
    }
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
};

TEST_F(Linear, ChildrenFollowEachOtherAlongTheAxisWithPaddingSpacingAndAlignment) {
    struct Case {
        const char* name;
        LayoutAxis axis;
        TextAnchor align;
        bool stretch;
        std::vector<ScreenRect> want;
    };
    const Case cases[] = {
        {"down, from the top left", LayoutAxis::Vertical, TextAnchor::UpperLeft, false,
         {{10, 20, 100, 40}, {10, 65, 50, 30}}},
        {"down, centred across, stretched", LayoutAxis::Vertical, TextAnchor::MiddleCenter, true,
         {{10, 107.5f, 360, 40}, {10, 152.5f, 360, 30}}},
        {"across, from the top left", LayoutAxis::Horizontal, TextAnchor::UpperLeft, false,
         {{10, 20, 100, 40}, {115, 20, 50, 30}}},
        {"across, at the end, stretched", LayoutAxis::Horizontal, TextAnchor::LowerRight, true,
         {{215, 20, 100, 250}, {320, 20, 50, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& l = box(make<LinearLayout>(), {{100, 40}, {50, 30}});
        l.axis = c.axis;
        l.padding = {10, 20, 30, 30};
        l.spacing = 5;
        l.childAlignment = c.align;
        l.controlChildWidth = l.controlChildHeight = c.stretch;
        auto got = placed(l);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, c.want[i].x) << i;
            EXPECT_FLOAT_EQ(got[i].y, c.want[i].y) << i;
            EXPECT_FLOAT_EQ(got[i].w, c.want[i].w) << i;
            EXPECT_FLOAT_EQ(got[i].h, c.want[i].h) << i;
        }
        // Each case makes its own canvas under the same name, so the old one goes before the next
        // begins.
        rt.destroy(*rt.find("Canvas"));
        rt.stepFrame();
    }
}

TEST_F(Linear, TheTwoContentNamesAreItsTwoAxesAndFitTheirContent) {
    EXPECT_EQ(make<VerticalLayout>().axis, LayoutAxis::Vertical);
    EXPECT_EQ(make<HorizontalLayout>().axis, LayoutAxis::Horizontal);
    ASSERT_TRUE(TypeRegistry::instance().find("VerticalLayout"));
    ASSERT_TRUE(TypeRegistry::instance().find("HorizontalLayout"));
    ASSERT_TRUE(TypeRegistry::instance().find("LinearLayout"));
    EXPECT_TRUE(TypeRegistry::instance().find("VerticalLayout")->field("axis"));
    // A list built at run time grows along its axis to hold its rows.
    auto& down = box(make<VerticalLayout>(), {{100, 40}, {100, 40}, {100, 40}});
    down.fitContent = true;
    down.spacing = 10;
    rt.system<UISystem>().layout();
    // Three rows and two gaps: 3 * 40 + 2 * 10 = 140, replacing the 300 that box set.
    EXPECT_FLOAT_EQ(down.getComponent<Rect>()->screenRect().h, 140);
    auto& across = box(make<HorizontalLayout>(), {{100, 40}, {100, 40}});
    across.fitContent = true;
    across.spacing = 10;
    rt.system<UISystem>().layout();
    // Two widths and one gap: 2 * 100 + 10 = 210, in place of 400.
    EXPECT_FLOAT_EQ(across.getComponent<Rect>()->screenRect().w, 210);
}

}  // namespace
