#pragma once
// A magazine on the ground (a fallen soldier's): walking over it puts its rounds into the
// player's reserve. It turns slowly so it catches the eye, and switches itself off once taken
// or after a while (its pool lays it again).
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class AmmoPickup : public engine::Component {
    ENGINE_TYPE(AmmoPickup)
    static void reflect(engine::TypeBuilder<AmmoPickup>& t);

    int rounds = 0;          // 0: one magazine of the gun it goes to
    float reach = 1.3f;      // metres from the player's feet, along the ground
    float lifetime = 90;     // seconds on the ground before it goes
    float spin = 90;         // degrees a second
    bool taken = false;

    void onEnabled() override;
    void onFrame() override;

private:
    float since_ = 0;
};

}  // namespace kit
