/*
 * Resolves mesh paths and builds the primitive shapes. A path names either a primitive, which is
 * generated with default sizes, or a mesh inside a model, which is looked up in the loaded model.
 * Round shapes share one lathe helper and flat faces one quad helper, both of which append to the
 * mesh and wind triangles clockwise as seen from the front. Each builder computes the bounds once
 * its vertices are complete, then sets the name.
 */
#include "platform/engine/render/Mesh.h"

#include <cmath>

#include "platform/engine/render/Model.h"

namespace engine {

std::shared_ptr<const Mesh> Mesh::load(const std::string& path, std::string* error) {
    std::string e;
    auto m = AssetCache<Mesh>::get(path, &e);
    // The caller's error string is written only on failure, so it keeps its old text on success.
    if (!m && error) *error = e;
    return m;
}

// Tries the primitive prefix, then the model form, and otherwise fails with null and a message if
// error is given.
std::shared_ptr<Mesh> Mesh::read(const std::string& path, std::string* error) {
    static const std::string prefix = "primitive:";
    if (path.rfind(prefix, 0) == 0) {
        std::string kind = path.substr(prefix.size());
        if (kind == "cube") return cube();
        if (kind == "sphere") return sphere();
        if (kind == "plane") return plane();
        if (kind == "quad") return quad();
        if (kind == "cylinder") return cylinder();
        if (kind == "capsule") return capsule();
        if (error) *error = "unknown primitive mesh '" + kind + "' (cube, sphere, plane, quad, cylinder, capsule)";
        return nullptr;
    }
    // A model's own mesh, as saved by a copy: "models/gun.glb#mesh2.0".
    if (auto hash = path.find("#mesh"); hash != std::string::npos) {
        std::string why;
        auto model = Model::load(path.substr(0, hash), &why);
        if (!model) {
            if (error) *error = why;
            return nullptr;
        }
        // The whole path is compared, including the part after '#'. The mesh returned is the
        // model's own and not a copy, so changing it would change the model too.
        for (auto& n : model->nodes)
            for (auto& p : n.parts)
                if (p.mesh->path() == path) return std::const_pointer_cast<Mesh>(p.mesh);
        if (error) *error = "model '" + path.substr(0, hash) + "' has no mesh '" + path.substr(hash + 1) + "'";
        return nullptr;
    }
    if (error) *error = "mesh '" + path + "': meshes come from models (use a model renderer) or are primitives";
    return nullptr;
}

void Mesh::computeBounds() {
    if (vertices.empty()) {
        // An empty mesh gets a zero-size box at the origin.
        boundsMin = boundsMax = Vec3(0);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    boundsMin = boundsMax = vertices[0].position;
    for (auto& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

namespace {
constexpr float kPi = 3.14159265358979f;

// Adds a quad a-b-c-d given clockwise as seen from the side it faces.
void addQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // Indices are offset by the vertices already present, so several quads can share one mesh.
    uint32_t base = uint32_t(m.vertices.size());
    m.vertices.push_back({a, n, {0, 1}});
    m.vertices.push_back({b, n, {0, 0}});
    m.vertices.push_back({c, n, {1, 0}});
    m.vertices.push_back({d, n, {1, 1}});
    // The quad splits along a-c into a-b-c and a-c-d, which keeps the clockwise order.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Grid of vertices around an axis: (ring, segment) -> position/normal from f.
template <class F>
void addLathe(Mesh& m, int rings, int segments, F f) {
    // Both counts must be at least 1, as they are divisors below. The last column repeats the
    // first one's position so that u can reach 1 at the seam instead of wrapping back to 0.
    uint32_t base = uint32_t(m.vertices.size());
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / segments, v = float(r) / rings;
            auto [p, n] = f(v, u * 2 * kPi);
            m.vertices.push_back({p, n, {u, v}});
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 24 segments a row holds 25 vertices, so ring 1, segment 0 uses 25, 26, 50 and
            // 51.
            uint32_t i0 = base + r * (segments + 1) + s, i1 = i0 + 1, i2 = i0 + segments + 1, i3 = i2 + 1;
            // v runs top to bottom, u runs around clockwise seen from above: front faces outwards.
            m.indices.insert(m.indices.end(), {i0, i3, i1, i0, i2, i3});
        }
}
}  // namespace

std::shared_ptr<Mesh> Mesh::cube(float size) {
    auto m = std::make_shared<Mesh>();
    float h = size / 2;
    // Each face clockwise seen from outside.
    addQuad(*m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});  // front (-Z)
    addQuad(*m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});      // back (+Z)
    addQuad(*m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0}); // left
    addQuad(*m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});      // right
    addQuad(*m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});      // top
    addQuad(*m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0}); // bottom
    m->computeBounds();
    m->setName("primitive:cube");
    return m;
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int rings, int segments) {
    auto m = std::make_shared<Mesh>();
    addLathe(*m, rings, segments, [radius](float v, float a) {
        // phi goes from 0 at the top to pi at the bottom. At the poles a whole ring falls on one
        // point, so one triangle of each quad there has no area.
        float phi = v * kPi;
        Vec3 n(std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a));
        return std::pair{n * radius, n};
    });
    m->computeBounds();
    m->setName("primitive:sphere");
    return m;
}

std::shared_ptr<Mesh> Mesh::plane(float size, int cells) {
    auto m = std::make_shared<Mesh>();
    // Size 10 with 10 cells gives a step of 1 and 11 x 11 vertices; cells must not be 0.
    float step = size / cells, h = size / 2;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            m->vertices.push_back({{-h + x * step, 0, -h + z * step}, {0, 1, 0}, {float(x) / cells, float(z) / cells}});
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            uint32_t i0 = z * (cells + 1) + x, i1 = i0 + 1, i2 = i0 + cells + 1, i3 = i2 + 1;
            // Clockwise seen from above, so the plane faces up and is not visible from below when
            // back faces are culled.
            m->indices.insert(m->indices.end(), {i0, i2, i3, i0, i3, i1});
        }
    m->computeBounds();
    m->setName("primitive:plane");
    return m;
}

std::shared_ptr<Mesh> Mesh::quad(float size) {
    auto m = std::make_shared<Mesh>();
    float h = size / 2;
    // Faces -Z, like the front of the cube.
    addQuad(*m, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {0, 0, -1});
    m->computeBounds();
    m->setName("primitive:quad");
    return m;
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    float h = height / 2;
    // One ring step makes the side, from y = h at v = 0 down to -h at v = 1. Normals point
    // straight out, with no vertical part.
    addLathe(*m, 1, segments, [=](float v, float a) {
        Vec3 n(std::sin(a), 0, std::cos(a));
        return std::pair{Vec3(n.x * radius, h - v * height, n.z * radius), n};
    });
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? h : -h;
        Vec3 n(0, cap == 0 ? 1.0f : -1.0f, 0);
        // The caps have vertices of their own because their normals differ from the side's;
        // sharing them would shade the rim as if it were rounded.
        uint32_t centre = uint32_t(m->vertices.size());
        m->vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int s = 0; s <= segments; ++s) {
            float a = float(s) / segments * 2 * kPi;
            m->vertices.push_back({{std::sin(a) * radius, y, std::cos(a) * radius}, n,
                                   {0.5f + std::sin(a) / 2, 0.5f + std::cos(a) / 2}});
        }
        for (int s = 0; s < segments; ++s) {
            // The rim's first point is repeated at the end, so a + 1 is valid for the last segment
            // too. Angles run clockwise seen from above, hence the swapped order for the bottom
            // cap.
            uint32_t a = centre + 1 + s, b = a + 1;
            if (cap == 0) m->indices.insert(m->indices.end(), {centre, a, b});
            else m->indices.insert(m->indices.end(), {centre, b, a});
        }
    }
    m->computeBounds();
    m->setName("primitive:cylinder");
    return m;
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    // How far each hemisphere's centre lies from the middle: height 2 and radius 0.5 give 0.5. A
    // height under twice the radius gives 0, leaving a plain sphere.
    float half = std::max(0.0f, height / 2 - radius);
    // Must be even so that rings / 2 lands on the equator.
    int rings = 16;
    addLathe(*m, rings + 1, segments, [=](float v, float a) {
        // Upper hemisphere on the first half of the rings, lower on the second, joined by the side.
        float t = v * (rings + 1);
        // Recovers the ring number from v; rounding matters because v * 17 may come out just under
        // a whole number, and truncation would then pick the ring before.
        int r = int(std::lround(t));
        // Rings 0 to 8 form the top and 9 to 17 the bottom. Rings 8 and 9 both get phi = pi / 2
        // but opposite offsets, so the strip between them is the straight side.
        float phi = r <= rings / 2 ? float(r) / rings * kPi : float(r - 1) / rings * kPi;
        float offset = r <= rings / 2 ? half : -half;
        Vec3 n(std::sin(phi) * std::sin(a), std::cos(phi), std::sin(phi) * std::cos(a));
        return std::pair{n * radius + Vec3(0, offset, 0), n};
    });
    m->computeBounds();
    m->setName("primitive:capsule");
    return m;
}

}  // namespace engine
