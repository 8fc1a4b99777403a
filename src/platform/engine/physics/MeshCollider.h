#pragma once
#include <vector>

#include "platform/engine/physics/Collider.h"

namespace engine {

// A static triangle mesh (level geometry). Vertices are local to the object.
class MeshCollider final : public Collider {
    ENGINE_TYPE(MeshCollider)
    static void reflect(TypeBuilder<MeshCollider>& t);

    ColliderShape shape() const override { return ColliderShape::Mesh; }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    // Three indices per triangle; indices out of range are dropped with a log line.
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    void appendGeometry(ColliderGeometry& out) const override;
    void onEnabled() override;

private:

    void validate();
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
};

}  // namespace engine
