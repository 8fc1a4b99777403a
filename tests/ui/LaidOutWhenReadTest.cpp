// The interface is placed when something reads it (a rect's place, a hit test, drawing, a
// driver command), not every frame for nobody: a headless fight lays out no HUD.
#include <gtest/gtest.h>

#include "app/Driver.h"
#include "app/TypeCatalog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/Scrollbar.h"
#include "platform/engine/ui/UISystem.h"

using namespace engine;

namespace {

// Counts the layouts it takes part in.
struct LayoutCounter final : Widget {
    ENGINE_TYPE(LayoutCounter)
    int layouts = 0;
    void layout(Rect&, UISystem&) override { ++layouts; }
};

// Reads its rect's place in the frame, then changes the rect: as a touch control reads its
// place and a HUD grows a bar later in the same frame.
struct ReadThenGrow final : Component {
    ENGINE_TYPE(ReadThenGrow)
    Rect* rect = nullptr;
    float seen = 0;
    void onFrame() override {
        seen = rect->screenRect().w;
        rect->size.x += 10;
    }
};

class LaidOutWhenRead : public ::testing::Test {
protected:
    void SetUp() override {
        sortie::registerAllTypes();
        GameObject& canvas = rt.createObject("Canvas");
        canvas.addComponent<Rect>();
        canvas.addComponent<Canvas>();
        GameObject& o = rt.createObject("Panel", &canvas);
        rect = o.addComponent<Rect>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->size = {200, 100};
        counter = o.addComponent<LayoutCounter>();
        o.addComponent<Image>();  // stops a pointer
    }
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Rect* rect = nullptr;
    LayoutCounter* counter = nullptr;
};

TEST_F(LaidOutWhenRead, FramesNobodyReadsLayOutNothingAndAReadSeesTheLatest) {
    rt.stepFrames(10);
    EXPECT_EQ(counter->layouts, 0);

    // Reading a place lays out once for the frame, with what was set before the read.
    rect->size = {300, 100};
    EXPECT_FLOAT_EQ(rect->screenRect().w, 300);
    EXPECT_FLOAT_EQ(rect->scale(), 1);
    EXPECT_EQ(counter->layouts, 1);
    (void)rect->screenRect();
    EXPECT_EQ(counter->layouts, 1);

    // A later frame's read places it again; a hit test is a read too.
    rect->position = {50, 0};
    rt.stepFrames(3);
    EXPECT_EQ(counter->layouts, 1);
    EXPECT_EQ(rt.system<UISystem>().hitTest({60, 10}), &rect->gameObject());
    EXPECT_EQ(counter->layouts, 2);
    EXPECT_EQ(rt.system<UISystem>().hitTest({40, 10}), nullptr);
}

TEST_F(LaidOutWhenRead, WhatIsReadAfterAFrameHasTheWholeFramesChanges) {
    auto* reader = rect->gameObject().addComponent<ReadThenGrow>();
    reader->rect = rect;
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(reader->seen, 200);
    // Read again after the frame (a drawing, the driver): the change after the early read is in.
    EXPECT_FLOAT_EQ(rect->screenRect().w, 210);
    rt.stepFrames(1);
    EXPECT_FLOAT_EQ(reader->seen, 210);
    EXPECT_FLOAT_EQ(rect->screenRect().w, 220);
}

TEST_F(LaidOutWhenRead, ADriverCommandReadsWhatADrawnFrameWouldShow) {
    sortie::Driver driver(rt);
    GameObject& bar = rt.createObject("Bar", &rect->gameObject());
    bar.addComponent<Rect>()->stretch();
    auto* scrollbar = bar.addComponent<Scrollbar>();
    GameObject& handle = rt.createObject("Handle", &bar);
    scrollbar->handleRect = handle.addComponent<Rect>();
    scrollbar->size = 0.25f;
    // Moved between frames that nobody read: the handle follows at the driver's next
    // command, as it would on screen.
    scrollbar->setValue(1);
    rt.stepFrames(2);
    EXPECT_EQ(counter->layouts, 0);
    const std::string answer =
        driver.handle(R"({"cmd":"get","path":"Canvas/Panel/Bar/Handle","component":"Rect","field":"anchorMin"})");
    EXPECT_EQ(counter->layouts, 1);
    EXPECT_NE(answer.find("0.75"), std::string::npos) << answer;
}

}  // namespace
