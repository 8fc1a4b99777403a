#include "platform/engine/physics/ColliderGeometryBuilder.h"

#include <algorithm>
#include <cmath>

namespace engine::geometry {

namespace {

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

std::vector<Vec2> hull(std::vector<Vec2> p) {
    std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) return p;
    std::vector<Vec2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    return h;
}

void addSolid(ColliderGeometry& out, const Vec3* corners, int n) {
    ColliderGeometry::Solid s;
    std::vector<Vec2> flat;
    s.minY = 1e30f;
    s.maxY = -1e30f;
    for (int i = 0; i < n; ++i) {
        flat.push_back({corners[i].x, corners[i].z});
        s.minY = std::min(s.minY, corners[i].y);
        s.maxY = std::max(s.maxY, corners[i].y);
    }
    s.footprint = hull(std::move(flat));
    if (s.footprint.size() >= 3) out.solids.push_back(std::move(s));
}

}  // namespace

void appendBox(ColliderGeometry& out, const Transform& t, Vec3 center, Vec3 half) {
    int base = int(out.vertices.size());
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        Vec3 local = center + Vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        corners[i] = t.transformPoint(local);
        out.vertices.push_back(corners[i]);
    }
    // Faces wound so that, seen from outside, they turn the same way (Recast only
    // needs the up-facing ones to face up, which holds under any rotation).
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    bool mirrored = glm::determinant(glm::mat3(t.localToWorld())) < 0;
    for (auto& f : faces) {
        int a = base + f[0], b = base + f[1], c = base + f[2], d = base + f[3];
        if (mirrored) std::swap(b, d);
        out.triangles.insert(out.triangles.end(), {a, b, c, a, c, d});
    }
    // Only an upright box has an inside to mark out: a tilted one (a ramp) has its top
    // above its footprint's floor, and marking would wipe the slope off the mesh.
    Vec3 up = glm::normalize(t.transformDirection({0, 1, 0}));
    if (std::abs(up.y) > 0.999f) addSolid(out, corners, 8);
}

void appendPrism(ColliderGeometry& out, Vec3 center, float radius, float halfHeight) {
    constexpr int kSides = 8;
    int base = int(out.vertices.size());
    Vec3 corners[2 * kSides];
    for (int i = 0; i < kSides; ++i) {
        float a = float(i) * 6.2831853f / kSides;
        // Circumscribed, so the prism covers the round shape.
        float r = radius / std::cos(3.14159265f / kSides);
        Vec3 p = center + Vec3(std::cos(a) * r, 0, std::sin(a) * r);
        corners[i] = p - Vec3(0, halfHeight, 0);
        corners[kSides + i] = p + Vec3(0, halfHeight, 0);
    }
    for (auto& c : corners) out.vertices.push_back(c);
    for (int i = 0; i < kSides; ++i) {
        int j = (i + 1) % kSides;
        int b0 = base + i, b1 = base + j, t0 = base + kSides + i, t1 = base + kSides + j;
        out.triangles.insert(out.triangles.end(), {b0, t0, t1, b0, t1, b1});
    }
    for (int i = 1; i + 1 < kSides; ++i) {
        // Top fan faces up (counter-clockwise seen from above in x/z), bottom down.
        out.triangles.insert(out.triangles.end(), {base + kSides, base + kSides + i + 1, base + kSides + i});
        out.triangles.insert(out.triangles.end(), {base, base + i, base + i + 1});
    }
    addSolid(out, corners, 2 * kSides);
}

}  // namespace engine::geometry
