#pragma once
#include "platform/engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis (0 x, 1 y, 2 z); height includes both caps.
class CapsuleCollider : public Collider {
    ENGINE_TYPE(CapsuleCollider)
    static void reflect(TypeBuilder<CapsuleCollider>& t);

    ColliderShape shape() const override { return ColliderShape::Capsule; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setRadius(float r);
    void setHeight(float h);
    void setDirection(int axis);
    // World radius and height (height >= 2 radius), from the object's scale.
    void worldSize(float& radius, float& height) const;
    void appendGeometry(ColliderGeometry& out) const override;

protected:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace engine
