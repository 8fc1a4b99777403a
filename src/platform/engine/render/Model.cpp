/*
 * Turns a glTF file into nodes, meshes, materials and skins in the engine's mirrored axes. The
 * work runs in a fixed order, images, materials, meshes, nodes, skins, because later stages look
 * up the results of earlier ones by index. Small accessor readers check ranges and unpack the
 * file's buffers into plain arrays before any geometry is built. A model is returned only when the
 * whole read succeeds; a failure gives null and a message. Loading for use goes through the asset
 * cache, and nodes can then be found by name.
 */
#include "platform/engine/render/Model.h"

#include <tiny_gltf.h>

#include <cstring>
#include <functional>

#include "platform/engine/Content.h"
#include "platform/engine/GltfReader.h"

namespace engine {

// The error text is written only when no model comes back, so a caller's string stays untouched on
// success.
std::shared_ptr<const Model> Model::load(const std::string& path, std::string* error) {
    std::string e;
    auto m = AssetCache<Model>::get(path, &e);
    if (!m && error) *error = e;
    return m;
}

// Exact match in node order. When names repeat, the first one wins, and since parents come first
// that is never a descendant of another match.
int Model::findNode(std::string_view name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return int(i);
    return -1;
}

namespace {

// Reads accessor `index` as `n` floats per element.
bool readFloats(const tinygltf::Model& g, int index, int n, std::vector<float>& out) {
    // tinygltf marks an absent reference with -1, so each index on the way from accessor to view
    // to buffer is tested at both ends before use.
    if (index < 0 || index >= int(g.accessors.size())) return false;
    const auto& a = g.accessors[index];
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(a.type) != n) return false;
    if (a.bufferView < 0 || a.bufferView >= int(g.bufferViews.size())) return false;
    const auto& view = g.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= int(g.buffers.size())) return false;
    const auto& buf = g.buffers[view.buffer].data;
    // A stride of 0 means the elements are packed: three floats then step by 12 bytes.
    size_t stride = view.byteStride ? view.byteStride : size_t(n) * 4;
    size_t start = view.byteOffset + a.byteOffset;
    // The last element needs only its own bytes, not a whole stride: 10 elements of 12 bytes at
    // stride 32 end at start + 288 + 12. The count test comes first because count - 1 would wrap
    // around at zero.
    if (a.count > 0 && start + stride * (a.count - 1) + size_t(n) * 4 > buf.size()) return false;
    out.resize(a.count * n);
    // Copied bytewise because the buffer's bytes need not be aligned for floats.
    for (size_t i = 0; i < a.count; ++i) std::memcpy(&out[i * n], &buf[start + i * stride], size_t(n) * 4);
    return true;
}

// Widens byte, short or int indices to 32 bits, so the mesh code handles one type whatever the
// file stores.
bool readIndices(const tinygltf::Model& g, int index, std::vector<uint32_t>& out) {
    if (index < 0 || index >= int(g.accessors.size())) return false;
    const auto& a = g.accessors[index];
    if (a.bufferView < 0 || a.bufferView >= int(g.bufferViews.size())) return false;
    const auto& view = g.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= int(g.buffers.size())) return false;
    const auto& buf = g.buffers[view.buffer].data;
    // Size doubles as the type check: 0 stands for a component type that is refused just below.
    size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                              : 0;
    if (!size) return false;
    size_t stride = view.byteStride ? view.byteStride : size;
    size_t start = view.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + size > buf.size()) return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &buf[start + i * stride];
        // Put together low byte first, as glTF stores them, whatever the machine's own order: 0x34
        // 0x12 gives 0x1234. The top byte is made unsigned before its shift so that it cannot run
        // into an int's sign bit.
        out[i] = size == 1 ? p[0] : size == 2 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    }
    return true;
}

// Whole numbers per element (joint indices): unsigned bytes or shorts.
bool readUnsigned(const tinygltf::Model& g, int index, int n, std::vector<uint32_t>& out) {
    if (index < 0 || index >= int(g.accessors.size())) return false;
    const auto& a = g.accessors[index];
    if (tinygltf::GetNumComponentsInType(a.type) != n) return false;
    // Bytes and shorts are the two widths glTF allows for joint indices and for normalized
    // weights, the two uses of this reader.
    size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                                                                              : 0;
    if (!size || a.bufferView < 0 || a.bufferView >= int(g.bufferViews.size())) return false;
    const auto& view = g.bufferViews[a.bufferView];
    if (view.buffer < 0 || view.buffer >= int(g.buffers.size())) return false;
    const auto& buf = g.buffers[view.buffer].data;
    // Packed elements step by all their components: four shorts make 8 bytes.
    size_t stride = view.byteStride ? view.byteStride : size * size_t(n);
    size_t start = view.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + size * size_t(n) > buf.size()) return false;
    out.resize(a.count * size_t(n));
    for (size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < n; ++c) {
            const unsigned char* p = &buf[start + i * stride + size_t(c) * size];
            out[i * size_t(n) + size_t(c)] = size == 1 ? p[0] : uint32_t(p[0] | p[1] << 8);
        }
    return true;
}

// Skin weights: floats, or bytes/shorts standing for 0..1.
bool readWeights(const tinygltf::Model& g, int index, std::vector<float>& out) {
    if (index < 0 || index >= int(g.accessors.size())) return false;
    const auto& a = g.accessors[index];
    if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) return readFloats(g, index, 4, out);
    std::vector<uint32_t> raw;
    // Refuses other component types too, so below this line the data is either bytes or shorts.
    if (!readUnsigned(g, index, 4, raw)) return false;
    // The largest stored value stands for 1, so a byte of 51 becomes 51 / 255 = 0.2.
    float top = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? 255.f : 65535.f;
    out.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) out[i] = float(raw[i]) / top;
    return true;
}

// Positions, normals and translations all go through this one flip, which keeps them in step with
// each other. Applying it twice gives the input back.
Vec3 mirror(Vec3 v) { return {-v.x, v.y, v.z}; }

// A glTF matrix (column-major doubles or floats) into our axes: X mirrored on both sides.
Mat4 mirrorMatrix(const float* m) {
    // glm indexes by column, then row, which is glTF's own layout: m[12], the X of the
    // translation, lands in r[3][0].
    Mat4 r;
    for (int i = 0; i < 16; ++i) r[i / 4][i % 4] = m[i];
    Mat4 s(1);
    s[0][0] = -1;
    // The right-hand flip takes a point of ours back to glTF's axes, the matrix acts there, and
    // the left-hand flip returns the result. The X translation changes sign, while element [0][0]
    // is flipped twice and stays.
    return s * r * s;
}

}  // namespace

std::shared_ptr<Model> Model::read(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Model> {
        if (error) *error = "model '" + path + "': " + why;
        return nullptr;
    };
    tinygltf::Model g;
    std::string err;
    if (!GltfReader::read(path, g, true, err)) return fail(err.empty() ? "cannot be read" : err);

    auto model = std::make_shared<Model>();
    // Keeps one slot for each glTF image, so the file's indices still fit. An image that is
    // skipped leaves its slot null, and materials using it have no texture.
    std::vector<TextureRef> images(g.images.size());
    for (size_t i = 0; i < g.images.size(); ++i) {
        const auto& im = g.images[i];
        if (im.width <= 0 || im.height <= 0 || im.image.empty()) continue;
        std::vector<uint8_t> rgba(size_t(im.width) * im.height * 4, 255);
        int comps = im.component;
        // The size test covers the reads in the loop below; an image of another depth or layout is
        // skipped without failing the model.
        if (im.bits != 8 || comps < 1 || comps > 4 || im.image.size() < size_t(im.width) * im.height * comps) continue;
        // Missing colour channels repeat the first one and a missing alpha is opaque: a single
        // grey of 90 becomes 90, 90, 90, 255.
        for (size_t p = 0; p < size_t(im.width) * im.height; ++p)
            for (int c = 0; c < 4; ++c)
                rgba[p * 4 + c] = c < comps ? im.image[p * comps + c] : (c == 3 ? 255 : im.image[p * comps]);
        images[i] = Texture::fromPixels(im.width, im.height, std::move(rgba), path + "#image" + std::to_string(i));
    }
    // Materials keep the file's order, since each primitive names its material by this index.
    for (const auto& m : g.materials) {
        Material mat;
        const auto& pbr = m.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            mat.color = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]), float(pbr.baseColorFactor[2]),
                         float(pbr.baseColorFactor[3])};
        int t = pbr.baseColorTexture.index;
        // A material names a texture, and the texture names an image. A bad index at either step
        // leaves the material with its plain colour.
        if (t >= 0 && t < int(g.textures.size())) {
            int src = g.textures[t].source;
            if (src >= 0 && src < int(images.size())) mat.texture = images[src];
        }
        // Of glTF's alpha modes only BLEND counts as transparent; a MASK material is treated like
        // a solid one.
        mat.transparent = m.alphaMode == "BLEND";
        mat.unlit = m.extensions.count("KHR_materials_unlit") > 0;
        model->materials.push_back(std::move(mat));
    }

    // Meshes: one of ours per glTF primitive.
    std::vector<std::vector<Part>> meshes(g.meshes.size());
    // The outer index stays the glTF mesh number, so a node can take all parts of its mesh with
    // one lookup.
    for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
        for (size_t pi = 0; pi < g.meshes[mi].primitives.size(); ++pi) {
            const auto& prim = g.meshes[mi].primitives[pi];
            // A mode of -1 means the file gave none, for which glTF's default is triangles.
            // Points, lines, strips and fans are passed over.
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) return fail("mesh " + std::to_string(mi) + " has no positions");
            std::vector<float> p, n, uv;
            if (!readFloats(g, pos->second, 3, p)) return fail("mesh " + std::to_string(mi) + ": bad position data");
            auto nit = prim.attributes.find("NORMAL");
            if (nit != prim.attributes.end() && !readFloats(g, nit->second, 3, n))
                return fail("mesh " + std::to_string(mi) + ": bad normal data");
            auto uit = prim.attributes.find("TEXCOORD_0");
            if (uit != prim.attributes.end() && !readFloats(g, uit->second, 2, uv))
                return fail("mesh " + std::to_string(mi) + ": bad texture coordinates");
            auto mesh = std::make_shared<Mesh>();
            size_t count = p.size() / 3;
            mesh->vertices.resize(count);
            for (size_t v = 0; v < count; ++v) {
                mesh->vertices[v].position = mirror({p[v * 3], p[v * 3 + 1], p[v * 3 + 2]});
                // Used only with one normal for each position; otherwise the flat normals further
                // down take over.
                if (n.size() == p.size()) mesh->vertices[v].normal = mirror({n[v * 3], n[v * 3 + 1], n[v * 3 + 2]});
                if (uv.size() / 2 == count) mesh->vertices[v].uv = {uv[v * 2], uv[v * 2 + 1]};
            }
            if (prim.indices >= 0) {
                if (!readIndices(g, prim.indices, mesh->indices)) return fail("mesh " + std::to_string(mi) + ": bad indices");
            } else {
                // Without indices, each three vertices in a row form a triangle, so they are
                // numbered 0, 1, 2 and on.
                mesh->indices.resize(count);
                for (size_t v = 0; v < count; ++v) mesh->indices[v] = uint32_t(v);
            }
            auto jit = prim.attributes.find("JOINTS_0");
            auto wit = prim.attributes.find("WEIGHTS_0");
            if ((jit == prim.attributes.end()) != (wit == prim.attributes.end()))
                return fail("mesh " + std::to_string(mi) + ": joints and weights come together");
            if (jit != prim.attributes.end()) {
                std::vector<uint32_t> joints;
                std::vector<float> weights;
                if (!readUnsigned(g, jit->second, 4, joints) || joints.size() != count * 4)
                    return fail("mesh " + std::to_string(mi) + ": bad joint data");
                if (!readWeights(g, wit->second, weights) || weights.size() != count * 4)
                    return fail("mesh " + std::to_string(mi) + ": bad weight data");
                mesh->skin.resize(count);
                for (size_t v = 0; v < count; ++v) {
                    // Weights of 0.6 and 0.3 sum to 0.9 and end as about 0.667 and 0.333. If
                    // nothing is left, the default puts the vertex wholly on joint 0.
                    float sum = 0;
                    for (int k = 0; k < 4; ++k) {
                        // SkinWeights stores a joint in one byte, so a larger number would wrap to
                        // a different joint.
                        if (joints[v * 4 + k] > 255) return fail("mesh " + std::to_string(mi) + ": more than 256 joints");
                        float w = weights[v * 4 + k];
                        if (!(w >= 0)) w = 0;  // NaN and negative weights move nothing
                        mesh->skin[v].joints[k] = uint8_t(joints[v * 4 + k]);
                        mesh->skin[v].weights[k] = w;
                        sum += w;
                    }
                    // Exporters round: the weights are made to add up to one again.
                    if (sum <= 0) mesh->skin[v] = SkinWeights{};
                    else
                        for (float& w : mesh->skin[v].weights) w /= sum;
                }
            }
            // Both index checks must come before the loops below, which take indices in threes and
            // use them to reach into the vertices.
            if (mesh->indices.size() % 3) return fail("mesh " + std::to_string(mi) + ": index count is not a multiple of 3");
            for (uint32_t i : mesh->indices)
                if (i >= count) return fail("mesh " + std::to_string(mi) + ": index out of range");
            // Mirroring keeps glTF's counter-clockwise fronts counter-clockwise on screen; ours are clockwise.
            for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) std::swap(mesh->indices[t + 1], mesh->indices[t + 2]);
            // Flat normals are made after the winding swap, because the cross product's direction
            // depends on the corner order. Vertices shared by several triangles keep the normal of
            // the last one, and a triangle without area writes none, as its zero vector cannot be
            // normalized.
            if (n.size() != p.size()) {
                for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
                    auto& a = mesh->vertices[mesh->indices[t]];
                    auto& b = mesh->vertices[mesh->indices[t + 1]];
                    auto& c = mesh->vertices[mesh->indices[t + 2]];
                    Vec3 fn = glm::cross(b.position - a.position, c.position - a.position);
                    if (glm::length(fn) > 0) a.normal = b.normal = c.normal = glm::normalize(fn);
                }
            }
            // The node walk below reads these bounds to size the whole model.
            mesh->computeBounds();
            mesh->setName(path + "#mesh" + std::to_string(mi) + "." + std::to_string(pi));
            // A missing or bad material index becomes -1, plain white, so other code can index
            // materials with anything not negative.
            int mat = prim.material >= 0 && prim.material < int(model->materials.size()) ? prim.material : -1;
            meshes[mi].push_back({mesh, mat});
        }
    }

    // Nodes, parents first, from every root of the default scene.
    int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
    // Without a usable scene every node is tried as a root; one already reached through its parent
    // is turned away by the seen list.
    std::vector<int> roots;
    if (sceneIndex < int(g.scenes.size())) roots = g.scenes[sceneIndex].nodes;
    else
        for (size_t i = 0; i < g.nodes.size(); ++i) roots.push_back(int(i));
    // Also ends the recursion if the file's nodes form a loop, or if two parents claim one child.
    std::vector<bool> seen(g.nodes.size(), false);
    // The walk renumbers nodes: with root 2 and its child 0, glTF node 2 becomes 0 and node 0
    // becomes 1. Nodes the walk never reaches stay at -1.
    std::vector<int> ours(g.nodes.size(), -1);  // glTF node -> ours
    // The first corner sets the bounds outright; growing them from zero would always take in the
    // origin.
    bool first = true;
    // Adds one node and then its children, depth first. The callers ignore a false result, so a
    // bad or repeated child is dropped and the rest of the tree still loads.
    std::function<bool(int, int)> add = [&](int gi, int parent) -> bool {
        if (gi < 0 || gi >= int(g.nodes.size()) || seen[gi]) return false;
        seen[gi] = true;
        const auto& gn = g.nodes[gi];
        Node node;
        // A nameless node is called after its glTF index, such as "node5", so it can still be
        // looked up.
        node.name = gn.name.empty() ? "node" + std::to_string(gi) : gn.name;
        node.parent = parent;
        Mat4 local(1);
        if (gn.matrix.size() == 16) {
            Mat4 m;
            for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = float(gn.matrix[i]);
            Mat4 s(1);
            s[0][0] = -1;
            local = s * m * s;  // mirror X on both sides
            node.position = Vec3(local[3]);
            // A column's length is the scale along that axis: a Y column of (0, 2, 0) gives 2, and
            // dividing by it leaves the rotation's (0, 1, 0). A zero scale is not divided by.
            node.scale = {glm::length(Vec3(local[0])), glm::length(Vec3(local[1])), glm::length(Vec3(local[2]))};
            Mat4 r = local;
            for (int c = 0; c < 3; ++c) r[c] = node.scale[c] != 0 ? r[c] / node.scale[c] : r[c];
            node.rotation = glm::quat_cast(glm::mat3(r));
        } else {
            if (gn.translation.size() == 3)
                node.position = mirror({float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2])});
            // glTF stores x, y, z, w while the constructor takes w first. Mirroring X keeps the
            // turn about X and reverses those about Y and Z, hence the two minus signs.
            if (gn.rotation.size() == 4)
                node.rotation = Quat(float(gn.rotation[3]), float(gn.rotation[0]), -float(gn.rotation[1]), -float(gn.rotation[2]));
            // Scale has no direction, so mirroring leaves it as it is.
            if (gn.scale.size() == 3) node.scale = {float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2])};
            local = glm::translate(Mat4(1), node.position) * glm::mat4_cast(node.rotation) * glm::scale(Mat4(1), node.scale);
        }
        // The parent's world matrix is already final here, because a node is stored before its
        // children are visited.
        node.world = parent >= 0 ? model->nodes[parent].world * local : local;
        // The parts are copied for each node while the meshes stay shared, so two nodes can show
        // one mesh with different skins.
        if (gn.mesh >= 0 && gn.mesh < int(meshes.size())) node.parts = meshes[gn.mesh];
        // The skin is taken only by parts that have joint weights; others keep following their
        // node.
        for (auto& part : node.parts)
            if (!part.mesh->skin.empty() && gn.skin >= 0 && gn.skin < int(g.skins.size())) part.skin = gn.skin;
        for (auto& part : node.parts)
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 &lo = part.mesh->boundsMin, &hi = part.mesh->boundsMax;
                // The three bits of corner pick low or high on each axis: 5 is high X, low Y, high
                // Z. All eight are needed because a rotated box can have any of them outermost.
                Vec3 c((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
                // A skinned mesh lies where its joints put it: at rest, in the model's own space.
                Vec3 w = part.skin >= 0 ? c : Vec3(node.world * Vec4(c, 1));
                model->boundsMin = first ? w : glm::min(model->boundsMin, w);
                model->boundsMax = first ? w : glm::max(model->boundsMax, w);
                first = false;
            }
        // Children are given this index and not a reference, since adding nodes can move the
        // vector's storage.
        int self = int(model->nodes.size());
        ours[gi] = self;
        model->nodes.push_back(std::move(node));
        for (int child : gn.children) add(child, self);
        return true;
    };
    for (int r : roots) add(r, -1);
    // Also catches a scene whose roots are all invalid.
    if (model->nodes.empty()) return fail("has no nodes");

    for (size_t si = 0; si < g.skins.size(); ++si) {
        const auto& gs = g.skins[si];
        std::string what = "skin " + std::to_string(si);
        Skin skin;
        // 256 is as many joints as the one-byte indices in SkinWeights can name.
        if (gs.joints.empty() || gs.joints.size() > 256) return fail(what + ": needs 1 to 256 joints");
        for (int j : gs.joints) {
            // Joints are stored as our node numbers, so one outside the loaded scene has no node
            // to follow.
            if (j < 0 || j >= int(ours.size()) || ours[j] < 0) return fail(what + ": joint " + std::to_string(j) + " is not in the scene");
            skin.joints.push_back(ours[j]);
        }
        if (gs.inverseBindMatrices >= 0) {
            std::vector<float> m;
            if (!readFloats(g, gs.inverseBindMatrices, 16, m) || m.size() != gs.joints.size() * 16)
                return fail(what + ": bad inverse bind matrices");
            // These matrices act on mirrored vertices, so they need the same change of axes as the
            // nodes.
            for (size_t j = 0; j < gs.joints.size(); ++j) skin.inverseBind.push_back(mirrorMatrix(&m[j * 16]));
        } else {
            // glTF takes absent matrices as identities, meaning the mesh already lies in its
            // joints' space.
            skin.inverseBind.assign(gs.joints.size(), Mat4(1));
        }
        // Every skin is either added or fails the read, so the glTF skin numbers already stored in
        // the parts stay valid.
        model->skins.push_back(std::move(skin));
    }
    // This check waits until the skins exist, as the meshes were read before their joint counts
    // were known.
    for (auto& node : model->nodes)
        for (auto& part : node.parts) {
            if (part.skin < 0) continue;
            size_t joints = model->skins[size_t(part.skin)].joints.size();
            // Only joints with weight count, as ModelRenderer::skinPoint skips the others: an
            // unused slot may hold any number. With 20 joints, a weighted joint 20 fails the read.
            for (const auto& w : part.mesh->skin)
                for (int k = 0; k < 4; ++k)
                    if (w.weights[k] > 0 && w.joints[k] >= joints)
                        return fail("mesh of node '" + node.name + "' names a joint its skin does not have");
        }
    return model;
}

}  // namespace engine
