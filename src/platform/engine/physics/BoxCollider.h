/*
 * Declares the box shape: a local size that the physics world reads to build its collision box and
 * the navmesh bake reads through appendGeometry.
 */
#pragma once
#include "platform/engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
    ENGINE_TYPE(BoxCollider)
    static void reflect(TypeBuilder<BoxCollider>& t);

    ColliderShape shape() const override { return ColliderShape::Box; }
    Vec3 size() const { return size_; }  // full edge lengths, before the object's scale
    void setSize(Vec3 s);
    void appendGeometry(ColliderGeometry& out) const override;

private:
    Vec3 size_{1};
};

}  // namespace engine
