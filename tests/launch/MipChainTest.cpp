// The mipmap levels the renderer makes itself: their sizes, their filter, and that they are
// the levels the GL would have made of the same picture.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <random>

#include "platform/engine/Runtime.h"
#include "platform/engine/render/MipChain.h"
#include "platform/engine/window/Window.h"

using namespace engine;

// Mesa's drivers keep allocations past their unloading that no caller can free.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

std::vector<uint8_t> noise(int w, int h, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (auto& p : px) p = uint8_t(rng());
    return px;
}

TEST(MipChain, LevelSizesFollowTheGl) {
    struct Case {
        int w, h, levels;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {1, 8, 4}, {5, 3, 3}, {64, 64, 7}, {96, 96, 7}, {320, 140, 9}, {1024, 1024, 11}};
    for (const Case& c : cases) {
        EXPECT_EQ(MipChain::levels(c.w, c.h), c.levels) << c.w << "x" << c.h;
        // Halving down to one texel takes exactly that many steps, at GL's sizes.
        std::vector<uint8_t> level = noise(c.w, c.h, 1), next;
        int w = c.w, h = c.h, steps = 1;
        while (w > 1 || h > 1) {
            MipChain::halve(level.data(), w, h, next);
            w = MipChain::below(w), h = MipChain::below(h);
            ASSERT_EQ(next.size(), size_t(w) * size_t(h) * 4) << c.w << "x" << c.h << " step " << steps;
            level.swap(next);
            ++steps;
        }
        EXPECT_EQ(steps, c.levels) << c.w << "x" << c.h;
    }
}

TEST(MipChain, FilterRoundsAndSamplesTexelCentres) {
    // One channel of interest (red); the others carry fixed values that must pass unchanged.
    struct Case {
        const char* what;
        int w, h;
        std::vector<int> red;       // source, rows in order
        std::vector<int> expected;  // the level below
    } cases[] = {
        {"a pair's mean rounds up", 2, 1, {0, 1}, {1}},
        {"pairs across, then the two rows", 2, 2, {0, 1, 1, 0}, {1}},
        {"no bias on even sums", 2, 2, {10, 20, 30, 40}, {25}},
        {"a column halves too", 1, 2, {200, 101}, {151}},
        {"three to one is the middle texel", 3, 1, {9, 120, 250}, {120}},
        // Five to two: the centres fall a quarter in from each end, 0.75 and 3.25 texels.
        {"five to two weighs the neighbours", 5, 1, {0, 100, 0, 200, 0}, {75, 150}},
        {"a ramp stays a ramp", 4, 1, {0, 64, 128, 192}, {32, 160}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> src(size_t(c.w) * size_t(c.h) * 4), out;
        for (size_t i = 0; i < c.red.size(); ++i) {
            src[i * 4] = uint8_t(c.red[i]);
            src[i * 4 + 1] = 7, src[i * 4 + 2] = 99, src[i * 4 + 3] = 255;
        }
        MipChain::halve(src.data(), c.w, c.h, out);
        ASSERT_EQ(out.size(), c.expected.size() * 4) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(int(out[i * 4]), c.expected[i]) << c.what << ", texel " << i;
            EXPECT_EQ(int(out[i * 4 + 1]), 7) << c.what;
            EXPECT_EQ(int(out[i * 4 + 2]), 99) << c.what;
            EXPECT_EQ(int(out[i * 4 + 3]), 255) << c.what;
        }
    }
}

// What a player sees must not change with who made the levels: the chain equals the one the
// GL makes of the same picture (exactly on the software GL we test on; a texel's rounding
// apart on any other).
TEST(MipChain, MatchesTheGlsOwnLevels) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "1", 0);
    Runtime rt;
    WindowOptions opt;
    opt.width = 64, opt.height = 64;
    opt.hidden = true, opt.audio = false, opt.vsync = false;
    std::string error;
    Window& window = rt.system<Window>();
    if (!window.open(rt, opt, &error)) GTEST_SKIP() << "no GL here: " << error;
    if (!epoxy_is_desktop_gl()) GTEST_SKIP() << "levels cannot be read back on GLES";
    struct Case {
        int w, h;
    } cases[] = {{64, 64}, {96, 96}, {320, 140}, {35, 17}, {5, 3}, {1, 8}, {256, 1}, {700, 301}};
    for (const Case& c : cases) {
        std::vector<uint8_t> level = noise(c.w, c.h, uint32_t(c.w * 131 + c.h)), next, gpu;
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.w, c.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int w = c.w, h = c.h, worst = 0;
        for (int l = 1; w > 1 || h > 1; ++l) {
            // Each level from the GL's level above, so one level's rounding does not carry on.
            gpu.assign(size_t(w) * size_t(h) * 4, 0);
            glGetTexImage(GL_TEXTURE_2D, l - 1, GL_RGBA, GL_UNSIGNED_BYTE, gpu.data());
            MipChain::halve(gpu.data(), w, h, next);
            w = MipChain::below(w), h = MipChain::below(h);
            gpu.assign(size_t(w) * size_t(h) * 4, 0);
            glGetTexImage(GL_TEXTURE_2D, l, GL_RGBA, GL_UNSIGNED_BYTE, gpu.data());
            for (size_t i = 0; i < gpu.size(); ++i) worst = std::max(worst, std::abs(int(gpu[i]) - int(next[i])));
        }
        glDeleteTextures(1, &id);
        EXPECT_LE(worst, 1) << c.w << "x" << c.h;
    }
    window.close();
}

}  // namespace
