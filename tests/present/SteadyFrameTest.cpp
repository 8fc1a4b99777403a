// A menu frame with nothing new to show allocates nothing: layout, quads, input, audio.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "UiFixture.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/VerticalLayout.h"

#include "support/AllocationCounter.h"

using namespace engine;
using namespace present_test;

namespace {

// Builds a busy menu, runs it until its caches and buffers have reached their full size, then
// counts allocations over 60 more frames of the same work.
TEST(SteadyFrame, AMenuFrameAllocatesNothing) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    GameObject& c = canvas(rt);
    GameObject& list = box(rt, c, "List", {640, 360}, {600, 500});
    panel(list, {0.1f, 0.1f, 0.1f, 1});
    auto* scroll = list.addComponent<ScrollView>();
    GameObject& content = box(rt, list, "Content", {0, 0}, {600, 0});
    content.getComponent<Rect>()->pivot = {0, 0};
    auto* layout = content.addComponent<VerticalLayout>();
    layout->fitContent = true;
    layout->controlChildWidth = true;
    scroll->content = content.getComponent<Rect>();
    // Twenty rows of 100 units are 2000 high in a 500-high list, so the content overflows and most
    // rows lie outside the view.
    for (int i = 0; i < 20; ++i) {
        GameObject& row = box(rt, content, "Row", {0, 0}, {600, 100});
        panel(row, {0.3f, 0.3f, 0.4f, 1});
        row.addComponent<Button>();
        GameObject& name = box(rt, row, "Name", {300, 50}, {560, 80});
        name.addComponent<Label>()->text = "<b>Rifle</b> " + std::to_string(i) + " <color=#ffd000>250</color>";
    }
    GameObject& s = box(rt, c, "Volume", {200, 100}, {300, 40});
    s.addComponent<Slider>()->setValueWithoutNotify(0.5f);
    rt.createObject("Camera").addComponent<Camera>();
    DebugDraw::setEnabled(true);
    GameObject& music = rt.createObject("Music");
    AudioSource* a = music.addComponent<AudioSource>();
    a->playOnEnable = false;
    a->loop = true;
    // One second of silence. Ten warm-up frames and 60 counted ones come to about 1.15 s of frame
    // time, so the loop passes its end while allocations are being counted.
    a->clip = AudioClip::fromSamples(std::vector<int16_t>(44100), 1, 44100, "test:silence");
    a->play();
    Input& in = rt.system<Input>();
    in.setAction("fire", true);
    UISystem& ui = rt.system<UISystem>();
    // Warm up: glyph layouts, list capacities, the font.
    for (int i = 0; i < 10; ++i) {
        DebugDraw::sphere({0, 0, 0}, 1);
        rt.stepFrame();
        ui.build();
    }
    g_counting = true;
    for (int i = 0; i < 60; ++i) {
        // Added again for each frame, so the storage for debug shapes has to be reused too.
        DebugDraw::sphere({0, 0, 0}, 1);
        rt.stepFrame();
        ui.build();
        (void)in.action("fire");
        (void)in.axis("Mouse Scroll Wheel");
    }
    // Switched off before the checks, so that the test framework's own work is not counted.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(ui.drawList().quadCount(), 40u);  // the frame did draw
}

}  // namespace
