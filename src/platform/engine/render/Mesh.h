#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Asset.h"
#include "platform/engine/Math.h"

namespace engine {

struct Vertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    Vec2 uv{0};
};

// Which joints of its model's skin move a vertex, and how much (the weights add up to one).
struct SkinWeights {
    uint8_t joints[4] = {0, 0, 0, 0};
    float weights[4] = {1, 0, 0, 0};
};

// Triangles with normals and texture coordinates, wound clockwise seen from the front
// (left-handed). Content paths: a model file's mesh, or "primitive:cube|sphere|plane|quad|cylinder|capsule".
class Mesh : public Asset {
public:
    static constexpr std::string_view kAssetKind = "mesh";
    static std::shared_ptr<const Mesh> load(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<Mesh> read(const std::string& path, std::string* error);

    static std::shared_ptr<Mesh> cube(float size = 1);
    static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int rings = 16, int segments = 24);
    static std::shared_ptr<Mesh> plane(float size = 10, int cells = 10);  // on XZ, facing +Y
    static std::shared_ptr<Mesh> quad(float size = 1);                    // on XY, facing -Z
    static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2, int segments = 24);
    static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 24);

    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<SkinWeights> skin;  // one per vertex on a skinned mesh, else empty
    Vec3 boundsMin{0}, boundsMax{0};

    void computeBounds();
    Vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
    // Half the box's diagonal, so a sphere of this radius about boundsCenter encloses the box:
    // extents of 2, 2 and 1 give 1.5.
    float boundsRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
    void setName(std::string name) { path_ = std::move(name); }

    mutable unsigned gpuVao = 0, gpuVbo = 0, gpuEbo = 0, gpuSkinVbo = 0;
    mutable uint32_t gpuGeneration = 0;
};

using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace engine
