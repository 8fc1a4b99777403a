#include "platform/engine/ui/SafeArea.h"

#include <algorithm>
#include <array>

#include "platform/engine/Reflection.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

void SafeArea::reflect(TypeBuilder<SafeArea>& t) {
    t.ENGINE_FIELD(SafeArea, margin).ENGINE_FIELD(SafeArea, shrinkToFit);
}

namespace {
constexpr size_t kMaxCovers = 8;  // banners on a screen: a handful at most

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
}  // namespace

ScreenRect SafeArea::freeArea(const ScreenRect& area, const std::vector<ScreenRect>& covers, Vec2 need, float* scale,
                              const ScreenRect* current) {
    if (scale) *scale = 1;
    std::array<ScreenRect, kMaxCovers> in{};
    size_t n = 0;
    for (const ScreenRect& c : covers) {
        ScreenRect cut = c.intersect(area);
        if (!cut.empty() && n < in.size()) in[n++] = cut;
    }
    if (n == 0) return area;
    // Every largest free rectangle has each side on the area's edge or on a cover's edge.
    std::array<float, kMaxCovers + 1> xs0{}, xs1{}, ys0{}, ys1{};
    xs0[0] = area.x, xs1[0] = area.x + area.w, ys0[0] = area.y, ys1[0] = area.y + area.h;
    for (size_t i = 0; i < n; ++i) {
        xs0[i + 1] = in[i].x + in[i].w;
        xs1[i + 1] = in[i].x;
        ys0[i + 1] = in[i].y + in[i].h;
        ys1[i + 1] = in[i].y;
    }
    ScreenRect best{area.x, area.y, 0, 0};
    float bestFit = -1, bestMove = 0, bestArea = -1;
    // How far `current` must go to lie inside r (along each axis, whatever of it fits).
    auto moveInto = [current](const ScreenRect& r) {
        if (!current) return 0.0f;
        auto axis = [](float c0, float c1, float r0, float r1) {
            return c0 < r0 ? r0 - c0 : c1 > r1 ? std::min(c1 - r1, c0 - r0) : 0.0f;
        };
        return axis(current->x, current->x + current->w, r.x, r.x + r.w) +
               axis(current->y, current->y + current->h, r.y, r.y + r.h);
    };
    for (size_t a = 0; a <= n; ++a)
        for (size_t b = 0; b <= n; ++b) {
            if (xs1[b] <= xs0[a]) continue;
            for (size_t c = 0; c <= n; ++c)
                for (size_t d = 0; d <= n; ++d) {
                    if (ys1[d] <= ys0[c]) continue;
                    ScreenRect r{xs0[a], ys0[c], xs1[b] - xs0[a], ys1[d] - ys0[c]};
                    bool clear = true;
                    for (size_t i = 0; i < n && clear; ++i) clear = !overlaps(r, in[i]);
                    if (!clear) continue;
                    float fit = 1;
                    if (need.x > 0) fit = std::min(fit, r.w / need.x);
                    if (need.y > 0) fit = std::min(fit, r.h / need.y);
                    const float size = r.w * r.h, move = moveInto(r);
                    bool better = fit > bestFit + 1e-4f;
                    if (!better && fit > bestFit - 1e-4f)
                        better = move < bestMove - 0.5f || (move < bestMove + 0.5f && size > bestArea);
                    if (better) best = r, bestFit = fit, bestMove = move, bestArea = size;
                }
        }
    if (scale) *scale = std::max(0.0f, bestFit);
    return best;
}

void SafeArea::layout(Rect& self, UISystem& ui) {
    const std::vector<ScreenRect>& covers = ui.covers();
    if (covers.empty()) return;
    const ScreenRect parent = ui.parentRect();
    const float s = self.scale();
    // The margin is kept by growing the covers: the rect may still touch the screen's edges.
    const float m = std::max(0.0f, margin) * s;
    grown_.clear();
    bool touches = false;
    for (const ScreenRect& c : covers) {
        ScreenRect g{c.x - m, c.y - m, c.w + 2 * m, c.h + 2 * m};
        grown_.push_back(g);
        touches = touches || overlaps(g, self.screenRect());
    }
    if (!touches) return;  // laid out clear of every cover already
    const ScreenRect& own = self.screenRect();
    // A stretched axis takes whatever room there is; a fixed one needs its size.
    Vec2 need{self.anchorMin.x == self.anchorMax.x ? own.w : 0, self.anchorMin.y == self.anchorMax.y ? own.h : 0};
    float fit = 1;
    const ScreenRect laidOut = own;
    ScreenRect free = freeArea(parent, grown_, need, &fit, &laidOut);
    if (free.empty()) return;
    self.compute(free, s);
    if (shrinkToFit && fit < 1 && fit > 0) self.compute(free, s * fit);
    // An offset from its anchor may still carry it out of the free part: pushed back in.
    const ScreenRect& r = self.screenRect();
    auto into = [](float r0, float len, float f0, float flen) {
        if (len >= flen) return f0 - r0;
        return r0 < f0 ? f0 - r0 : r0 + len > f0 + flen ? f0 + flen - (r0 + len) : 0.0f;
    };
    self.moveScreen({into(r.x, r.w, free.x, free.w), into(r.y, r.h, free.y, free.h)});
}

}  // namespace engine
