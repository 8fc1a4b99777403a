#pragma once
// The quads and model views drawn over the world, in screen pixels.
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/render/ScreenRect.h"

namespace engine {

class GameObject;
class Texture;
struct ModelFraming;

struct UIVertex {
    float x, y, u, v;
    uint32_t rgba;  // r in the low byte
};

// A run of quads that share a texture and a clip rect, or a 3D model view.
struct UIBatch {
    const Texture* texture = nullptr;  // nullptr: plain colour
    ScreenRect clip;
    uint32_t firstQuad = 0, quadCount = 0;
    const ModelFraming* view = nullptr;  // set: draw the objects under `viewRoot` into `rect` instead
    GameObject* viewRoot = nullptr;
    ScreenRect rect;
};

// What the interface draws this frame, in screen pixels. Built without GL; the renderer uploads it.
class UIDrawList {
public:
    void clear() {
        vertices.clear();
        batches.clear();
    }
    void setClip(const ScreenRect& clip) { clip_ = clip; }
    // Every quad until the next call is faded by this (a panel fading in).
    void setAlpha(float alpha) { alpha_ = alpha; }
    // Plain colour quads sample this white texel, so they batch with the text beside them.
    void setSolid(const Texture* texture, Vec2 uv) { solid_ = texture, solidUv_ = uv; }
    const ScreenRect& clip() const { return clip_; }
    void quad(const Texture* texture, const ScreenRect& r, Vec4 uv, Color color);  // uv: u0, v0, u1, v1
    void quad(const Texture* texture, float x0, float y0, float x1, float y1, Vec4 uv, uint32_t rgba);
    void modelView(const ModelFraming& framing, GameObject& root, const ScreenRect& rect);
    size_t quadCount() const { return vertices.size() / 4; }

    static uint32_t pack(Color c);

    std::vector<UIVertex> vertices;
    std::vector<UIBatch> batches;

private:
    ScreenRect clip_{0, 0, 1e9f, 1e9f};
    float alpha_ = 1;
    const Texture* solid_ = nullptr;
    Vec2 solidUv_{0};
};

}  // namespace engine
