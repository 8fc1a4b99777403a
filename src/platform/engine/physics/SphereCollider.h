#pragma once
#include "platform/engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
    ENGINE_TYPE(SphereCollider)
    static void reflect(TypeBuilder<SphereCollider>& t);

    ColliderShape shape() const override { return ColliderShape::Sphere; }
    float radius() const { return radius_; }
    void setRadius(float r);
    // Radius in the world: scaled by the largest axis of the object's scale.
    float worldRadius() const;
    void appendGeometry(ColliderGeometry& out) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
