/*
 * Watches how far its object has strayed from the origin on the ground plane and, past the
 * threshold, moves the active scene's roots back by that offset and syncs physics.
 */
#include "platform/kit/WorldRecenter.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/PhysicsWorld.h"

namespace kit {

void WorldRecenter::reflect(engine::TypeBuilder<WorldRecenter>& t) {
    t.ENGINE_FIELD(WorldRecenter, threshold)
        .ENGINE_FIELD(WorldRecenter, recenterTime)
        .ENGINE_FIELD(WorldRecenter, totalShift)
        .method("Recenter", &WorldRecenter::Recenter);
}

void WorldRecenter::onFrame() {
    engine::Vec3 p = transform().position();
    // Height is left out, so climbing never triggers a shift: with threshold 1500, (1600, 50, 0)
    // gives offset (1600, 0, 0).
    p.y = 0;
    if (threshold > 0 && glm::length(p) > threshold) Recenter(p);
}

void WorldRecenter::Recenter(engine::Vec3 offset) {
    // One NaN would spread to every root and stay in totalShift.
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z)) return;
    for (auto& root : runtime().activeScene().roots()) {
        auto& t = root->transform();
        t.setPosition(t.position() - offset);
    }
    totalShift += offset;
    recenterTime = float(runtime().time().time);
    runtime().system<engine::PhysicsWorld>().syncTransforms();
}

}  // namespace kit
