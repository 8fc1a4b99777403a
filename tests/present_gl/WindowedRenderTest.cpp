// Draws through a real GL context (SDL's offscreen driver) and reads the PNG back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "../present/UiFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/Content.h"
#include "support/SkinnedBar.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/ModelView.h"
#include "platform/engine/window/Window.h"

using namespace engine;
using namespace present_test;

// Mesa's drivers keep allocations past their unloading that no caller can free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    Color at(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
    }
};

Png readPng(const std::string& path) {
    Png png;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (auto t = Texture::decode(bytes.data(), bytes.size(), path, &error)) {
        png.w = t->width, png.h = t->height;
        png.px = t->pixels;
    }
    return png;
}

bool near(Color a, Color b, float tol = 0.04f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

class WindowedRender : public ::testing::Test {
protected:
    virtual bool gles() const { return false; }
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        WindowOptions opt;
        opt.width = 640;
        opt.height = 360;
        opt.hidden = true;
        opt.audio = false;
        opt.vsync = false;
        opt.gles = gles();
        std::string error;
        window = &rt.system<Window>();
        if (!window->open(rt, opt, &error)) GTEST_SKIP() << "no GL here: " << error;
        dir = std::filesystem::temp_directory_path() / ("sortie_render_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !std::getenv("SORTIE_KEEP_SHOTS")) std::filesystem::remove_all(dir);
    }
    Png shot(const char* name) {
        std::string path = (dir / name).string(), error;
        EXPECT_TRUE(window->screenshot(path, &error)) << error;
        return readPng(path);
    }
    GameObject& worldScene() {
        GameObject& cam = rt.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        cam.transform().setPosition({0, 1, -6});
        GameObject& sun = rt.createObject("Sun");
        sun.addComponent<Light>();
        sun.transform().setEulerAngles({50, 30, 0});
        GameObject& cube = rt.createObject("Cube");
        auto* mr = cube.addComponent<MeshRenderer>();
        mr->mesh = Mesh::load("primitive:cube");
        mr->material.color = {0.9f, 0.2f, 0.2f, 1};
        cube.transform().setPosition({0, 1, 0});
        cube.transform().setEulerAngles({0, 35, 0});
        return cube;
    }

    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Window* window = nullptr;
    std::filesystem::path dir;
};

// The two-joint bar, written to the scratch folder and loaded from there.
ModelRef loadSkinnedBar(const std::filesystem::path& dir, std::string* error = nullptr) {
    std::string saved = ContentLoader::root();
    ContentLoader::setRoot(dir.string());
    test_support::writeSkinnedBar(dir);
    ModelRef bar = Model::load("bar.gltf", error);
    ContentLoader::setRoot(saved);
    return bar;
}

TEST_F(WindowedRender, SceneAndPanelReachThePicture) {
    worldScene();
    GameObject& ui = canvas(rt);
    // A green panel in the top-left quarter of the 1280 x 720 canvas.
    GameObject& p = box(rt, ui, "Panel", {320, 180}, {400, 200});
    panel(p, {0.1f, 0.8f, 0.3f, 1});
    GameObject& title = box(rt, p, "Title", {200, 100}, {380, 80});
    title.addComponent<Label>()->text = "<b>Sortie</b> <color=#ffd000>menu</color>";
    rt.stepFrames(2);

    Png png = shot("scene.png");
    ASSERT_EQ(png.w, 640);
    ASSERT_EQ(png.h, 360);
    // The panel covers (60..260, 40..140) in screen pixels (half the canvas scale).
    EXPECT_TRUE(near(png.at(70, 50), {0.1f, 0.8f, 0.3f, 1})) << png.at(70, 50).r << " " << png.at(70, 50).g;
    // The red cube sits in the middle of the view, lit.
    Color mid = png.at(320, 180);
    EXPECT_GT(mid.r, 0.3f);
    EXPECT_LT(mid.g, mid.r * 0.6f);
    // The sky is a gradient: lighter at the horizon than at the top.
    Color top = png.at(600, 5), lower = png.at(600, 170);
    EXPECT_GT(lower.r + lower.g + lower.b, top.r + top.g + top.b);
    // The label drew glyphs: the title strip is not all panel green.
    int other = 0;
    for (int x = 70; x < 250; ++x)
        if (!near(png.at(x, 90), {0.1f, 0.8f, 0.3f, 1}, 0.1f)) ++other;
    EXPECT_GT(other, 5);
    EXPECT_GT(window->renderer().stats().drawCalls, 2);
}

TEST_F(WindowedRender, WeaponCameraDrawsOverTheWorldWithItsOwnDepth) {
    worldScene();
    // A wall right in front of the world camera would hide anything behind it; the
    // weapon camera clears depth and so still shows its gun in front.
    GameObject& wall = rt.createObject("Wall");
    auto* w = wall.addComponent<MeshRenderer>();
    w->mesh = Mesh::load("primitive:cube");
    w->material.color = {0.2f, 0.2f, 0.9f, 1};
    wall.transform().setPosition({0, 1, -4});
    wall.transform().setLocalScale({10, 10, 0.2f});
    GameObject& gunCam = rt.createObject("Weapon Camera");
    auto* cam = gunCam.addComponent<Camera>();
    cam->depth = 1;
    cam->clear = CameraClear::DepthOnly;
    cam->cullingMask = 1 << 8;
    cam->nearClip = 0.01f;
    gunCam.transform().setPosition({100, 0, 0});
    GameObject& gun = rt.createObject("Gun");
    gun.setLayer(8);
    auto* g = gun.addComponent<MeshRenderer>();
    g->mesh = Mesh::load("primitive:cube");
    g->material.color = {1, 1, 0, 1};
    g->material.unlit = true;
    gun.transform().setPosition({100.3f, 0, 0.6f});
    gun.transform().setLocalScale(Vec3(0.2f));
    rt.stepFrames(1);
    Png png = shot("layers.png");
    // Right of centre: the yellow gun; at the centre: the blue wall, the cube hidden.
    EXPECT_TRUE(near(png.at(320 + 110, 180), {1, 1, 0, 1}, 0.05f));
    Color mid = png.at(320, 180);
    EXPECT_GT(mid.b, mid.r);
}

TEST_F(WindowedRender, CopiesOfAMeshShareOneCallAndUnseenOnesAreCulled) {
    worldScene();
    MeshRef cube = Mesh::load("primitive:cube");
    for (int i = 0; i < 20; ++i) {
        GameObject& o = rt.createObject("Crate");
        auto* r = o.addComponent<MeshRenderer>();
        r->mesh = cube;
        r->material.color = {0.2f, 0.05f * i, 0.5f, 1};
        o.transform().setPosition({float(i % 5) - 2, 0, float(i / 5) * 2 + 3});
    }
    GameObject& behind = rt.createObject("Behind");
    behind.addComponent<MeshRenderer>()->mesh = Mesh::load("primitive:sphere");
    behind.transform().setPosition({0, 0, -50});
    rt.stepFrames(1);
    const RenderStats& s = window->renderer().stats();
    EXPECT_EQ(s.culled, 1);
    EXPECT_EQ(s.drawCalls, 2);  // the sky, then 21 cubes in one instanced call
    EXPECT_EQ(s.triangles, 21 * 12);
}

TEST_F(WindowedRender, ModelViewDrawsA3DModelInsideItsRect) {
    GameObject& ui = canvas(rt);
    GameObject& row = box(rt, ui, "Row", {640, 360}, {600, 300});
    panel(row, {0.15f, 0.15f, 0.2f, 1});
    GameObject& slot = box(rt, row, "WeaponsSpawnLocation", {300, 150}, {500, 250});
    slot.addComponent<ModelView>()->rotation = {20, 30, 0};
    GameObject& model = rt.createObject("Model", &slot);
    auto* mr = model.addComponent<MeshRenderer>();
    mr->mesh = Mesh::load("primitive:cube");
    mr->material.color = {1, 0.5f, 0, 1};
    mr->material.unlit = true;
    rt.stepFrames(1);
    Png png = shot("modelview.png");
    EXPECT_TRUE(near(png.at(320, 180), {1, 0.5f, 0, 1}, 0.05f));
    // Outside the row: nothing (no camera, black).
    EXPECT_TRUE(near(png.at(20, 20), {0, 0, 0, 1}));
    // Inside the row but off the model: the row's panel.
    EXPECT_TRUE(near(png.at(180, 120), {0.15f, 0.15f, 0.2f, 1}));

    // What the model view leaves behind does not spoil the next frame's sky.
    GameObject& cam = rt.createObject("Main Camera");
    cam.addComponent<Camera>();
    rt.stepFrames(2);
    Color sky = shot("modelview_sky.png").at(20, 20);
    EXPECT_GT(sky.b, 0.3f);
}

// The GPU bends a skinned mesh where its joint objects stand: two bars, one bent, one straight,
// in one instanced call; the bent one's top is out to the side and its upright place empty.
TEST_F(WindowedRender, SkinnedMeshesAreDrawnInTheirJointsPose) {
    std::string error;
    ModelRef bar = loadSkinnedBar(dir, &error);
    ASSERT_TRUE(bar) << error;
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto* c = cam.addComponent<Camera>();
    c->clear = CameraClear::Color;
    c->backgroundColor = {0, 0, 0, 1};
    cam.transform().setPosition({0, 1, -6});
    GameObject* tops[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& o = rt.createObject(i ? "Straight" : "Bent");
        auto* r = o.addComponent<ModelRenderer>();
        r->model = bar;
        r->bindJoints();
        o.transform().setPosition({i ? 3.f : 1.f, 0, 0});  // the bar stands 1 m left of its object
        tops[i] = o.find("Root/Top");
        ASSERT_NE(tops[i], nullptr);
    }
    tops[0]->transform().setLocalRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 0, 1)));
    rt.stepFrames(1);
    EXPECT_EQ(window->renderer().stats().drawCalls, 1);
    Png png = shot("skinned.png");
    Mat4 viewProj = c->projectionMatrix(640.f / 360.f) * c->viewMatrix();
    auto pixel = [&](Vec3 w) {
        Vec4 p = viewProj * Vec4(w, 1);
        return png.at(int((p.x / p.w * 0.5f + 0.5f) * 640), int((0.5f - p.y / p.w * 0.5f) * 360));
    };
    const Color red{1, 0, 0, 1}, black{0, 0, 0, 1};
    EXPECT_TRUE(near(pixel({0, 0.5f, 0}), red)) << "the bent bar's foot";
    EXPECT_TRUE(near(pixel({-0.6f, 1.0f, 0}), red)) << "its top, swung out to the left";
    EXPECT_TRUE(near(pixel({0, 1.7f, 0}), black)) << "where its top stood";
    EXPECT_TRUE(near(pixel({2, 1.7f, 0}), red)) << "the straight bar's top";
}

// A figure far off has its joints read every few frames, one near (or brought near by a
// narrow lens) every frame: counted as frames whose drawn joints match the pose set for them.
TEST_F(WindowedRender, FarFiguresMoveTheirLimbsAtALowerRate) {
    ModelRef bar = loadSkinnedBar(dir);
    ASSERT_TRUE(bar);
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto* c = cam.addComponent<Camera>();
    c->farClip = 500;
    cam.transform().setPosition({0, 1, -6});
    struct Case {
        const char* what;
        float distance, fieldOfView;
        int fresh;  // of 8 frames
    } cases[] = {{"near", 4, 60, 8}, {"30 m off", 30, 60, 4}, {"90 m off", 90, 60, 2}, {"90 m off through a scope", 90, 8, 8}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->fieldOfView = k.fieldOfView;
        GameObject& o = rt.createObject("Figure");
        auto* r = o.addComponent<ModelRenderer>();
        r->model = bar;
        r->bindJoints();
        o.transform().setPosition({1, 0, k.distance - 6});
        Transform& top = o.find("Root/Top")->transform();
        rt.stepFrames(1);  // its first frame reads the joints whatever the distance
        int fresh = 0;
        std::vector<Mat4> now(bar->skins[0].joints.size());
        for (int f = 1; f <= 8; ++f) {
            top.setLocalRotation(glm::angleAxis(glm::radians(10.f * float(f)), Vec3(0, 0, 1)));
            rt.stepFrames(1);
            ASSERT_EQ(r->palette.size(), now.size());
            r->skinMatrices(0, now.data());
            fresh += r->palette[1] == now[1];
        }
        EXPECT_EQ(fresh, k.fresh);
        rt.destroy(o);
        rt.stepFrames(1);
    }
}

// The studio lamp of a model view stands by the lens: a model turned about shows its lit side.
TEST_F(WindowedRender, ModelViewsLightTheSideTurnedToTheLens) {
    GameObject& ui = canvas(rt);
    float lit[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& slot = box(rt, ui, i ? "Turned" : "Straight", {320.f + 640.f * float(i), 360}, {600, 600});
        slot.addComponent<ModelView>()->rotation = {0, i ? 180.f : 0.f, 0};
        GameObject& model = rt.createObject("Model", &slot);
        auto* mr = model.addComponent<MeshRenderer>();
        mr->mesh = Mesh::load("primitive:cube");
        mr->material.color = {0.8f, 0.8f, 0.8f, 1};
    }
    rt.stepFrames(1);
    Png png = shot("modelview_lamp.png");
    for (int i = 0; i < 2; ++i) lit[i] = [](Color c) { return c.r + c.g + c.b; }(png.at(160 + 320 * i, 180));
    EXPECT_GT(lit[0], 1.2f) << "the face toward the lens is lit";
    EXPECT_NEAR(lit[1], lit[0], 0.1f) << "turned about, its other face is lit as well";
}

TEST_F(WindowedRender, DebugLinesShowOnlyWhileDebugDrawingIsOn) {
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto* c = cam.addComponent<Camera>();
    c->clear = CameraClear::Color;
    c->backgroundColor = {0, 0, 0, 1};
    cam.transform().setPosition({0, 0, -5});
    rt.stepFrames(1);
    DebugDraw::line({-3, 0, 0}, {3, 0, 0}, {0, 1, 0, 1});
    rt.stepFrames(1);
    EXPECT_TRUE(near(shot("off.png").at(320, 180), {0, 0, 0, 1}));
    DebugDraw::setEnabled(true);
    DebugDraw::sphere({0, 0, 0}, 1, {0, 1, 0, 1}, 10);
    DebugDraw::line({-3, 0, 0}, {3, 0, 0}, {0, 1, 0, 1}, 10);
    rt.stepFrames(1);
    Png png = shot("on.png");
    int green = 0;
    for (int y = 176; y <= 184; ++y)
        if (png.at(320, y).g > 0.8f) ++green;
    EXPECT_GT(green, 0);
}

// Phones get OpenGL ES 3.0: the same shaders must build and draw there.
class WindowedRenderEs : public WindowedRender {
protected:
    bool gles() const override { return true; }
};

TEST_F(WindowedRenderEs, SceneAndPanelDrawOnAnEsContext) {
    worldScene();
    GameObject& ui = canvas(rt);
    panel(box(rt, ui, "Panel", {320, 180}, {400, 200}), {0.1f, 0.8f, 0.3f, 1});
    rt.stepFrames(1);
    Png png = shot("es.png");
    EXPECT_TRUE(near(png.at(70, 50), {0.1f, 0.8f, 0.3f, 1}));
    EXPECT_GT(png.at(320, 180).r, 0.3f);
}

TEST_F(WindowedRenderEs, SkinnedMeshesBendOnAnEsContext) {
    ModelRef bar = loadSkinnedBar(dir);
    ASSERT_TRUE(bar);
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto* c = cam.addComponent<Camera>();
    c->clear = CameraClear::Color;
    c->backgroundColor = {0, 0, 0, 1};
    cam.transform().setPosition({0, 1, -6});
    GameObject& o = rt.createObject("Bent");
    auto* r = o.addComponent<ModelRenderer>();
    r->model = bar;
    r->bindJoints();
    o.transform().setPosition({1, 0, 0});
    o.find("Root/Top")->transform().setLocalRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 0, 1)));
    rt.stepFrames(1);
    Png png = shot("skinned_es.png");
    Mat4 viewProj = c->projectionMatrix(640.f / 360.f) * c->viewMatrix();
    Vec4 p = viewProj * Vec4(-0.6f, 1.0f, 0, 1);
    EXPECT_TRUE(near(png.at(int((p.x / p.w * 0.5f + 0.5f) * 640), int((0.5f - p.y / p.w * 0.5f) * 360)), {1, 0, 0, 1}));
}

TEST(Screenshots, HeadlessRunsAnswerWithAnError) {
    Window w;
    std::string error;
    EXPECT_FALSE(w.screenshot("/tmp/never.png", &error));
    EXPECT_NE(error.find("windowed"), std::string::npos);
}

}  // namespace

namespace {

// A relief map of one colour: every texel's normal leans `lean` radians toward +u, shaded `cavity`.
TextureRef reliefMap(float lean, float cavity) {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = uint8_t(std::lround((std::sin(lean) * 0.5f + 0.5f) * 255));
        px[i + 1] = 128;
        px[i + 2] = uint8_t(std::lround((std::cos(lean) * 0.5f + 0.5f) * 255));
        px[i + 3] = uint8_t(std::lround(cavity * 255));
    }
    return Texture::fromPixels(8, 8, std::move(px), "relief-test");
}

// Grey walls lit head-on by the sun: a plain one, a flat relief map, a map leaning 60 degrees
// off the light, and a map shading its crevices half dark; world-laid and the mesh's own.
void reliefWalls(Runtime& rt) {
    GameObject& cam = rt.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>()->clear = CameraClear::Color;
    cam.transform().setPosition({0, 1, -9});
    GameObject& sun = rt.createObject("Sun");
    sun.addComponent<Light>();
    auto* s = rt.createObject("Settings").addComponent<RenderSettings>();
    s->ambient = {0.1f, 0.1f, 0.1f, 1};
    struct Wall {
        float x, y;
        TextureRef map;
        float tiling;
    };
    const Wall walls[] = {{-3, 2.2f, nullptr, 2}, {-1, 2.2f, reliefMap(0, 1), 2}, {1, 2.2f, reliefMap(1.047f, 1), 2},
                          {3, 2.2f, reliefMap(0, 0.5f), 2}, {-1, -0.2f, reliefMap(0, 1), 0},
                          {1, -0.2f, reliefMap(1.047f, 1), 0}};
    for (const Wall& w : walls) {
        GameObject& o = rt.createObject("Wall");
        auto* mr = o.addComponent<MeshRenderer>();
        mr->mesh = Mesh::load("primitive:cube");
        mr->material.color = {0.8f, 0.8f, 0.8f, 1};
        mr->material.normalMap = w.map;
        mr->material.tiling = w.tiling;
        mr->material.castShadows = false;
        o.transform().setPosition({w.x, w.y, 0});
        o.transform().setLocalScale({1.8f, 2, 0.2f});
    }
}

float brightness(Color c) { return c.r + c.g + c.b; }

void expectRelief(const Png& png) {
    ASSERT_GT(png.w, 0);
    // Screen spots of the walls' centres (640 x 360, 60 degrees of view from 9 m).
    auto at = [&](float x, float y) {
        float k = 180 / (9.0f * std::tan(30 * 3.14159265f / 180));
        return png.at(int(320 + x * k), int(180 - (y - 1) * k));
    };
    float plain = brightness(at(-3, 2.2f)), flat = brightness(at(-1, 2.2f)), lean = brightness(at(1, 2.2f));
    float shaded = brightness(at(3, 2.2f));
    EXPECT_NEAR(flat, plain, 0.08f) << "a flat map changes nothing";
    EXPECT_LT(lean, flat * 0.75f) << "turned from the light, it darkens";
    EXPECT_GT(lean, flat * 0.3f);
    EXPECT_LT(shaded, flat * 0.7f) << "the crevice shade darkens";
    EXPECT_LT(brightness(at(1, -0.2f)), brightness(at(-1, -0.2f)) * 0.75f) << "on the mesh's own coordinates too";
}

}  // namespace

TEST_F(WindowedRender, ReliefMapsBendTheLightAndShadeCrevices) {
    reliefWalls(rt);
    rt.stepFrames(2);
    expectRelief(shot("relief.png"));
}

TEST_F(WindowedRenderEs, ReliefMapsWorkOnAnEsContext) {
    reliefWalls(rt);
    rt.stepFrames(2);
    expectRelief(shot("relief-es.png"));
}
