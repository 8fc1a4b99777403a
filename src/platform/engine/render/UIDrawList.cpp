/*
 * Collects the interface's quads in drawing order and groups them into batches. The current clip,
 * fade and solid texel apply to quads added after they are set.
 */
#include "platform/engine/render/UIDrawList.h"

#include <algorithm>

namespace engine {

uint32_t UIDrawList::pack(Color c) {
    // Rounds to nearest: 0.5 becomes 127.5 + 0.5, stored as 128.
    auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

void UIDrawList::quad(const Texture* texture, const ScreenRect& r, Vec4 uv, Color color) {
    quad(texture, r.x, r.y, r.x + r.w, r.y + r.h, uv, pack(color));
}

void UIDrawList::quad(const Texture* texture, float x0, float y0, float x1, float y1, Vec4 uv, uint32_t rgba) {
    if (alpha_ < 1) {
        // Only the top byte changes: alpha 200 faded by 0.5 becomes 100.
        uint32_t a = uint32_t(float(rgba >> 24) * std::max(0.0f, alpha_) + 0.5f);
        rgba = (rgba & 0x00FFFFFFu) | a << 24;
    }
    if ((rgba >> 24) == 0) return;
    if (!texture && solid_) {
        texture = solid_;
        // Both uv corners are the same point, so the whole quad samples one texel.
        uv = {solidUv_.x, solidUv_.y, solidUv_.x, solidUv_.y};
    }
    // Fully clipped quads cost nothing downstream.
    if (x1 <= clip_.x || y1 <= clip_.y || x0 >= clip_.x + clip_.w || y0 >= clip_.y + clip_.h) return;
    UIBatch* b = batches.empty() ? nullptr : &batches.back();
    // Only the last batch may grow; joining an earlier one would change what overlaps what.
    if (!b || b->view || b->texture != texture || b->clip.x != clip_.x || b->clip.y != clip_.y || b->clip.w != clip_.w ||
        b->clip.h != clip_.h) {
        batches.push_back({texture, clip_, uint32_t(quadCount()), 0, nullptr, nullptr, {}});
        b = &batches.back();
    }
    vertices.push_back({x0, y0, uv.x, uv.y, rgba});
    vertices.push_back({x1, y0, uv.z, uv.y, rgba});
    vertices.push_back({x1, y1, uv.z, uv.w, rgba});
    vertices.push_back({x0, y1, uv.x, uv.w, rgba});
    b->quadCount++;
}

void UIDrawList::modelView(const ModelFraming& framing, GameObject& root, const ScreenRect& rect) {
    // The list keeps pointers to framing and root, so both must outlive its use.
    batches.push_back({nullptr, clip_, uint32_t(quadCount()), 0, &framing, &root, rect});
}

}  // namespace engine
