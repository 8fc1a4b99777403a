// Asset loading: good files decode, bad ones give one clear message and no crash.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/engine/Content.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Model.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Font.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/TextCache.h"
#include "support/SkinnedBar.h"

using namespace engine;

namespace {

// A scratch content folder; content paths below resolve inside it.
class Assets : public ::testing::Test {
protected:
    // Content paths resolve against one static root, so the old root is kept before it is
    // redirected. The process id in the folder name keeps test processes running side by side
    // apart, while tests within one process reuse the same folder one after another.
    void SetUp() override {
        saved = ContentLoader::root();
        dir = std::filesystem::temp_directory_path() / ("sortie_assets_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ContentLoader::setRoot(dir.string());
    }
    // The root goes back before the folder is deleted, so it does not point at a removed
    // directory. Deleting the whole folder also keeps one test's files from making a later
    // "missing file" case succeed.
    void TearDown() override {
        ContentLoader::setRoot(saved);
        std::filesystem::remove_all(dir);
    }
    // Binary mode keeps the bytes exactly as given, which the glTF buffer offsets below depend on.
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be loaded straight away.
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // Copies from the root that was active before SetUp to the same relative path in the scratch
    // folder, creating subfolders as needed, so scenes can use their usual content paths.
    void copyShipped(const std::string& path) {
        std::filesystem::create_directories((dir / path).parent_path());
        std::filesystem::copy_file(saved + "/" + path, dir / path, std::filesystem::copy_options::overwrite_existing);
    }
    // The root before SetUp: both what TearDown restores and where copyShipped reads from.
    std::string saved;
    std::filesystem::path dir;
};

// Drives four kinds of loader through one table. A load must return something false and leave a
// message containing the expected fragment, so wording around that fragment can change without
// breaking the test.
TEST_F(Assets, BadFilesGiveOneClearErrorEach) {
    write("broken.png", "not a picture");
    write("broken.ttf", "not a font at all");
    write("broken.wav", "RIFF....WAVEjunk");
    write("broken.gltf", "{ this is not json");
    // Valid JSON with a valid asset block, so parsing succeeds and the refusal has to come from
    // the absence of nodes.
    write("empty.gltf", R"({"asset":{"version":"2.0"}})");
    using Loader = bool (*)(const std::string&, std::string*);
    // The loaders return different types. Lambdas without captures reduce them to bool and convert
    // to the plain function pointer held here.
    struct Case {
        Loader load;
        const char* path;
        const char* message;
    } cases[] = {
        {[](const std::string& p, std::string* e) { return bool(Texture::load(p, e)); }, "missing.png", "was not found"},
        {[](const std::string& p, std::string* e) { return bool(Texture::load(p, e)); }, "broken.png", "cannot be decoded"},
        {[](const std::string& p, std::string* e) { return bool(Texture::load(p, e)); }, "../etc/passwd", "not a path inside"},
        {[](const std::string& p, std::string* e) { return bool(Font::load(p, e)); }, "broken.ttf", "not a TrueType font"},
        {[](const std::string& p, std::string* e) { return bool(AudioClip::load(p, e)); }, "broken.wav", "no playable"},
        {[](const std::string& p, std::string* e) { return bool(AudioClip::load(p, e)); }, "missing.ogg", "was not found"},
        {[](const std::string& p, std::string* e) { return bool(Model::load(p, e)); }, "broken.gltf", "model 'broken.gltf'"},
        {[](const std::string& p, std::string* e) { return bool(Model::load(p, e)); }, "empty.gltf", "has no nodes"},
        {[](const std::string& p, std::string* e) { return bool(Mesh::load(p, e)); }, "primitive:teapot", "unknown primitive"},
    };
    for (auto& c : cases) {
        // Fresh for every case, so a message left by one loader cannot satisfy the check on the
        // next.
        std::string error;
        EXPECT_FALSE(c.load(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    }
}

TEST_F(Assets, ContentNamesTheFieldOfAMissingAsset) {
    registerEngineTypes();
    // No such texture is written to the scratch folder, so the scene is well formed and the sprite
    // reference is what fails.
    Value scene = parseJson(R"({"objects":[{"name":"Canvas","components":[{"type":"Image","fields":{"sprite":"textures/nope.png"}}]}]})");
    try {
        ContentLoader::buildScene(scene, "menu.json");
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        // The message has to lead back to the mistake: the scene's name as passed to buildScene,
        // the field and the asset path.
        std::string m = e.what();
        EXPECT_NE(m.find("menu.json"), std::string::npos) << m;
        EXPECT_NE(m.find("sprite"), std::string::npos) << m;
        EXPECT_NE(m.find("textures/nope.png"), std::string::npos) << m;
    }
}

TEST_F(Assets, ShippedAssetsLoadFromContent) {
    for (const char* p : {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf", "sounds/click.wav", "sounds/menu_music.ogg",
                          "textures/panel.png"})
        copyShipped(p);
    registerEngineTypes();
    Value scene = parseJson(R"({"objects":[
        {"name":"Menu","components":[
            {"type":"Image","fields":{"sprite":"textures/panel.png","border":[20,20,20,20]}},
            {"type":"AudioSource","fields":{"clip":"sounds/menu_music.ogg","loop":true}},
            {"type":"MeshRenderer","fields":{"mesh":"primitive:sphere","material":{"color":"#ff8000"}}}]}]})");
    auto roots = ContentLoader::buildScene(scene, "menu.json");
    ASSERT_EQ(roots.size(), 1u);
    auto* img = roots[0]->getComponent<Image>();
    ASSERT_TRUE(img->sprite);
    EXPECT_EQ(img->sprite->width, 64);
    auto* music = roots[0]->getComponent<AudioSource>();
    ASSERT_TRUE(music->clip);
    EXPECT_EQ(music->clip->channels, 2);
    EXPECT_GT(music->clip->length(), 4);
    // A built-in mesh has no file; its path() stays the string the scene used.
    EXPECT_EQ(roots[0]->getComponent<MeshRenderer>()->mesh->path(), "primitive:sphere");
    auto click = AudioClip::load("sounds/click.wav");
    ASSERT_TRUE(click);
    EXPECT_NEAR(click->length(), 0.05f, 0.002f);

    auto font = Font::load("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    // The regular face is the one loaded, with the bold file copied beside it, and bold() must
    // still come back set.
    EXPECT_TRUE(font->bold());
}

TEST_F(Assets, ModelsFromGltfAreMirroredIntoOurAxes) {
    // One triangle (x from 0 to 1) under a node moved +2 along glTF's X.
    float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    uint16_t idx[3] = {0, 1, 2};
    // Layout of the buffer: 9 floats take bytes 0 to 35, 3 indices of 2 bytes take 36 to 41, and 2
    // zero bytes pad it to 44. The byteOffset and byteLength values in the JSON must change
    // together with this.
    std::string bin(reinterpret_cast<char*>(pos), sizeof pos);
    bin.append(reinterpret_cast<char*>(idx), sizeof idx);
    bin.append(2, '\0');
    write("tri.bin", bin);
    write("tri.gltf", R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
        "nodes":[{"name":"Barrel","mesh":0,"translation":[2,0,0]}],
        "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"material":0}]}],
        "materials":[{"pbrMetallicRoughness":{"baseColorFactor":[0.5,0.25,1,1]}}],
        "buffers":[{"uri":"tri.bin","byteLength":44}],
        "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],
        "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
                     {"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]})");
    std::string error;
    auto m = Model::load("tri.gltf", &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->nodes.size(), 1u);
    EXPECT_EQ(m->findNode("Barrel"), 0);
    // Mirroring negates x: the node's 2 becomes -2 and the second vertex's 1 becomes -1. Together
    // they put the far corner at -2 + -1 = -3, which boundsMin checks below, so the bounds must
    // include node transforms.
    EXPECT_FLOAT_EQ(m->nodes[0].position.x, -2);
    const auto& mesh = *m->nodes[0].parts[0].mesh;
    EXPECT_FLOAT_EQ(mesh.vertices[1].position.x, -1);
    // Seen from glTF's front (+Z looking back, our camera at +Z facing -Z) the face is
    // clockwise in our frame: the computed normal points at that viewer.
    EXPECT_GT(mesh.vertices[0].normal.z, 0.9f);
    EXPECT_FLOAT_EQ(m->materials[0].color.g, 0.25f);
    EXPECT_FLOAT_EQ(m->boundsMin.x, -3);

    // As parts: the node becomes a child object that animation can move.
    Runtime rt({.fixedFrameTime = 1.0 / 60});
    Value entry = parseJson(R"({"name":"Gun2","components":[{"type":"ModelRenderer","fields":{"model":"tri.gltf","parts":true}}]})");
    registerEngineTypes();
    Template t{"gun.json", entry};
    GameObject& g2 = rt.instantiate(t);
    // No frame has been stepped yet, so the parts must already exist when instantiate returns.
    EXPECT_TRUE(g2.getComponent<ModelRenderer>()->partsBuilt());
    GameObject* barrel = g2.find("Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_FLOAT_EQ(barrel->transform().localPosition().x, -2);
    ASSERT_NE(barrel->getComponent<MeshRenderer>(), nullptr);
    EXPECT_FLOAT_EQ(barrel->getComponent<MeshRenderer>()->material.color.b, 1);
    // A copy keeps one set of parts.
    GameObject& g3 = rt.instantiate(g2);
    // g2 already has its Barrel child when it is copied; a copy that built its parts again would
    // end up with two children.
    EXPECT_EQ(g3.children().size(), 1u);
}

TEST_F(Assets, SkinnedMeshesFollowTheirJointObjects) {
    test_support::writeSkinnedBar(dir);
    std::string error;
    auto m = Model::load("bar.gltf", &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->skins.size(), 1u);
    const Model::Part& part = m->nodes[size_t(m->findNode("Bar"))].parts[0];
    ASSERT_EQ(part.skin, 0);
    const Mesh& mesh = *part.mesh;
    // One skin entry per vertex, in vertex order; the loops below index both lists with the same
    // number.
    ASSERT_EQ(mesh.skin.size(), 12u);
    EXPECT_FLOAT_EQ(mesh.skin[4].weights[1], 0.5f);

    Runtime rt({.fixedFrameTime = 1.0 / 60});
    registerEngineTypes();
    GameObject& soldier = rt.createObject("Soldier");
    // Moved and turned on purpose: a palette that kept the soldier's own transform would shift the
    // vertices and fail the rest check below.
    soldier.transform().setPosition({5, 0, 3});
    soldier.transform().setEulerAngles({0, 90, 0});
    auto* r = soldier.addComponent<ModelRenderer>();
    r->model = m;
    // The joint objects looked up next come from this call, so the model has to be set first.
    r->bindJoints();
    GameObject* root = soldier.find("Root");
    ASSERT_NE(root, nullptr);
    GameObject* top = root->find("Top");
    ASSERT_NE(top, nullptr) << "joints keep the file's tree";

    // At rest every vertex stays where the file has it, wherever the soldier stands.
    Mat4 palette[2];
    // The array is passed without a size, so it needs room for every joint of the skin, here two.
    r->skinMatrices(0, palette);
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        Vec3 p = ModelRenderer::skinPoint(mesh.skin[v], palette, mesh.vertices[v].position);
        EXPECT_NEAR(glm::length(p - mesh.vertices[v].position), 0, 1e-5f) << "vertex " << v;
    }
    // Top bent a quarter turn about z: the top ring swings about the joint, a metre up
    // (our x is glTF's mirrored: the bar stands at x = -1), the middle ring goes half way.
    top->transform().setLocalRotation(glm::angleAxis(glm::radians(90.f), Vec3(0, 0, 1)));
    // Top is a child of Root, so this lift carries its joint from (-1, 1, 0) to (-1, 1.5, 0) as
    // well.
    root->transform().setLocalPosition(root->transform().localPosition() + Vec3(0, 0.5f, 0));
    // The palette is a snapshot; it has to be filled again after joints move.
    r->skinMatrices(0, palette);
    // Vertex 8 rests at (-0.8, 2, -0.2), which is (0.2, 1) from the Top joint in x and y. The
    // quarter turn makes that (-1, 0.2), and adding the lifted joint gives (-2, 1.7). Vertex 4
    // rests at (-0.8, 1, -0.2): Root alone takes it to (-0.8, 1.5), Top alone to (-1, 1.7), and
    // equal weights average them to (-0.9, 1.6).
    struct Case {
        size_t vertex;
        Vec3 expected;
    } cases[] = {
        {0, {-0.8f, 0.5f, -0.2f}},  // foot: lifted with Root only
        {8, {-2.0f, 1.7f, -0.2f}},  // top ring: swung out about the joint
        {10, {-2.0f, 1.3f, 0.2f}},  // the opposite corner
        {4, {-0.9f, 1.6f, -0.2f}},  // middle: the two places averaged
    };
    for (const Case& c : cases) {
        Vec3 p = ModelRenderer::skinPoint(mesh.skin[c.vertex], palette, mesh.vertices[c.vertex].position);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << "vertex " << c.vertex;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << "vertex " << c.vertex;
        EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << "vertex " << c.vertex;
    }

    // Joints and weights that do not fit are refused with the file named.
    std::string gltf;
    {
        std::ifstream in(dir / "bar.gltf");
        gltf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // If the text is not found, replace throws out_of_range, so a change in the generated file
    // fails the test instead of leaving the model unedited.
    auto swap = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // Both edits are needed: the matrix count must match the shortened joint list, so that what
    // remains wrong is vertices weighted to joint 1, which the skin no longer lists.
    std::string oneJoint = swap(swap(gltf, "\"joints\":[0,1]", "\"joints\":[0]"), "\"count\":2,\"type\":\"MAT4\"",
                                "\"count\":1,\"type\":\"MAT4\"");
    write("onejoint.gltf", oneJoint);
    EXPECT_FALSE(Model::load("onejoint.gltf", &error));
    EXPECT_NE(error.find("onejoint.gltf"), std::string::npos) << error;
    EXPECT_NE(error.find("joint its skin does not have"), std::string::npos) << error;
}

TEST_F(Assets, RichTextTagsStyleRunsAndWrapBreaksLines) {
    copyShipped("fonts/DejaVuSans.ttf");
    copyShipped("fonts/DejaVuSans-Bold.ttf");
    auto font = Font::load("fonts/DejaVuSans.ttf");
    ASSERT_TRUE(font);
    // Separate caches, because the later checks compare their sizes with one another.
    TextCache plain, rich, wrapped, big;
    TextStyle style{32, TextAnchor::UpperLeft, true, false, false, 1};
    plain.update(*font, "Buy now", style, 1000, 100, 1);
    rich.update(*font, "<b>Buy</b> <color=#ff0000>now</color>", style, 1000, 100, 1);
    EXPECT_EQ(plain.glyphCount(), 6u);  // the space draws nothing
    EXPECT_EQ(rich.glyphCount(), 6u);   // tags draw nothing either
    EXPECT_GT(rich.size().x, plain.size().x * 0.99f);  // bold is wider
    big.update(*font, "<size=64>Buy now</size>", style, 1000, 100, 1);
    // The tag asks for 64 against the style's 32, so the width should double; the 5% leaves room
    // for rounding of glyph sizes.
    EXPECT_NEAR(big.size().x, plain.size().x * 2, plain.size().x * 0.05f);
    TextStyle wrap = style;
    wrap.wrap = true;
    wrapped.update(*font, "You Dont Have Enough CP", wrap, 150, 400, 1);
    // The plain text is one line high, so more than 2.5 times that means at least three lines.
    EXPECT_GT(wrapped.size().y, plain.size().y * 2.5f);
    EXPECT_LE(wrapped.size().x, 150);
    TextCache unknown;
    unknown.update(*font, "<blink>x", style, 1000, 100, 1);
    // Seven characters of "<blink>" plus the x.
    EXPECT_EQ(unknown.glyphCount(), 8u);  // not a tag we know: shown as typed
}

}  // namespace
