#pragma once
// The step cycle of the camera and the weapon: animated camera position (x, y) and angles
// (x, y, z), from -1 to 1, which the camera scales by the iron-sights bob amounts.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"

namespace kit {

class Walker;

class CameraAnimation : public engine::Component {
    ENGINE_TYPE(CameraAnimation)
    static void reflect(engine::TypeBuilder<CameraAnimation>& t);

    engine::Ref<engine::GameObject> playerObj;
    engine::Vec2 camPosAnim{0};
    engine::Vec3 camAngleAnim{0};
    float walkStepRate = 1.9f;    // steps a second at walking speed
    float sprintStepRate = 2.7f;
    float crouchStepRate = 1.4f;
    float phase = 0;              // 0..1 through one stride (two steps)
    float weight = 0;             // eased 0 standing .. 1 moving

    void onFirstFrame() override;
    void onFrame() override;

private:
    engine::Ref<Walker> walker_;
};

}  // namespace kit
