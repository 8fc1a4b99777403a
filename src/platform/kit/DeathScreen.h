#pragma once
// The player's death on screen: the HUD and the controls step aside, the view washes red and
// then dark, and "KILLED" comes up, until the results (or a respawn) take over.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Label.h"

namespace kit {

class DeathScreen : public engine::Component {
    ENGINE_TYPE(DeathScreen)
    static void reflect(engine::TypeBuilder<DeathScreen>& t);

    engine::Ref<engine::GameObject> overlay;  // a child of this object, over everything else
    engine::Ref<engine::Image> fade;
    engine::Ref<engine::Label> caption;
    float redSeconds = 0.45f;   // from the first wash of red to full red
    float darkSeconds = 1.7f;   // from full red to dark

    bool shown = false;  // read by tests and the driver
    float shownSince = 0;

    void onFrame() override;
    void onDisabled() override;

    // The wash at `t` seconds after the death (alpha rises while red gives way to dark).
    engine::Color washAt(float t) const;

private:
    void show(bool on);
    std::vector<engine::Ref<engine::GameObject>> hidden_;
    int deadFrames_ = 0;
};

}  // namespace kit
