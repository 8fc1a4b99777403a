#pragma once
// The on-screen controls of the gameplay scene's MobCanvas: it sets their opacity, hides them
// while a mouse has the pointer captured, and hands the player's input to the widgets.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Rect.h"
#include "platform/kit/TouchButton.h"

namespace kit {

class TouchControls : public engine::Component {
    ENGINE_TYPE(TouchControls)
    static void reflect(engine::TypeBuilder<TouchControls>& t);

    float opacity = 0.65f;  // 0.15..1; stored under kOpacityKey
    engine::Ref<engine::GameObject> controlsRoot;  // the widgets it fades (default: its own object)
    bool handlePause = false;  // no game manager around (the sandbox): pause it ourselves
    engine::Ref<engine::GameObject> pausedPanel;
    bool paused = false;
    bool hideWhenPointerCaptured = true;
    bool shown = true;

    static constexpr const char* kOpacityKey = "ControlsOpacity";

    void onFirstFrame() override;
    void onFrame() override;
    void SetOpacity(float value);  // stores it
    void TogglePause();

    // Effective alpha widgets draw with this frame (0 while hidden).
    float alpha() const { return shown ? opacity : 0.0f; }
    static TouchControls* active();

private:
    void collect();
    static engine::Ref<TouchControls> active_;
    struct Faded {
        engine::Ref<engine::Image> image;
        engine::Ref<TouchButton> button;
        float baseAlpha;
    };
    std::vector<Faded> images_;
    // Each control's own rect, with its authored fade: hiding takes its labels along too.
    struct Hidden {
        engine::Ref<engine::Rect> rect;
        float authoredAlpha;
    };
    std::vector<Hidden> controls_;
    bool hidden_ = false;
};

}  // namespace kit
