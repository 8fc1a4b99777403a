#pragma once
// A HUD piece that steps out of the way while the player looks through a scope: its rect
// fades to nothing and comes back as authored when the scope is lowered.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class HideInScope : public engine::Component {
    ENGINE_TYPE(HideInScope)
    static void reflect(engine::TypeBuilder<HideInScope>& t);

    bool hidden = false;  // read by tests

    void onEnabled() override;
    void onDisabled() override;
    void onFrame() override;

private:
    void apply(bool hide);
    float authoredAlpha_ = 1;
    bool known_ = false;
};

}  // namespace kit
