// Thumb-sized targets: a rect's floor in points holds on small, dense screens, where the
// canvas scale alone would shrink a button under a fingertip.
#include <gtest/gtest.h>

#include "app/TypeCatalog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/UISystem.h"

using namespace engine;

namespace {

class ThumbSize : public ::testing::Test {
protected:
    void SetUp() override {
        sortie::registerAllTypes();
        GameObject& canvas = rt.createObject("Canvas");
        canvas.addComponent<Canvas>()->matchWidthOrHeight = 1;  // follows the height, as the HUD
        canvas.addComponent<Rect>();
        button = make("Prone", canvas, 80, true);
        plain = make("Plain", canvas, 80, false);
        big = make("Fire", canvas, 160, true);
        plain->anchorMin = plain->anchorMax = {0.25f, 0.5f};
        big->anchorMin = big->anchorMax = {0.75f, 0.5f};
        GameObject& label = rt.createObject("Label", &button->gameObject());
        labelRect = label.addComponent<Rect>();
        labelRect->stretch();
    }
    Rect* make(const char* name, GameObject& parent, float size, bool thumb) {
        GameObject& o = rt.createObject(name, &parent);
        Rect* r = o.addComponent<Rect>();
        r->size = {size, size};
        if (thumb) r->minPoints = 48;
        o.addComponent<Image>()->raycastTarget = true;
        return r;
    }
    UISystem& ui() { return rt.system<UISystem>(); }
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Rect* button = nullptr;
    Rect* plain = nullptr;
    Rect* big = nullptr;
    Rect* labelRect = nullptr;
};

TEST_F(ThumbSize, ButtonsKeepAThumbsWidthOnSmallDenseScreensAndNothingChangesWhereTheyHaveIt) {
    struct Case {
        const char* name;
        float width, height, pointScale;
        float button;  // the thumb button's side in pixels
    };
    const Case cases[] = {
        // 80 units at 936 / 720 = 104 px: 40 CSS px, grown to 48 CSS px.
        {"740 x 360 CSS px at 2.6", 1924, 936, 2.6f, 48 * 2.6f},
        // 80 units at 1071 / 720: 119 px = 45.8 CSS px, grown to 48.
        {"915 x 412 CSS px at 2.6", 2379, 1071, 2.6f, 48 * 2.6f},
        // A desktop window: 80 px already over 48 points.
        {"1280 x 720 at 1", 1280, 720, 1, 80},
        {"2400 x 1080 at 1", 2400, 1080, 1, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().setScreenSize(c.width, c.height);
        ui().setPointScale(c.pointScale);
        ui().layout();
        const float scale = c.height / 720;
        const ScreenRect b = button->screenRect();
        EXPECT_NEAR(b.w, c.button, 0.01);
        EXPECT_NEAR(b.h, c.button, 0.01);
        // Grown about its centre, where the layout put it; its label grows with it.
        EXPECT_NEAR(b.x + b.w / 2, c.width / 2, 0.01);
        EXPECT_NEAR(b.y + b.h / 2, c.height / 2, 0.01);
        EXPECT_NEAR(labelRect->screenRect().w, b.w, 0.01);
        EXPECT_NEAR(labelRect->screenRect().x, b.x, 0.01);
        // Without a floor, or above it, a rect keeps the canvas scale's size.
        EXPECT_NEAR(plain->screenRect().w, 80 * scale, 0.01);
        EXPECT_NEAR(big->screenRect().w, 160 * scale, 0.01);
    }
}

TEST_F(ThumbSize, AFingerOnTheGrownEdgeHitsTheButton) {
    ui().setScreenSize(1924, 936);
    ui().setPointScale(2.6f);
    ui().layout();
    // Inside the grown rect but outside the 104 px one the canvas scale alone would give.
    const Vec2 centre{1924 / 2.0f, 936 / 2.0f};
    const Vec2 edge{centre.x + 104 / 2.0f + 8, centre.y};
    GameObject* hit = ui().hitTest(edge);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, &button->gameObject());
    // A point scale of nothing is taken as 1, not as a rect shrunk to nothing.
    ui().setPointScale(0);
    ui().layout();
    EXPECT_NEAR(button->screenRect().w, 104, 0.01);
}

}  // namespace
