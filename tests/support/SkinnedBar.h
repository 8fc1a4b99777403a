/*
 * Works out the bar's vertices, weights, indices and inverse binds in memory, packs them into one
 * binary buffer and writes it beside a JSON file that describes it. The JSON's offsets, counts and
 * bounds are fixed text, so a change to the arrays or their order must be made there too.
 */
#pragma once
// A two-joint skinned bar as a glTF file: a 0.4 m square column two metres tall standing at
// glTF x = 1 (so the mirror into our axes shows). Joint "Root" sits at its foot, "Top" a
// metre up; the bottom ring of vertices follows Root, the top ring Top, the middle ring both.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// The folder must exist already, since the streams create none; files of the same name are
// overwritten.
inline void writeSkinnedBar(const std::filesystem::path& dir, const std::string& name = "bar") {
    std::vector<float> pos;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
    const float h = 0.2f;
    for (int ring = 0; ring < 3; ++ring)
        for (int c = 0; c < 4; ++c) {
            // Corners go round the square in order, (-,-), (+,-), (+,+), (-,+) in x and z, so
            // neighbours in number share a side.
            float x = 1 + ((c == 1 || c == 2) ? h : -h), z = (c >= 2) ? h : -h;
            pos.insert(pos.end(), {x, float(ring), z});
            joints.insert(joints.end(), {0, 1, 0, 0});
            // Rings 0, 1 and 2 give Top 0, 0.5 and 1, and Root the rest, so each vertex's weights
            // sum to 1.
            float top = ring * 0.5f;
            weights.insert(weights.end(), {1 - top, top, 0, 0});
        }
    std::vector<uint16_t> idx;
    for (int ring = 0; ring < 2; ++ring)
        for (int c = 0; c < 4; ++c) {
            // Adding 4 reaches the same corner one ring up. The last side wraps: ring 0, c = 3
            // joins corners 3 and 0 to 7 and 4.
            uint16_t a = uint16_t(ring * 4 + c), b = uint16_t(ring * 4 + (c + 1) % 4);
            idx.insert(idx.end(), {a, b, uint16_t(b + 4), a, uint16_t(b + 4), uint16_t(a + 4)});
        }
    // The end caps: 12 indices after the sides' 48 make the 60 the accessor counts.
    idx.insert(idx.end(), {0, 2, 1, 0, 3, 2, 8, 9, 10, 8, 10, 11});
    // Column-major inverse binds: the joints' rest places undone.
    float ibm[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1,
                     1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    std::string bin;
    auto put = [&](const void* p, size_t n) { bin.append(static_cast<const char*>(p), n); };
    // The notes give each part's offset and length in bytes, as in bufferViews; the last ends at
    // 512 + 120 = 632, the buffer's byteLength.
    put(pos.data(), pos.size() * 4);                 // 0: 144
    put(weights.data(), weights.size() * 4);         // 144: 192
    put(ibm, sizeof ibm);                            // 336: 128
    put(joints.data(), joints.size());               // 464: 48
    put(idx.data(), idx.size() * 2);                 // 512: 120
    std::ofstream(dir / (name + ".bin"), std::ios::binary) << bin;
    // The uri is relative, so both files stay in one folder. The name goes into the JSON unescaped
    // and must hold no quotes or backslashes.
    std::ofstream(dir / (name + ".gltf")) << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0,2]}],
  "nodes":[{"name":"Root","translation":[1,0,0],"children":[1]},{"name":"Top","translation":[0,1,0]},
           {"name":"Bar","mesh":0,"skin":0}],
  "skins":[{"joints":[0,1],"inverseBindMatrices":2}],
  "meshes":[{"primitives":[{"attributes":{"POSITION":0,"WEIGHTS_0":1,"JOINTS_0":3},"indices":4,"material":0}]}],
  "materials":[{"pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]},"extensions":{"KHR_materials_unlit":{}}}],
  "extensionsUsed":["KHR_materials_unlit"],
  "buffers":[{"uri":")" + name + R"(.bin","byteLength":632}],
  "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":144},{"buffer":0,"byteOffset":144,"byteLength":192},
                 {"buffer":0,"byteOffset":336,"byteLength":128},{"buffer":0,"byteOffset":464,"byteLength":48},
                 {"buffer":0,"byteOffset":512,"byteLength":120}],
  "accessors":[{"bufferView":0,"componentType":5126,"count":12,"type":"VEC3","min":[0.8,0,-0.2],"max":[1.2,2,0.2]},
               {"bufferView":1,"componentType":5126,"count":12,"type":"VEC4"},
               {"bufferView":2,"componentType":5126,"count":2,"type":"MAT4"},
               {"bufferView":3,"componentType":5121,"count":12,"type":"VEC4"},
               {"bufferView":4,"componentType":5123,"count":60,"type":"SCALAR"}]})";
}

}  // namespace test_support
