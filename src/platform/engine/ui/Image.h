#pragma once
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Widget.h"

namespace engine {

enum class ImageFill { None = 0, Horizontal = 1, Vertical = 2 };
template <>
struct EnumNames<ImageFill> {
    static constexpr std::array<std::string_view, 3> names{"None", "Horizontal", "Vertical"};
};

// A picture or a plain coloured panel filling its rect. With a border it stretches
// as nine slices (corners kept), so one rounded sprite serves every panel size.
class Image : public Widget {
    ENGINE_TYPE(Image)
    static void reflect(TypeBuilder<Image>& t);

    TextureRef sprite;  // none: a solid colour
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
    Vec4 border{0, 0, 0, 0};  // left, top, right, bottom in sprite pixels
    ImageFill fill = ImageFill::None;
    float fillAmount = 1;     // 0..1 from the left or the bottom (health bars)
    bool preserveAspect = false;

    // Set each frame by the button or toggle it belongs to (pressed, disabled...).
    Color tint{1, 1, 1, 1};

    bool blocksPointer() const override { return raycastTarget; }
    void draw(UIDrawList& out, const Rect& self, UISystem& ui) override;
};

}  // namespace engine
