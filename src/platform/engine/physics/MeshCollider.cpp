/*
 * Holds a triangle mesh and keeps its indices within the vertex list before the physics world
 * builds a shape from them. New data arrives through setMesh or the reflected fields; validate
 * runs in setMesh and again on enabling. The navmesh bake gets the triangles in world space,
 * without solids.
 */
#include "platform/engine/physics/MeshCollider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace engine {

void MeshCollider::reflect(TypeBuilder<MeshCollider>& t) {
    t.base<Collider>().field("vertices", &MeshCollider::vertices_).field("triangles", &MeshCollider::triangles_);
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    validate();
    // A mesh that was empty when enabled has a slot but no shape; this call lets it join the
    // world.
    shapeChanged();
}

void MeshCollider::validate() {
    size_t n = vertices_.size();
    size_t kept = 0;
    // Compacts in place: kept never passes i, so no unread index is overwritten. With 4 vertices,
    // {0,1,2, 1,2,9, 3} keeps the first three and drops four.
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a < 0 || b < 0 || c < 0 || size_t(a) >= n || size_t(b) >= n || size_t(c) >= n) continue;
        triangles_[kept++] = a;
        triangles_[kept++] = b;
        triangles_[kept++] = c;
    }
    if (kept != triangles_.size()) {
        std::string msg = "MeshCollider on '";
        msg += gameObject().name();
        msg += "': dropped ";
        msg += std::to_string(triangles_.size() - kept);
        msg += " triangle indices (out of range or incomplete)";
        Log::error(msg);
        triangles_.resize(kept);
    }
}

void MeshCollider::onEnabled() {
    // Reflected fields can fill the lists without setMesh, so check them before the shape is
    // built.
    validate();
    Collider::onEnabled();
}

void MeshCollider::appendGeometry(ColliderGeometry& out) const {
    // Indices are shifted past what out already holds: after a box's 8 vertices, index 2 becomes
    // 10.
    int base = int(out.vertices.size());
    const Transform& t = transform();
    for (Vec3 v : vertices_) out.vertices.push_back(t.transformPoint(v));
    size_t n = vertices_.size();
    for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
        if (a < 0 || b < 0 || c < 0 || size_t(a) >= n || size_t(b) >= n || size_t(c) >= n) continue;
        out.triangles.insert(out.triangles.end(), {base + a, base + b, base + c});
    }
}

}  // namespace engine
