/*
 * Hides a HUD rect by setting its alpha to 0 while the scope is up, and restores it afterwards or
 * when disabled.
 */
#include "platform/kit/HideInScope.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Rect.h"
#include "platform/kit/PlayerHud.h"

namespace kit {

void HideInScope::reflect(engine::TypeBuilder<HideInScope>& t) {
    // After the weapons have decided whether the scope is up this frame.
    t.ENGINE_FIELD(HideInScope, hidden).executionOrder(200);
}

void HideInScope::apply(bool hide) {
    engine::Rect* r = getComponent<engine::Rect>();
    if (!r) return;
    // The alpha is read once, before the first write; reading it again while hidden would store 0
    // as the authored value.
    if (!known_) {
        authoredAlpha_ = r->alpha;
        known_ = true;
    }
    hidden = hide;
    r->alpha = hide ? 0.0f : authoredAlpha_;
}

void HideInScope::onEnabled() { apply(PlayerHud::lookingThroughScope()); }

void HideInScope::onDisabled() {
    if (hidden) apply(false);
}

void HideInScope::onFrame() {
    const bool scope = PlayerHud::lookingThroughScope();
    if (scope != hidden) apply(scope);
}

}  // namespace kit
