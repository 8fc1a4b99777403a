/*
 * Draws a sprite or a plain colour into the widget's screen rect. The colour is multiplied by the
 * tint, the rect is narrowed to the sprite's aspect if asked, then cut by the fill. What is left
 * goes out as one quad or, with a border and no fill mode, as up to nine.
 */
#include "platform/engine/ui/Image.h"

#include <algorithm>

#include "platform/engine/render/UIDrawList.h"

namespace engine {

void Image::reflect(TypeBuilder<Image>& t) {
    t.ENGINE_FIELD(Image, sprite)
        .ENGINE_FIELD(Image, color)
        .ENGINE_FIELD(Image, raycastTarget)
        .ENGINE_FIELD(Image, border)
        .ENGINE_FIELD(Image, fill)
        .ENGINE_FIELD(Image, fillAmount)
        .ENGINE_FIELD(Image, preserveAspect);
}

void Image::draw(UIDrawList& out, const Rect& self, UISystem&) {
    ScreenRect r = self.screenRect();
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    if (c.a <= 0 || r.empty()) return;
    const Texture* tex = sprite.get();
    if (preserveAspect && tex && tex->height > 0 && r.h > 0) {
        float aspect = float(tex->width) / tex->height;
        // The rect is wider than the sprite, so the height rules: a 2:1 sprite in a 300 by 100
        // rect becomes 200 wide, moved in by 50.
        if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            r.x += (r.w - w) / 2, r.w = w;
        } else {
            float h = r.w / aspect;
            r.y += (r.h - h) / 2, r.h = h;
        }
    }
    Vec4 uv(0, 0, 1, 1);
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fill == ImageFill::Horizontal) {
        r.w *= amount;
        uv.z = amount;
    } else if (fill == ImageFill::Vertical) {
        float h = r.h * amount;
        // y runs down, so the top edge moves to keep the bottom in place. The texture's top is cut
        // by the same share, which crops the picture instead of squashing it.
        r.y += r.h - h, r.h = h;
        uv.y = 1 - amount;
    }
    if (r.empty()) return;
    bool sliced = tex && fill == ImageFill::None && (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0);
    if (!sliced) {
        out.quad(tex, r, uv, c);
        return;
    }
    // Nine slices: border in sprite pixels drawn at the canvas scale, shrunk if the rect is small.
    float s = self.scale();
    float l = border.x * s, t = border.y * s, rr = border.z * s, b = border.w * s;
    // Opposite borders too big for the rect shrink by one factor: 30 + 30 in a width of 40 becomes
    // 20 + 20, so the corners meet without overlapping.
    float kx = (l + rr) > r.w ? r.w / (l + rr) : 1, ky = (t + b) > r.h ? r.h / (t + b) : 1;
    l *= kx, rr *= kx, t *= ky, b *= ky;
    float xs[4] = {r.x, r.x + l, r.x + r.w - rr, r.x + r.w};
    float ys[4] = {r.y, r.y + t, r.y + r.h - b, r.y + r.h};
    float us[4] = {0, border.x / tex->width, 1 - border.z / tex->width, 1};
    float vs[4] = {0, border.y / tex->height, 1 - border.w / tex->height, 1};
    uint32_t rgba = UIDrawList::pack(c);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                out.quad(tex, xs[i], ys[j], xs[i + 1], ys[j + 1], Vec4(us[i], vs[j], us[i + 1], vs[j + 1]), rgba);
}

}  // namespace engine
