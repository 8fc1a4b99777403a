/*
 * Loads JSON into live objects and checks the references, field values, object paths, scene names
 * and error messages that come out. The JSON comes from the shared test content, from inline text
 * or from a temporary folder. Every test calls setUpTypes first, since a component type must be
 * registered before content can name it; a TempContent made after that moves the content root to
 * its own folder and calls useTestContent again when it goes. Recorder components note their hooks
 * in a journal that take() hands back, which is how the order of creation is checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Recorder.h"
#include "platform/engine/ObjectPath.h"

using namespace enginetest;
using engine::ContentError;
using engine::ContentLoader;
using engine::GameObject;
using engine::ObjectPath;
using engine::Runtime;
using engine::Value;

namespace {

enum class Mood { Calm, Angry };

// A plain record, not a component: it supplies its own type name and field list so that it can be
// loaded as an element of Soldier's kits.
struct Loadout {
    static constexpr std::string_view kTypeName = "Loadout";
    static void reflect(engine::TypeBuilder<Loadout>& t) {
        t.ENGINE_FIELD(Loadout, name).ENGINE_FIELD(Loadout, ammo);
    }
    std::string name;
    int ammo = 0;
};

// Carries one field of each kind the loader has to convert: an enum, a list of records, a vector
// and a narrow integer. A field must be listed in reflect to be loaded by name.
class Soldier : public engine::Component {
    ENGINE_TYPE(Soldier)
    static void reflect(engine::TypeBuilder<Soldier>& t) {
        t.ENGINE_FIELD(Soldier, mood)
            .ENGINE_FIELD(Soldier, kits)
            .ENGINE_FIELD(Soldier, aim)
            .ENGINE_FIELD(Soldier, hp);
    }
    Mood mood = Mood::Calm;
    std::vector<Loadout> kits;
    engine::Vec3 aim{0};
    // Sixteen bits on purpose for the range check: the largest value is 32767, so the 70000 in the
    // error cases cannot fit.
    int16_t hp = 0;
};

}  // namespace

// Names stand in the order of the enumerators, Calm at 0 and Angry at 1, and must be kept so when
// Mood changes. The unnamed namespace is closed around this because a specialization of an engine
// template cannot be declared inside it.
template <>
struct engine::EnumNames<Mood> {
    static constexpr std::array<std::string_view, 2> names{"Calm", "Angry"};
};

namespace {

// Runs at the start of each test, so registering the same types again in one process has to be
// harmless.
void setUpTypes() {
    useTestContent();
    engine::registerTypes<Recorder, Soldier>();
}

Value scene(const std::string& json) { return engine::parseJson(json); }

// A content folder of its own, so tests running side by side never share files.
struct TempContent {
    std::string dir;
    TempContent() {
        // mkdtemp replaces the X's in place, so it needs a writable array and not a string
        // literal.
        char tmpl[] = "/tmp/sortie-content-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/scenes");
        ContentLoader::setRoot(dir);
    }
    // Runs on an early return from a failed assertion too, so a later test does not inherit a root
    // that points at a deleted folder.
    ~TempContent() {
        std::filesystem::remove_all(dir);
        useTestContent();
    }
    // Replaces a file of the same name but makes no folders. The temporary stream closes at the
    // end of the statement, so the text is on disk before the loader opens it.
    void write(const std::string& path, const std::string& text) { std::ofstream(dir + "/" + path) << text; }
};

TEST(Content, SceneBuildsWithReferencesAndTemplates) {
    setUpTypes();
    // Drops what earlier tests noted, so the comparison at the end sees this scene alone.
    take();
    Runtime rt(fixed());
    rt.setBuildList({{"Recorders", "scenes/Recorders.json"}});
    rt.loadSceneNow(0);
    GameObject* a = ObjectPath::find(rt, "A");
    GameObject* child = ObjectPath::find(rt, "B/Child");
    ASSERT_TRUE(a && child);
    auto* ra = a->getComponent<Recorder>();
    // A comes before B/Child in the scene yet refers to it, and the child refers back, so
    // references can only be resolved once both objects exist.
    EXPECT_EQ(ra->peer.get(), child->getComponent<Recorder>());
    EXPECT_EQ(child->getComponent<Recorder>()->other.get(), a);
    EXPECT_EQ(child->transform().position(), engine::Vec3(1, 2, 3));
    // Template instance: renamed by the scene, its own paths still resolve inside it.
    GameObject* pair = ObjectPath::find(rt, "FromTemplate");
    ASSERT_TRUE(pair);
    auto* rp = pair->getComponent<Recorder>();
    EXPECT_EQ(rp->other.get(), pair->find("Inner"));
    EXPECT_EQ(pair->transform().position(), engine::Vec3(5, 0, 0));
    // The index counts siblings of the same name from zero, so Row[1] is the second Row; it is
    // found although it is switched off.
    EXPECT_EQ(ObjectPath::find(rt, "B/Row[1]")->activeSelf(), false);
    EXPECT_EQ(ObjectPath::of(*ObjectPath::find(rt, "B/Row[1]")), "B/Row[1]");
    EXPECT_EQ(ObjectPath::find(rt, "//@Soldier"), nullptr);
    EXPECT_EQ(ObjectPath::find(rt, "//Inner"), pair->find("Inner"));
    // created and enabled in scene order, nothing more before the first frame
    EXPECT_EQ(take(), (std::vector<std::string>{"a.created", "a.enabled", "child.created", "child.enabled",
                                                "pair.created", "pair.enabled", "inner.created", "inner.enabled"}));
}

TEST(Content, InstantiateRemapsInnerReferences) {
    setUpTypes();
    Runtime rt(fixed());
    auto tmpl = ContentLoader::loadTemplate("templates/Pair.json");
    auto& parent = rt.createObject("Holder");
    GameObject& one = rt.instantiate(*tmpl, &parent);
    GameObject& two = rt.instantiate(*tmpl, &parent);
    EXPECT_EQ(one.getComponent<Recorder>()->other.get(), one.find("Inner"));
    EXPECT_EQ(two.getComponent<Recorder>()->other.get(), two.find("Inner"));
    // Both instances are called Pair under one parent, so the path of the second needs the index
    // [1] to be unambiguous.
    EXPECT_EQ(ObjectPath::of(*two.find("Inner")), "Holder/Pair[1]/Inner");

    // A live copy: inner references follow the copy, outer ones stay.
    auto& outside = rt.createObject("Outside");
    one.getComponent<Recorder>()->peer = outside.addComponent<Recorder>();
    GameObject& copy = rt.instantiate(one);
    EXPECT_EQ(copy.getComponent<Recorder>()->other.get(), copy.find("Inner"));
    EXPECT_EQ(copy.getComponent<Recorder>()->peer.get(), outside.getComponent<Recorder>());
    // Nothing in this test sets count, so the 7 came from the template into the first instance and
    // from there into the copy.
    EXPECT_EQ(copy.find("Inner")->getComponent<Recorder>()->count, 7);
}

TEST(Content, RecordsEnumsAndVectorsLoad) {
    setUpTypes();
    auto roots = ContentLoader::buildScene(scene(R"({"objects":[{"name":"S","components":[{"type":"Soldier","fields":{
        "mood":"Angry","aim":[1,0,0.5],"hp":12,"kits":[{"name":"rifle","ammo":30},{"name":"pistol","ammo":12}]}}]}]})"),
                                           "inline.json");
    auto* s = roots[0]->getComponent<Soldier>();
    EXPECT_EQ(s->mood, Mood::Angry);
    EXPECT_EQ(s->aim, engine::Vec3(1, 0, 0.5f));
    ASSERT_EQ(s->kits.size(), 2u);
    EXPECT_EQ(s->kits[1].ammo, 12);
}

// One broken scene: a label for failure output, the text, and the fragments that must all occur in
// the error message.
struct BadCase {
    const char* what;
    const char* json;
    std::vector<const char*> mustMention;
};

TEST(Content, ErrorsNameFileObjectAndField) {
    setUpTypes();
    // The fragments trace the way to the fault: an unknown component on B below A must give A/B
    // and components[0], and a bad ammo in the first kit must give Soldier.kits[0].ammo.
    const BadCase cases[] = {
        {"syntax", R"({"objects":[{"name":"A",}]})", {"broken.json", "line 1"}},
        {"unknown component", R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]}]})",
         {"broken.json", "A/B", "components[0]", "Nope"}},
        {"unknown field", R"({"objects":[{"name":"A","components":[{"type":"Soldier","fields":{"hpp":1}}]}]})",
         {"broken.json", "A", "Soldier.hpp", "no field"}},
        {"wrong type", R"({"objects":[{"name":"A","components":[{"type":"Soldier","fields":{"kits":[{"ammo":"x"}]}}]}]})",
         {"broken.json", "A", "Soldier.kits[0].ammo", "integer"}},
        {"out of range", R"({"objects":[{"name":"A","components":[{"type":"Soldier","fields":{"hp":70000}}]}]})",
         {"Soldier.hp", "out of range"}},
        {"bad enum", R"({"objects":[{"name":"A","components":[{"type":"Soldier","fields":{"mood":5}}]}]})",
         {"Soldier.mood", "not one of"}},
        {"unresolved reference", R"({"objects":[{"name":"A","components":[{"type":"Recorder","fields":{"other":"A/Missing"}}]}]})",
         {"broken.json", "A", "Recorder.other", "A/Missing"}},
        {"reference to a missing component", R"({"objects":[{"name":"A","components":[{"type":"Recorder","fields":{"peer":"B"}}]},{"name":"B"}]})",
         {"Recorder.peer", "has no Recorder"}},
        {"missing template", R"({"objects":[{"template":"templates/Nope.json"}]})", {"templates/Nope.json"}},
        {"unknown object key", R"({"objects":[{"name":"A","colour":1}]})", {"A", "colour"}},
    };
    TempContent content;
    for (auto& c : cases) {
        content.write("broken.json", c.json);
        try {
            ContentLoader::buildScene("broken.json");
            // Does not stop the test, so one case that loads by mistake still lets the remaining
            // cases run.
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const ContentError& e) {
            std::string m = e.what();
            for (auto* part : c.mustMention) EXPECT_NE(m.find(part), std::string::npos) << c.what << ": " << m;
        }
    }
}

// Templates holding each other a long way down (no circle) stop at a depth with one error
// naming the file, instead of building until the stack runs out; a chain of 90 still builds.
TEST(Content, TemplatesNestedTooDeepAreOneErrorNamingTheFile) {
    setUpTypes();
    TempContent content;
    std::filesystem::create_directories(content.dir + "/templates");
    // Writes files t0 to t(links-1), each holding the next as its child, and builds a scene from
    // t0. With 2 links, t0 holds t1 and t1 holds nothing.
    auto chain = [&](int links) {
        // Both chains use the same file names. In the chain of 90, t89 is the end, but in the
        // chain of 5000 it holds t90; a remembered t89 would cut the long chain short.
        ContentLoader::clearCache();
        for (int i = 0; i < links; ++i) {
            const std::string next = i + 1 < links ? R"(,"children":[{"template":"templates/t)" + std::to_string(i + 1) + R"(.json"}])" : "";
            content.write("templates/t" + std::to_string(i) + ".json", R"({"name":"T)" + std::to_string(i) + "\"" + next + "}");
        }
        content.write("deep.json", R"({"objects":[{"template":"templates/t0.json"}]})");
        return ContentLoader::buildScene("deep.json");
    };
    // One root, because the other 89 objects hang below it.
    EXPECT_EQ(chain(90).size(), 1u);
    try {
        chain(5000);
        ADD_FAILURE() << "a chain of 5000 templates built";
    } catch (const ContentError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("objects nested deeper than 100 levels"), std::string::npos) << m.substr(0, 300);
        EXPECT_NE(m.find("templates/t"), std::string::npos) << m.substr(0, 300);
    }
    // The templates remembered here belong to a folder that is about to be removed.
    ContentLoader::clearCache();
}

TEST(Content, ABrokenSceneLeavesTheCurrentOneLoaded) {
    setUpTypes();
    TempContent content;
    content.write("scenes/Good.json", R"({"objects":[{"name":"A"}]})");
    content.write("scenes/Broken.json", R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})");
    Runtime rt(fixed());
    // The name in the build list is independent of the file name: Good.json is known as Recorders,
    // which is the name checked below.
    rt.setBuildList({{"Recorders", "scenes/Good.json"}, {"Broken", "scenes/Broken.json"}});
    rt.loadSceneNow(0);
    rt.loadScene(1);
    // loadScene only asks for the change; the file is built during the next frame, so the error
    // comes out of stepFrame.
    EXPECT_THROW(rt.stepFrame(), ContentError);
    EXPECT_EQ(rt.activeScene().name(), "Recorders");
    EXPECT_NE(ObjectPath::find(rt, "A"), nullptr);
}

TEST(Reflection, FieldsAndOperationsByName) {
    setUpTypes();
    Runtime rt(fixed());
    auto& o = rt.createObject("o");
    auto* r = o.addComponent<Recorder>();
    const auto& t = r->type();
    engine::SaveContext save;
    engine::LoadContext load;
    t.field("count")->set(r, Value(5), load);
    EXPECT_EQ(t.field("count")->get(r, save), Value(int64_t(5)));
    // The result fits count, set to 5 above, plus the arguments: 5 + 2 + 3 = 10.
    EXPECT_EQ(t.method("Add")->call(r, {Value(2), Value(3)}), Value(int64_t(10)));
    EXPECT_THROW(t.method("Add")->call(r, {Value(2)}), ContentError);
    // The string "2" is refused and not converted to a number.
    EXPECT_THROW(t.method("Add")->call(r, {Value("2"), Value(3)}), ContentError);
    // An empty reference is saved as a null value, and a set one as the path of its object.
    EXPECT_EQ(t.field("other")->get(r, save), Value());
    r->other = &o;
    EXPECT_EQ(t.field("other")->get(r, save), Value("o"));
    EXPECT_EQ(engine::TypeRegistry::instance().find("Recorder"), &t);
}

TEST(Scenes, NamesIgnoreCaseAndIndexesAreChecked) {
    setUpTypes();
    Runtime rt(fixed());
    rt.setBuildList({{"Empty", "scenes/Empty.json"}, {"MainMenu", "scenes/Recorders.json"}});
    for (const char* name : {"MainMenu", "Mainmenu", "mainmenu", "MAINMENU"}) EXPECT_EQ(rt.sceneIndex(name), 1) << name;
    // Only case is ignored: the added space makes this another name, and an unknown name gives -1.
    EXPECT_EQ(rt.sceneIndex("Main Menu"), -1);
    EXPECT_FALSE(rt.loadScene("Nowhere"));
    // Two scenes are listed, so 1 is the last valid index and 2 is the first one refused.
    EXPECT_FALSE(rt.loadScene(2));
    EXPECT_TRUE(rt.loadScene("mainMENU"));
    rt.stepFrame();
    EXPECT_EQ(rt.activeScene().buildIndex(), 1);
    // The active scene carries the spelling of the build list, not the one used in the request.
    EXPECT_EQ(rt.activeScene().name(), "MainMenu");
}

}  // namespace
