/*
 * Turns a glTF file into an engine node tree plus animation clips and keeps the result by content
 * path. A load looks in the shared map first; on a miss it reads the file, and the conversion
 * checks it and mirrors it into engine axes. The tree is built before the clips, because channels
 * are renumbered to the new node order and compared with the rest pose. Any fault found on the way
 * throws ContentError before the map is written, so a failed load leaves no entry and the next
 * call tries again.
 */
#include "platform/engine/anim/ModelAsset.h"

#include <tiny_gltf.h>

#include <map>
#include <mutex>

#include "platform/engine/Content.h"
#include "platform/engine/GltfReader.h"
#include "platform/engine/Reflection.h"

namespace engine {

namespace {

// glTF is right-handed; the engine is left-handed with the same up and forward.
Vec3 mirrorPoint(Vec3 p) { return {-p.x, p.y, p.z}; }
// Mirroring on x reverses turns about y and z but keeps turns about x. A quarter turn about y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
Vec4 mirrorRotation(Vec4 q) { return {q.x, -q.y, -q.z, q.w}; }

// Holds references only, so it must not outlive the model and file name it was built with.
struct Reader {
    const tinygltf::Model& model;
    const std::string& file;

    [[noreturn]] void fail(const std::string& what) const { throw ContentError(file + ": " + what); }

    // Float data of an accessor, `width` components per element.
    std::vector<float> floats(int accessorIndex, int width, const std::string& what) const {
        if (accessorIndex < 0 || accessorIndex >= int(model.accessors.size())) fail(what + ": no such accessor");
        const auto& acc = model.accessors[accessorIndex];
        if (acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) fail(what + ": only float data is supported");
        int comps = tinygltf::GetNumComponentsInType(uint32_t(acc.type));
        if (comps != width) fail(what + ": expected " + std::to_string(width) + " components, got " + std::to_string(comps));
        if (acc.bufferView < 0 || acc.bufferView >= int(model.bufferViews.size())) fail(what + ": no buffer view");
        const auto& view = model.bufferViews[acc.bufferView];
        if (view.buffer < 0 || view.buffer >= int(model.buffers.size())) fail(what + ": no buffer");
        const auto& buf = model.buffers[view.buffer].data;
        // A byteStride of 0 means tightly packed: 12 bytes per element for width 3.
        size_t stride = view.byteStride ? view.byteStride : sizeof(float) * size_t(width);
        size_t start = view.byteOffset + acc.byteOffset;
        // The last element needs only its own bytes, not a full stride. Ten elements of width 3 at
        // stride 16 from start 0 need 16 * 9 + 12 = 156 bytes, not 160.
        size_t need = acc.count == 0 ? 0 : start + stride * (acc.count - 1) + sizeof(float) * size_t(width);
        if (need > buf.size() || need > view.byteOffset + view.byteLength) fail(what + ": data runs past its buffer");
        std::vector<float> out(acc.count * size_t(width));
        for (size_t i = 0; i < acc.count; ++i)
            std::memcpy(&out[i * size_t(width)], buf.data() + start + i * stride, sizeof(float) * size_t(width));
        return out;
    }
};

std::shared_ptr<ModelAsset> convert(const tinygltf::Model& model, const std::string& file) {
    Reader r{model, file};
    auto asset = std::make_shared<ModelAsset>();
    asset->path = file;
    // From glTF node index to index in asset->nodes, -1 until visited. The walk reorders nodes, so
    // channel targets must go through it.
    std::vector<int> remap(model.nodes.size(), -1);
    // Parents first: walk down from the roots (nodes nobody lists as a child).
    std::vector<bool> isChild(model.nodes.size(), false);
    for (auto& n : model.nodes)
        for (int c : n.children) {
            if (c < 0 || c >= int(model.nodes.size())) r.fail("a node lists child " + std::to_string(c) + ", which does not exist");
            if (isChild[c]) r.fail("node " + std::to_string(c) + " has two parents");
            isChild[c] = true;
        }
    std::vector<std::pair<int, int>> stack;  // (gltf node, our parent)
    // Pushed backwards so that the stack pops roots in file order; the children below are pushed
    // the same way.
    for (int i = int(model.nodes.size()) - 1; i >= 0; --i)
        if (!isChild[i]) stack.push_back({i, -1});
    while (!stack.empty()) {
        auto [gi, parent] = stack.back();
        stack.pop_back();
        if (remap[gi] >= 0) r.fail("the node tree has a cycle");
        const auto& n = model.nodes[gi];
        ModelAsset::Node node;
        node.name = n.name.empty() ? "node" + std::to_string(gi) : n.name;
        node.parent = parent;
        if (n.matrix.size() == 16) r.fail("node '" + node.name + "' uses a matrix; only translation/rotation/scale are supported");
        if (n.translation.size() == 3) node.translation = mirrorPoint(Vec3(n.translation[0], n.translation[1], n.translation[2]));
        if (n.rotation.size() == 4) {
            Vec4 q = mirrorRotation(Vec4(n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]));
            // glTF stores x, y, z, w, while the Quat constructor takes w first.
            node.rotation = glm::normalize(Quat(q.w, q.x, q.y, q.z));
        }
        // Scale is not mirrored: a size along x is the same whichever way x points.
        if (n.scale.size() == 3) node.scale = Vec3(n.scale[0], n.scale[1], n.scale[2]);
        // Taken before the push, so it is the slot this node is about to fill; its children are
        // stacked with it as their parent.
        remap[gi] = int(asset->nodes.size());
        asset->nodes.push_back(std::move(node));
        for (int k = int(n.children.size()) - 1; k >= 0; --k) stack.push_back({n.children[k], remap[gi]});
    }
    // Nodes in a closed loop all have a parent, so no root leads to them and only the count shows
    // it. If 0 lists 1 and 1 lists 0, the walk visits 0 of 2 nodes.
    if (asset->nodes.size() != model.nodes.size()) r.fail("the node tree has a cycle");

    for (size_t ai = 0; ai < model.animations.size(); ++ai) {
        const auto& a = model.animations[ai];
        AnimationClip clip;
        clip.name = a.name.empty() ? "animation" + std::to_string(ai) : a.name;
        for (size_t ci = 0; ci < a.channels.size(); ++ci) {
            const auto& ch = a.channels[ci];
            std::string what = "animation '" + clip.name + "' channel " + std::to_string(ci);
            if (ch.target_node < 0 || ch.target_node >= int(model.nodes.size())) r.fail(what + ": no target node");
            if (ch.sampler < 0 || ch.sampler >= int(a.samplers.size())) r.fail(what + ": no sampler");
            const auto& s = a.samplers[ch.sampler];
            AnimationChannel out;
            out.node = remap[ch.target_node];
            int width;
            if (ch.target_path == "translation") out.path = AnimationChannel::Path::Translation, width = 3;
            else if (ch.target_path == "rotation") out.path = AnimationChannel::Path::Rotation, width = 4;
            else if (ch.target_path == "scale") out.path = AnimationChannel::Path::Scale, width = 3;
            else continue;  // morph weights: not node animation
            if (s.interpolation == "STEP") out.interpolation = AnimationChannel::Interpolation::Step;
            else if (s.interpolation == "LINEAR" || s.interpolation.empty()) out.interpolation = AnimationChannel::Interpolation::Linear;
            else r.fail(what + ": interpolation " + s.interpolation + " is not supported");
            out.times = r.floats(s.input, 1, what + " times");
            std::vector<float> v = r.floats(s.output, width, what + " values");
            // Refusing an empty channel here is also what makes times.back() valid below.
            if (out.times.empty() || v.size() != out.times.size() * size_t(width))
                r.fail(what + ": needs one value per key time");
            // Equal neighbouring times pass, so 0, 0.5, 0.5 is accepted. The negated test also
            // refuses a NaN, which a plain less-than would let through.
            for (size_t k = 1; k < out.times.size(); ++k)
                if (!(out.times[k] >= out.times[k - 1])) r.fail(what + ": key times must ascend");
            for (size_t k = 0; k < out.times.size(); ++k) {
                const float* p = &v[k * size_t(width)];
                Vec4 e = width == 4 ? Vec4(p[0], p[1], p[2], p[3]) : Vec4(p[0], p[1], p[2], 0);
                if (out.path == AnimationChannel::Path::Translation) e = Vec4(mirrorPoint(Vec3(e)), 0);
                // Unit length matters to the rest pose test below, which reads the dot product as
                // a cosine.
                if (out.path == AnimationChannel::Path::Rotation) e = glm::normalize(mirrorRotation(e));
                out.values.push_back(e);
            }
            // Counted before the still test, so a dropped channel that ends at 2 s still stretches
            // a clip whose moving channels end at 1 s.
            clip.duration = std::max(clip.duration, out.times.back());
            // Exporters key every bone on every path; a channel that never leaves the rest pose
            // moves nothing (the rest pose is where a sample starts) and is not kept.
            const ModelAsset::Node& rest = asset->nodes[size_t(out.node)];
            Vec4 at = out.path == AnimationChannel::Path::Translation ? Vec4(rest.translation, 0)
                      : out.path == AnimationChannel::Path::Scale     ? Vec4(rest.scale, 0)
                                                                      : Vec4(rest.rotation.x, rest.rotation.y, rest.rotation.z, rest.rotation.w);
            bool still = true;
            for (const Vec4& e : out.values) {
                // q and -q are the same turn, hence the absolute value. For rotations the 1e-6
                // limit is a turn of about 0.16 degrees; for translation and scale it is a plain
                // distance.
                float d = out.path == AnimationChannel::Path::Rotation ? 1 - std::abs(glm::dot(e, at)) : glm::length(e - at);
                still = still && d < 1e-6f;
            }
            if (still) continue;
            clip.channels.push_back(std::move(out));
        }
        // Kept even when no channel is left, so clip indices match the file's animation order.
        asset->clips.push_back(std::move(clip));
    }
    return asset;
}

// Guards the map below; hold it for every use of cache().
std::mutex g_mutex;
std::map<std::string, std::shared_ptr<const ModelAsset>>& cache() {
    static std::map<std::string, std::shared_ptr<const ModelAsset>> c;
    return c;
}

}  // namespace

std::shared_ptr<const ModelAsset> ModelAsset::load(const std::string& contentPath) {
    {
        std::lock_guard lock(g_mutex);
        if (auto it = cache().find(contentPath); it != cache().end()) return it->second;
    }
    // Read and converted without the lock, so a slow file does not hold up other loads. Two
    // threads may both miss on one path; the later one replaces the entry, and both results stay
    // valid.
    tinygltf::Model model;
    std::string err;
    if (!GltfReader::read(contentPath, model, false, err)) {
        throw ContentError(contentPath + ": not a readable glTF model" + (err.empty() ? "" : ": " + err));
    }
    std::shared_ptr<const ModelAsset> asset = convert(model, contentPath);
    std::lock_guard lock(g_mutex);
    cache()[contentPath] = asset;
    return asset;
}

// Assets already handed out live on through their shared pointers; the next load of a path reads
// the file again.
void ModelAsset::clearCache() {
    std::lock_guard lock(g_mutex);
    cache().clear();
}

// The first match wins when names repeat, and -1 means none. Nodes unnamed in the file answer to
// "node" plus their glTF index, not their index here.
int ModelAsset::findNode(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return int(i);
    return -1;
}

int ModelAsset::clipIndex(const std::string& name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return int(i);
    return -1;
}

// The pointer leads into clips, so it is good only while the asset lives and that vector is
// unchanged.
const AnimationClip* ModelAsset::findClip(const std::string& name) const {
    int i = clipIndex(name);
    return i < 0 ? nullptr : &clips[size_t(i)];
}

}  // namespace engine
