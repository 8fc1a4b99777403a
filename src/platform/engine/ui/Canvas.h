#pragma once
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// The root of a UI tree: fills the screen and scales canvas units so a layout made for
// the reference size reads the same on any phone. Higher sort orders draw on top.
// A canvas inside another canvas's tree is an ordinary rect of that tree.
class Canvas : public Component {
    ENGINE_TYPE(Canvas)
    static void reflect(TypeBuilder<Canvas>& t);

    float referenceWidth = 1280;
    float referenceHeight = 720;
    float matchWidthOrHeight = 0.5f;  // 0: follow the width, 1: follow the height
    int sortOrder = 0;

    float scaleFor(float screenWidth, float screenHeight) const;

    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace engine
