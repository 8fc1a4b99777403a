// Frame costs of the presentation half: a world of 500 objects and a menu of 200
// widgets, drawn through SDL's offscreen GL driver (run with LP_NUM_THREADS=1 for
// figures that do not depend on the machine's core count).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"
#include "platform/engine/ui/Rect.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/engine/ui/VerticalLayout.h"
#include "platform/engine/window/Window.h"

// Counts heap allocations, so a steady frame can show it makes none. (The replaced
// operators pair malloc with free; GCC cannot see that through inlining.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> g_allocations{0};
void* operator new(size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

GameObject& rect(Runtime& rt, GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    GameObject& o = rt.createObject(name, parent);
    Rect* r = o.addComponent<Rect>();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->position = pos;
    r->size = size;
    return o;
}

// A store-like menu: a title bar, a scroll list of rows (panel, icon, name, price
// button with its label) and a settings strip with sliders: 200 widgets in all.
void buildMenu(Runtime& rt) {
    GameObject& canvas = rt.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& bar = rect(rt, &canvas, "Title", {0, 0}, {1280, 90});
    bar.addComponent<Image>()->color = {0.1f, 0.12f, 0.18f, 1};
    bar.addComponent<Label>()->text = "<b>STORE</b>  <color=#ffd000>500</color> diamonds";
    GameObject& list = rect(rt, &canvas, "List", {40, 110}, {800, 580});
    list.addComponent<Image>()->color = {0.05f, 0.05f, 0.08f, 1};
    auto* scroll = list.addComponent<ScrollView>();
    GameObject& content = rect(rt, &list, "Content", {0, 0}, {800, 0});
    auto* layout = content.addComponent<VerticalLayout>();
    layout->spacing = 8;
    layout->controlChildWidth = true;
    layout->fitContent = true;
    scroll->content = content.getComponent<Rect>();
    // Widgets: title image and label, list image and scroll view, six a row, three a slider.
    int widgets = 4 + 6;
    for (int i = 0; widgets < 200; ++i) {
        GameObject& row = rect(rt, &content, "Row", {0, 0}, {800, 110});
        row.addComponent<Image>()->color = {0.2f, 0.22f, 0.3f, 1};
        GameObject& icon = rect(rt, &row, "Icon", {10, 10}, {90, 90});
        icon.addComponent<Image>()->color = {0.8f, 0.6f, 0.2f, 1};
        GameObject& name = rect(rt, &row, "Name", {120, 10}, {400, 90});
        auto* l = name.addComponent<Label>();
        l->text = "Assault rifle " + std::to_string(i + 1);
        l->alignment = TextAnchor::MiddleLeft;
        GameObject& buy = rect(rt, &row, "Buy", {560, 20}, {220, 70});
        buy.addComponent<Image>()->color = {0.1f, 0.6f, 0.2f, 1};
        buy.addComponent<Button>();
        GameObject& price = rect(rt, &buy, "Price", {0, 0}, {220, 70});
        price.addComponent<Label>()->text = std::to_string(100 * (i + 1));
        widgets += 6;
    }
    for (int i = 0; i < 2; ++i) {
        GameObject& s = rect(rt, &canvas, "Volume", {880, 200.0f + i * 120}, {360, 50});
        s.addComponent<Image>()->color = {0.3f, 0.3f, 0.3f, 1};
        auto* slider = s.addComponent<Slider>();
        GameObject& fill = rect(rt, &s, "Fill", {0, 0}, {0, 0});
        fill.addComponent<Image>()->color = {0.2f, 0.7f, 1, 1};
        slider->fillRect = fill.getComponent<Rect>();
        slider->setValueWithoutNotify(0.6f);
    }
}

void buildWorld(Runtime& rt, int objects, bool cubesOnly = false) {
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>()->farClip = 300;
    cam.transform().setPosition({0, 8, -30});
    cam.transform().setEulerAngles({15, 0, 0});
    rt.createObject("Sun").addComponent<Light>();
    rt.find("Sun")->transform().setEulerAngles({50, 30, 0});
    MeshRef cube = Mesh::load("primitive:cube"), sphere = Mesh::load("primitive:sphere");
    for (int i = 0; i < objects; ++i) {
        GameObject& o = rt.createObject("Prop");
        auto* r = o.addComponent<MeshRenderer>();
        r->mesh = i % 3 || cubesOnly ? cube : sphere;
        r->material.color = {0.3f + 0.7f * float(i % 7) / 7, 0.5f, 0.4f, 1};
        // A 25 x 20 grid around the camera; some of it behind, so culling has work.
        o.transform().setPosition({float(i % 25 - 12) * 4, 0, float(i / 25 - 5) * 6});
    }
}

struct Windowed {
    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Window* window = nullptr;
    std::string error;
    bool open(int width = 1280, int height = 720) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Log::echoToStderr(false);
        WindowOptions o;
        o.width = width;
        o.height = height;
        o.hidden = true;
        o.audio = false;
        o.vsync = false;
        window = &rt.system<Window>();
        return window->open(rt, o, &error);
    }
};

void report(benchmark::State& state, Window& w, long allocations, long frames, size_t widgets) {
    const RenderStats& s = w.renderer().stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["culled"] = s.culled;
    state.counters["uiQuads"] = s.uiQuads;
    if (widgets) state.counters["widgets"] = double(widgets);
    state.counters["allocsPerFrame"] = frames ? double(allocations) / double(frames) : 0;
}

// A whole frame (hooks, culling, GL submission, swap) of a 500-object world.
void World500Frame(benchmark::State& state) {
    Windowed w;
    if (!w.open()) return state.SkipWithError(w.error.c_str());
    buildWorld(w.rt, 500);
    w.rt.stepFrames(30);
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        w.rt.stepFrame();
        ++frames;
    }
    report(state, *w.window, g_allocations.load() - before, frames, 0);
}
BENCHMARK(World500Frame)->Unit(benchmark::kMillisecond);

// The same frame's CPU side only: the renderer walking, culling and submitting.
void World500Submit(benchmark::State& state) {
    Windowed w;
    if (!w.open()) return state.SkipWithError(w.error.c_str());
    buildWorld(w.rt, 500);
    w.rt.stepFrames(30);
    Renderer& r = w.window->renderer();
    Vec2 size = w.window->size();
    for (auto _ : state) r.render(w.rt, int(size.x), int(size.y));
    report(state, *w.window, 0, 0, 0);
}
BENCHMARK(World500Submit)->Unit(benchmark::kMillisecond);

// The floor under the engine's own cost: 500 cubes in a small window, so the software
// rasteriser has little to do and what is left is culling, sorting and submission.
void World500CubesSmallWindow(benchmark::State& state) {
    Windowed w;
    if (!w.open(320, 180)) return state.SkipWithError(w.error.c_str());
    buildWorld(w.rt, 500, true);
    w.rt.stepFrames(30);
    Renderer& r = w.window->renderer();
    Vec2 size = w.window->size();
    for (auto _ : state) r.render(w.rt, int(size.x), int(size.y));
    report(state, *w.window, 0, 0, 0);
}
BENCHMARK(World500CubesSmallWindow)->Unit(benchmark::kMicrosecond);

// A steady menu frame, headless: layout, event routing state and the quads of 200 widgets.
void Menu200UiCpu(benchmark::State& state) {
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    Log::echoToStderr(false);
    buildMenu(rt);
    UISystem& ui = rt.system<UISystem>();
    rt.stepFrames(5);
    ui.build();
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        rt.stepFrame();
        benchmark::DoNotOptimize(ui.build().quadCount());
        ++frames;
    }
    state.counters["widgets"] = double(ui.widgetCount());
    state.counters["uiQuads"] = double(ui.drawList().quadCount());
    state.counters["allocsPerFrame"] = double(g_allocations.load() - before) / double(std::max(1L, frames));
}
BENCHMARK(Menu200UiCpu)->Unit(benchmark::kMicrosecond);

// The menu's CPU side with GL: the UI pass and its submission, no swap.
void Menu200Submit(benchmark::State& state) {
    Windowed w;
    if (!w.open()) return state.SkipWithError(w.error.c_str());
    buildMenu(w.rt);
    w.rt.stepFrames(5);
    Renderer& r = w.window->renderer();
    Vec2 size = w.window->size();
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        r.render(w.rt, int(size.x), int(size.y));
        ++frames;
    }
    report(state, *w.window, g_allocations.load() - before, frames, w.rt.system<UISystem>().widgetCount());
}
BENCHMARK(Menu200Submit)->Unit(benchmark::kMicrosecond);

// The menu's whole frame on the software rasteriser, swap included, for scale.
void Menu200Frame(benchmark::State& state) {
    Windowed w;
    if (!w.open()) return state.SkipWithError(w.error.c_str());
    buildMenu(w.rt);
    w.rt.stepFrames(5);
    for (auto _ : state) w.rt.stepFrame();
    report(state, *w.window, 0, 0, w.rt.system<UISystem>().widgetCount());
}
BENCHMARK(Menu200Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
