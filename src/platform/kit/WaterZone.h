#pragma once
// A volume of water (a box trigger): the player swims in it, and the camera's view turns
// underwater when the eyes go below its surface.
#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/physics/TriggerListener.h"

namespace kit {

class Walker;

class WaterZone : public engine::Component, public engine::TriggerListener {
    ENGINE_TYPE(WaterZone)
    static void reflect(engine::TypeBuilder<WaterZone>& t);

    float surfaceOffset = 0;  // surface height above the top of the box (usually 0)
    bool viewUnderwater = false;
    bool playerInside = false;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void onFrame() override;
    float surfaceY() const;

private:
    engine::Ref<Walker> walker_;
};

}  // namespace kit
