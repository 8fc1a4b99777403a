/*
 * Draws the profiler panel as quads near the top left of the screen: a line of averages, a stacked
 * bar graph of recent frames and a table with one row per section. Sizes scale with the screen
 * height, and y moves down after each block. The labels share one stack buffer, so each string
 * must be drawn before the next is formatted.
 */
#include "platform/engine/ui/ProfilerOverlay.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/ui/Font.h"
#include "platform/engine/render/UIDrawList.h"

namespace engine {

namespace {

// Red goes in the lowest byte and alpha in the highest. Arguments must stay within 0..255, or they
// spill into the next channel.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }

// One colour per section, in the order of ProfileSection.
constexpr uint32_t kColors[kProfileSections] = {
    rgba(240, 90, 80),   rgba(240, 170, 60),  rgba(90, 170, 250), rgba(200, 120, 230), rgba(120, 220, 200),
    rgba(250, 230, 90),  rgba(140, 230, 110), rgba(130, 110, 250), rgba(150, 150, 160), rgba(70, 70, 80)};

// Here y is the top of the line, and the baseline lies the font's ascent below it. Glyph metrics
// are scaled from the bake size to the wanted size. Returns the pen's x after the last glyph.
float text(UIDrawList& out, const Font& font, float x, float y, float size, const char* s, uint32_t color) {
    float u = size / Font::kBakeSize;
    float base = y + font.ascent * u;
    float pen = x;
    for (const char* c = s; *c; ++c) {
        // Each byte is looked up as one code point; the cast keeps bytes above 127 from turning
        // into huge values where char is signed.
        uint32_t cp = uint8_t(*c);
        const Font::Glyph* g = font.glyph(cp);
        if (!g) continue;
        // A space draws nothing but still advances the pen below.
        if (cp != ' ')
            out.quad(font.atlas.get(), pen + g->x0 * u, base + g->y0 * u, pen + g->x1 * u, base + g->y1 * u,
                     Vec4(g->u0, g->v0, g->u1, g->v1), color);
        pen += g->advance * u;
    }
    return pen;
}

}  // namespace

void ProfilerOverlay::draw(const FrameProfiler& p, UIDrawList& out, const Font& font, float, float screenHeight) {
    // The scale is 1 at a height of 720 and 1.5 at 1080; it stops shrinking below 360.
    const float s = std::max(screenHeight / 720.f, 0.5f);
    const float pad = 8 * s, line = 17 * s, graphH = 70 * s;
    const int bars = std::min(300, FrameProfiler::kHistory);  // 5 s at 60 fps
    const float barW = std::max(1.f, s);
    const float w = std::max(bars * barW, 400 * s) + 2 * pad;
    // Adds up the same steps that y takes below, so a new block must be added in both places.
    const float h = pad + line + graphH + pad + line * kProfileSections + pad;
    const float x0 = 8 * s, y0 = 8 * s;
    // Opens the clip wide, so one left by earlier drawing cannot cut the panel.
    out.setClip({0, 0, 1e9f, 1e9f});
    out.quad(nullptr, x0, y0, x0 + w, y0 + h, Vec4(0), rgba(0, 0, 0, 170));

    FrameProfiler::Summary sum = p.summary(30);
    char buf[96];
    // A zero mean shows 0 fps instead of dividing by zero.
    float fps = sum.meanMs > 0 ? 1000.f / sum.meanMs : 0;
    std::snprintf(buf, sizeof buf, "frame %.2f ms   work %.2f ms   %.0f fps", double(sum.meanMs),
                  double(sum.meanWorkMs), double(fps));
    float y = y0 + pad;
    text(out, font, x0 + pad, y, 14 * s, buf, rgba(255, 255, 255));
    y += line;

    // The graph: one bar per frame, newest on the right; work stacked by section, then idle.
    const float scaleMs = 33.3f;  // full height: two frames at 60 fps
    const float gx = x0 + pad, gy = y + graphH;
    // The guide line marks 16.67 ms, about half the graph's height.
    out.quad(nullptr, gx, gy - graphH * (16.67f / scaleMs), gx + bars * barW, gy - graphH * (16.67f / scaleMs) + s,
             Vec4(0), rgba(255, 255, 255, 90));
    int have = std::min(p.recordedFrames(), bars);
    for (int i = 0; i < have; ++i) {
        const FrameProfiler::Frame& f = p.frame(i);
        // Index 0 lands in the rightmost slot; with fewer frames than bars, the left side stays
        // empty.
        float bx = gx + float(bars - 1 - i) * barW;
        float top = gy;
        for (int k = 0; k < kProfileSections; ++k) {
            float hh = std::min(f.ms[size_t(k)] / scaleMs, 1.f) * graphH;
            if (hh <= 0) continue;
            // The stack grows upwards and stops at the graph's top. At scale 1, 10 ms takes about
            // 21 of the 70 units, and a frame over 33.3 ms is cut off there.
            float nt = std::max(top - hh, gy - graphH);
            out.quad(nullptr, bx, nt, bx + barW, top, Vec4(0), kColors[k]);
            top = nt;
        }
    }
    y += graphH + pad;

    // Each section's mean and share of the work, in columns.
    float work = std::max(sum.meanWorkMs, 1e-6f);
    const float nameX = x0 + pad + 16 * s, msX = x0 + pad + 110 * s, shareX = x0 + pad + 200 * s;
    for (int k = 0; k < kProfileSections; ++k) {
        out.quad(nullptr, x0 + pad, y + 3 * s, x0 + pad + 10 * s, y + 13 * s, Vec4(0), kColors[k]);
        float ms = sum.meanSectionMs[size_t(k)];
        std::string_view name = profileSectionName(ProfileSection(k));
        // The name is a string_view, which need not end in a zero, so its length is passed along.
        std::snprintf(buf, sizeof buf, "%.*s", int(name.size()), name.data());
        text(out, font, nameX, y, 13 * s, buf, rgba(230, 230, 230));
        std::snprintf(buf, sizeof buf, "%.3f ms", double(ms));
        text(out, font, msX, y, 13 * s, buf, rgba(230, 230, 230));
        // Idle time is not part of the work, so it gets no share.
        if (ProfileSection(k) != ProfileSection::Idle) {
            std::snprintf(buf, sizeof buf, "%.1f%%", double(100 * ms / work));
            text(out, font, shareX, y, 13 * s, buf, rgba(230, 230, 230));
        }
        if (float off = sum.meanWorkerMs[size_t(k)]; off > 0) {
            std::snprintf(buf, sizeof buf, "+%.3f ms worker", double(off));
            text(out, font, shareX + 60 * s, y, 13 * s, buf, rgba(180, 200, 230));
        }
        y += line;
    }
}

}  // namespace engine
