// What levels need of the renderer, through a real GL context (SDL's offscreen driver):
// the sun's shadow map and its setting, point lights at night, world-laid textures and
// additive quads, on desktop GL and on GLES 3.0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/window/Window.h"

using namespace engine;

// Mesa's drivers keep allocations past their unloading that no caller can free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    float lum(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        return (p[0] + p[1] + p[2]) / (3 * 255.f);
    }
};

class LevelLook : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        WindowOptions o;
        o.width = 640;
        o.height = 360;
        o.hidden = true;
        o.audio = false;
        o.vsync = false;
        o.gles = GetParam();
        std::string error;
        window = &rt.system<Window>();
        if (!window->open(rt, o, &error)) GTEST_SKIP() << "no GL here: " << error;
        dir = std::filesystem::temp_directory_path() / ("sortie_look_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    Shot shot() {
        std::string path = (dir / "shot.png").string(), error;
        EXPECT_TRUE(window->screenshot(path, &error)) << error;
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Shot s;
        if (auto t = Texture::decode(bytes.data(), bytes.size(), path, &error)) s = {t->width, t->height, t->pixels};
        return s;
    }
    MeshRenderer& box(Vec3 at, Vec3 size, Color c) {
        GameObject& o = rt.createObject("Box");
        o.transform().setPosition(at);
        o.transform().setLocalScale(size);
        auto* r = o.addComponent<MeshRenderer>();
        r->mesh = Mesh::load("primitive:cube");
        r->material.color = c;
        return *r;
    }
    // Looking straight down on a white yard: screen right is +x, screen up is +z,
    // about 15.6 pixels a metre at the ground.
    void yard(Color ambient) {
        GameObject& cam = rt.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>()->farClip = 100;
        cam.transform().setPosition({0, 20, 0});
        cam.transform().setEulerAngles({90, 0, 0});
        rt.createObject("Air").addComponent<RenderSettings>()->ambient = ambient;
        box({0, -0.5f, 0}, {60, 1, 60}, {0.9f, 0.9f, 0.9f, 1});
    }
    static int px(float worldX) { return 320 + int(worldX * 15.6f); }

    Runtime rt{{.fixedFrameTime = 1.0 / 60}};
    Window* window = nullptr;
    std::filesystem::path dir;
};

TEST_P(LevelLook, TheSunCastsShadowsUnlessTurnedOff) {
    yard({0.3f, 0.3f, 0.3f, 1});
    box({0, 2, 0}, {1, 4, 12}, {0.5f, 0.5f, 0.5f, 1});
    GameObject& sun = rt.createObject("Sun");
    auto* l = sun.addComponent<Light>();
    l->shadows = true;
    sun.transform().setEulerAngles({45, 90, 0});  // shining toward +x: the shadow lies east
    rt.stepFrames(2);
    Shot on = shot();
    float lit = on.lum(px(-3), 180), shade = on.lum(px(3), 180), past = on.lum(px(7), 180);
    EXPECT_LT(shade, lit * 0.7f) << "lit " << lit << " shadowed " << shade;
    EXPECT_GT(past, lit * 0.9f) << "the shadow ends about as far out as the wall is high";
    EXPECT_GT(window->renderer().stats().shadowDrawCalls, 0);

    window->renderer().setShadows(false);
    rt.stepFrames(1);
    Shot off = shot();
    EXPECT_NEAR(off.lum(px(3), 180), off.lum(px(-3), 180), 0.03f);
    EXPECT_EQ(window->renderer().stats().shadowDrawCalls, 0);
}

TEST_P(LevelLook, PointLightsLightTheNight) {
    yard({0.05f, 0.05f, 0.08f, 1});
    GameObject& moon = rt.createObject("Moon");
    moon.addComponent<Light>()->intensity = 0.1f;
    moon.transform().setEulerAngles({60, 0, 0});
    GameObject& lamp = rt.createObject("Lamp");
    auto* l = lamp.addComponent<Light>();
    l->type = LightType::Point;
    l->range = 8;
    l->intensity = 2;
    l->color = {1, 0.8f, 0.5f, 1};
    lamp.transform().setPosition({-4, 3, 0});
    rt.stepFrames(2);
    Shot s = shot();
    float under = s.lum(px(-4), 180), far = s.lum(px(6), 180);
    EXPECT_GT(under, far + 0.3f) << "under the lamp " << under << ", out of its reach " << far;
    // Warm light: more red than blue under it.
    const uint8_t* p = &s.px[(size_t(180) * s.w + px(-4)) * 4];
    EXPECT_GT(p[0], p[2] + 40);
    // Switched off, the yard goes dark.
    lamp.setActive(false);
    rt.stepFrames(1);
    EXPECT_LT(shot().lum(px(-4), 180), 0.2f);
}

TEST_P(LevelLook, TexturesLieInWorldSpaceAndFlashesAddLight) {
    yard({1, 1, 1, 1});
    // A two-tone texture, one repeat every 2 m across the yard, whatever the box's scale.
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (int i = 0; i < 16; ++i) {
        uint8_t v = (i % 4) < 2 ? 255 : 40;
        rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = v;
        rgba[i * 4 + 3] = 255;
    }
    auto tex = Texture::fromPixels(4, 4, rgba, "stripes");
    tex->filter = false;
    MeshRenderer& floor = box({0, 0.01f, 0}, {30, 0.02f, 30}, {1, 1, 1, 1});
    floor.material.texture = tex;
    floor.material.tiling = 2;
    floor.material.unlit = true;
    // A dim wall to the north with an additive flash over it.
    box({0, 0.5f, 6}, {4, 1, 0.5f}, {0.1f, 0.1f, 0.1f, 1}).material.unlit = true;
    MeshRenderer& flash = box({0, 2, 6}, {1.5f, 0.05f, 1.5f}, {0.9f, 0.7f, 0.2f, 1});
    flash.material.additive = true;
    flash.material.unlit = true;
    rt.stepFrames(2);
    Shot s = shot();
    // Stripes a metre wide: bright at 0.5 m, dark at 1.5 m, bright again at 2.5 m.
    EXPECT_GT(s.lum(px(0.5f), 140), 0.8f);
    EXPECT_LT(s.lum(px(1.5f), 140), 0.3f);
    EXPECT_GT(s.lum(px(2.5f), 140), 0.8f);
    // The flash brightens the dark wall behind it instead of covering it.
    int wallY = 180 - int(6 * 15.6f * 20 / 18);  // nearer the camera at 2 m up
    EXPECT_GT(s.lum(320, wallY), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Gl, LevelLook, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GLES3" : "GL33"; });

}  // namespace
