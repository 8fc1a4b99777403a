/*
 * A sphere collider whose radius never goes below zero and whose world size follows the object's
 * scale; a radius change is announced through shapeChanged.
 */
#include "platform/engine/physics/SphereCollider.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/physics/ColliderGeometryBuilder.h"

namespace engine {

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    t.base<Collider>().property("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

void SphereCollider::setRadius(float r) {
    radius_ = std::max(r, 0.f);
    shapeChanged();
}

float SphereCollider::worldRadius() const {
    // Mirrored axes count by magnitude: radius 0.5 at scale (1, -3, 2) gives 1.5.
    Vec3 s = glm::abs(transform().lossyScale());
    return radius_ * std::max(s.x, std::max(s.y, s.z));
}

void SphereCollider::appendGeometry(ColliderGeometry& out) const {
    float r = worldRadius();
    geometry::appendPrism(out, worldCenter(), r, r);
}

}  // namespace engine
