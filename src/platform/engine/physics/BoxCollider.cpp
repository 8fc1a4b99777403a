/*
 * Clamps and stores a box's size, has the physics shape rebuilt, and emits the box as navmesh
 * triangles.
 */
#include "platform/engine/physics/BoxCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/physics/ColliderGeometryBuilder.h"

namespace engine {

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    t.base<Collider>().property("size", &BoxCollider::size, &BoxCollider::setSize);
}

void BoxCollider::setSize(Vec3 s) {
    size_ = glm::max(s, Vec3(0));
    shapeChanged();
}

void BoxCollider::appendGeometry(ColliderGeometry& out) const {
    // appendBox takes half sizes: an edge of 3 reaches 1.5 each way from center.
    geometry::appendBox(out, transform(), center(), size_ * 0.5f);
}

}  // namespace engine
