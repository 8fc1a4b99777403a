#pragma once
// Lets the weapon lag a little behind the view when the player turns, and settle back.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class GunSway : public engine::Component {
    ENGINE_TYPE(GunSway)
    static void reflect(engine::TypeBuilder<GunSway>& t);

    float swayAmount = 0.012f;   // metres per degree turned this frame
    float maxSway = 0.05f;
    float swaySmooth = 8;        // how fast the offset follows (1/s)
    float rotationLag = 14;      // how fast the weapon's rotation follows the camera (1/s)
    float aimFactor = 0.25f;     // sway while aiming down the sights
    float localSide = 0;         // current sideways offset (metres)
    float localRaise = 0;        // current vertical offset

    void onFrame() override;
    void onEnabled() override;

private:
    engine::Quat lastCamera_{1, 0, 0, 0};
    bool hasLast_ = false;
};

}  // namespace kit
