#pragma once
// Helpers the collider shapes share to emit navmesh geometry.
#include "platform/engine/Transform.h"
#include "platform/engine/physics/Collider.h"

namespace engine::geometry {

// A box given in the object's local space (centre and half sizes), as 12
// triangles and one solid.
void appendBox(ColliderGeometry& out, const Transform& t, Vec3 center, Vec3 half);
// An upright prism around a world centre: the stand-in for round shapes.
void appendPrism(ColliderGeometry& out, Vec3 center, float radius, float halfHeight);

}  // namespace engine::geometry
