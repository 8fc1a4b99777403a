/*
 * Keeps a capsule's local radius, height and axis, and turns them into what others need. Each
 * accepted setter stores its value and then calls shapeChanged, so the physics world reads the new
 * one. The physics world takes scaled sizes from worldSize, while the navmesh bake gets a plain
 * box.
 */
#include "platform/engine/physics/CapsuleCollider.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/physics/ColliderGeometryBuilder.h"

namespace engine {

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    t.base<Collider>()
        .property("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius)
        .property("height", &CapsuleCollider::height, &CapsuleCollider::setHeight)
        .property("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

void CapsuleCollider::setRadius(float r) {
    radius_ = std::max(r, 0.f);
    shapeChanged();
}
void CapsuleCollider::setHeight(float h) {
    height_ = std::max(h, 0.f);
    shapeChanged();
}
void CapsuleCollider::setDirection(int axis) {
    // The axis later indexes vectors, so a bad one is logged and the old axis stays.
    if (axis < 0 || axis > 2) {
        Log::error("Capsule direction on '" + gameObject().name() + "' must be 0, 1 or 2");
        return;
    }
    direction_ = axis;
    shapeChanged();
}

void CapsuleCollider::worldSize(float& radius, float& height) const {
    Vec3 s = glm::abs(transform().lossyScale());
    int a = direction_, b = (a + 1) % 3, c = (a + 2) % 3;
    // Scale (2, 1, 3) on a y capsule of radius 0.5 and height 2 gives radius 1.5, and height grows
    // from 2 to 3 to fit both caps.
    radius = std::max(radius_ * std::max(s[b], s[c]), 1e-3f);
    height = std::max(height_ * s[a], 2 * radius);
}

void CapsuleCollider::appendGeometry(ColliderGeometry& out) const {
    // Its bounding box in its own frame: close enough for what agents walk around.
    Vec3 half(radius_);
    half[direction_] = std::max(height_ * 0.5f, radius_);
    geometry::appendBox(out, transform(), center(), half);
}

}  // namespace engine
