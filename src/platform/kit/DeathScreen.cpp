#include "platform/kit/DeathScreen.h"

#include <algorithm>

#include "platform/engine/Runtime.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

void DeathScreen::reflect(engine::TypeBuilder<DeathScreen>& t) {
    t.ENGINE_FIELD(DeathScreen, overlay)
        .ENGINE_FIELD(DeathScreen, fade)
        .ENGINE_FIELD(DeathScreen, caption)
        .ENGINE_FIELD(DeathScreen, redSeconds)
        .ENGINE_FIELD(DeathScreen, darkSeconds)
        .ENGINE_FIELD(DeathScreen, shown)
        .ENGINE_FIELD(DeathScreen, shownSince)
        // After the managers: a match respawns its player within the frame it is seen dead.
        .executionOrder(250);
}

engine::Color DeathScreen::washAt(float t) const {
    const engine::Color first{0.6f, 0.03f, 0.02f, 0.45f}, red{0.55f, 0.02f, 0.02f, 0.72f}, dark{0.05f, 0.0f, 0.0f, 0.93f};
    auto mix = [](const engine::Color& a, const engine::Color& b, float k) {
        k = std::clamp(k, 0.0f, 1.0f);
        return engine::Color{a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
    };
    if (t < redSeconds) return mix(first, red, t / std::max(redSeconds, 1e-3f));
    return mix(red, dark, (t - redSeconds) / std::max(darkSeconds, 1e-3f));
}

void DeathScreen::show(bool on) {
    shown = on;
    engine::GameObject* o = overlay.get();
    if (on) {
        shownSince = float(runtime().time().time);
        hidden_.clear();
        // Everything else on this canvas is the live HUD and the controls: out of the way.
        for (auto& child : gameObject().children())
            if (child.get() != o && child->activeSelf()) {
                hidden_.emplace_back(child.get());
                child->setActive(false);
            }
    } else {
        for (auto& h : hidden_)
            if (engine::GameObject* g = h.get()) g->setActive(true);
        hidden_.clear();
    }
    if (o) o->setActive(on);
}

void DeathScreen::onDisabled() {
    deadFrames_ = 0;
    if (shown) show(false);
}

void DeathScreen::onFrame() {
    const PlayerCharacter* pc = PlayerCharacter::Instance.get();
    const bool dead = pc && pc->dead;
    deadFrames_ = dead ? deadFrames_ + 1 : 0;
    // Only a death that outlasts the frame it happened in: a match's respawn comes within it.
    if ((deadFrames_ >= 2) != shown) show(!shown);
    if (!shown) return;
    const float t = float(runtime().time().time) - shownSince;
    if (engine::Image* f = fade.get()) f->color = washAt(t);
    if (engine::Label* c = caption.get()) c->color.a = std::clamp(t / 0.35f, 0.0f, 1.0f);
}

}  // namespace kit
