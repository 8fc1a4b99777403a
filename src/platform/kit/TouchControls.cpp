/*
 * Fades the touch controls to the player's chosen opacity, hides them while the pointer is
 * captured and can pause the game. onFirstFrame loads the stored opacity and calls collect, which
 * lists the images to tint and the control rects to hide. onFrame then works from those two lists,
 * so controls added later are not picked up.
 */
#include "platform/kit/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Input.h"
#include "platform/kit/TouchLookArea.h"
#include "platform/kit/TouchStick.h"

namespace kit {

engine::Ref<TouchControls> TouchControls::active_;

void TouchControls::reflect(engine::TypeBuilder<TouchControls>& t) {
    t.ENGINE_FIELD(TouchControls, opacity)
        .ENGINE_FIELD(TouchControls, controlsRoot)
        .ENGINE_FIELD(TouchControls, hideWhenPointerCaptured)
        .ENGINE_FIELD(TouchControls, handlePause)
        .ENGINE_FIELD(TouchControls, pausedPanel)
        .ENGINE_FIELD(TouchControls, paused)
        .ENGINE_FIELD(TouchControls, shown)
        .method("SetOpacity", &TouchControls::SetOpacity)
        .method("TogglePause", &TouchControls::TogglePause)
        .executionOrder(-300);
}

TouchControls* TouchControls::active() { return active_.get(); }

void TouchControls::collect() {
    images_.clear();
    engine::GameObject* root = controlsRoot ? controlsRoot.get() : &gameObject();
    // Only the controls themselves fade: a HUD under the same canvas keeps its own look.
    for (auto* img : root->getComponentsInChildren<engine::Image>(true)) {
        TouchButton* owner = nullptr;
        bool control = false;
        // Climbs from the image to the root, which is itself tested before the loop stops. The
        // nearest button becomes the owner, so a label inside a button lights up with it; an image
        // with no control above it is left out.
        for (engine::GameObject* o = &img->gameObject(); o; o = o->parent()) {
            if (!owner) owner = o->getComponent<TouchButton>();
            control = control || owner || o->getComponent<TouchStick>() || o->getComponent<TouchLookArea>();
            if (o == root) break;
        }
        if (control) images_.push_back({img, owner, img->color.a});
    }
    controls_.clear();
    // The alphas read below are kept as the authored ones, so collect has to run while the
    // controls are not hidden, or zeros would be stored.
    hidden_ = false;
    for (auto* r : root->getComponentsInChildren<engine::Rect>(true)) {
        engine::GameObject& o = r->gameObject();
        if (o.getComponent<TouchButton>() || o.getComponent<TouchStick>() || o.getComponent<TouchLookArea>())
            controls_.push_back({r, r->alpha});
    }
}

void TouchControls::onFirstFrame() {
    active_ = this;
    auto& prefs = engine::Prefs::active();
    if (prefs.hasKey(kOpacityKey)) {
        float v = prefs.getFloat(kOpacityKey);
        // The stored value may lie outside the range or not be a number. The floor of 0.15 keeps
        // the controls from being faded out completely.
        if (std::isfinite(v)) opacity = std::clamp(v, 0.15f, 1.0f);
    }
    collect();
}

void TouchControls::SetOpacity(float value) {
    if (!std::isfinite(value)) return;
    opacity = std::clamp(value, 0.15f, 1.0f);
    engine::Prefs::active().setFloat(kOpacityKey, opacity);
}

void TouchControls::TogglePause() {
    paused = !paused;
    runtime().time().timeScale = paused ? 0.0f : 1.0f;
    if (auto* p = pausedPanel.get()) p->setActive(paused);
}

void TouchControls::onFrame() {
    auto& in = runtime().system<engine::Input>();
    // The back button only resumes; it cannot start a pause.
    if (handlePause && (in.actionDown("pause") || (paused && in.backPressed()))) TogglePause();
    shown = !(hideWhenPointerCaptured && in.pointerCaptured());
    // shown and hidden_ are normally opposites, so equal values mean that visibility has just
    // changed. Rect alphas are written only then, not every frame.
    if (shown == hidden_) {
        hidden_ = !shown;
        for (auto& c : controls_)
            if (engine::Rect* r = c.rect.get()) r->alpha = hidden_ ? 0.0f : c.authoredAlpha;
    }
    float a = alpha();
    for (auto& f : images_) {
        engine::Image* img = f.image.get();
        if (!img) continue;
        bool lit = f.button && (f.button->held || f.button->on);
        // A held or toggled control is drawn stronger: an opacity of 0.15 becomes 0.375, and the
        // default of 0.65 reaches the cap of 1.
        float k = lit ? std::min(1.0f, a * 1.5f + 0.15f) : a;
        img->tint = engine::Color{1, 1, 1, k};
    }
}

}  // namespace kit
