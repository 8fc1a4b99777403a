// Reflection at the edges: types whose Component base is not their first, the full range
// of integer fields, and templates that name themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "Recorder.h"
#include "platform/engine/ObjectPath.h"

using namespace enginetest;
using engine::ContentError;
using engine::ContentLoader;
using engine::GameObject;
using engine::Runtime;
using engine::Value;

namespace {

// A base that comes before Component, as an event interface often does.
struct Listener {
    virtual ~Listener() = default;
    virtual void heard() { ++heardCount; }
    // An unusual starting value, so that a field written at the wrong offset, into this base,
    // shows up as a changed number.
    int heardCount = 12345;
};

struct Named {
    static constexpr std::string_view kTypeName = "Named";
    static void reflect(engine::TypeBuilder<Named>& t) { t.ENGINE_FIELD(Named, title); }
    std::string title;
};

// A record whose reflected base is its second.
struct Badge : Listener, Named {
    // Named lies after Listener inside a Badge, so its address differs from the Badge's own.
    // Reaching title through base<Named>() works only if the pointer is shifted to that second
    // base first.
    static constexpr std::string_view kTypeName = "Badge";
    static void reflect(engine::TypeBuilder<Badge>& t) { t.base<Named>().ENGINE_FIELD(Badge, rank); }
    int rank = 0;
};

// A Late and its Component part have different addresses because Listener comes first. Going from
// the Component to count or badge needs a real cast; reusing the raw address would land in the
// wrong place.
class Late : public Listener, public engine::Component {
    ENGINE_TYPE(Late)
    static void reflect(engine::TypeBuilder<Late>& t) {
        // The two fields are reached as members, while level goes through its getter and setter
        // and Bump through a member function pointer. Each of these ways has to find the right
        // Late.
        t.ENGINE_FIELD(Late, count)
            .ENGINE_FIELD(Late, badge)
            .property("level", &Late::level, &Late::setLevel)
            .method("Bump", &Late::Bump);
    }
    int count = 0;
    Badge badge;
    int level_ = 0;
    int level() const { return level_; }
    void setLevel(int v) { level_ = v; }
    void Bump() { ++count; }
};

// Every width of integer, for the range checks.
class Widths : public engine::Component {
    ENGINE_TYPE(Widths)
    static void reflect(engine::TypeBuilder<Widths>& t) {
        t.ENGINE_FIELD(Widths, u64)
            .ENGINE_FIELD(Widths, u32)
            .ENGINE_FIELD(Widths, i8)
            .ENGINE_FIELD(Widths, u8)
            .ENGINE_FIELD(Widths, i64);
    }
    uint64_t u64 = 0;
    uint32_t u32 = 0;
    int8_t i8 = 0;
    uint8_t u8 = 0;
    int64_t i64 = 0;
};

// Names a template to make copies of.
class Spawner : public engine::Component {
    ENGINE_TYPE(Spawner)
    static void reflect(engine::TypeBuilder<Spawner>& t) { t.ENGINE_FIELD(Spawner, prefab); }
    engine::TemplateRef prefab;
};

// Types are registered before content is built, since the JSON names its components by type. This
// also sets the content root, so a test with a folder of its own must call it first.
void setUpTypes() {
    useTestContent();
    engine::registerTypes<Recorder, Late, Widths, Spawner>();
}

TEST(Reflection, FieldsReachTheirPlaceWhateverTheBaseOrder) {
    setUpTypes();
    Runtime rt(fixed());
    auto roots = ContentLoader::buildScene(
        engine::parseJson(R"({"objects":[{"name":"L","components":[{"type":"Late","fields":{
            "count": 5, "level": 3, "badge": {"title": "ace", "rank": 2}}}]}]})"),
        "inline.json");
    auto* late = roots[0]->getComponent<Late>();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->count, 5);
    EXPECT_EQ(late->level(), 3);
    EXPECT_EQ(late->badge.title, "ace");
    EXPECT_EQ(late->badge.rank, 2);
    EXPECT_EQ(late->heardCount, 12345) << "the other base is untouched";
    EXPECT_EQ(late->badge.heardCount, 12345);

    // Read back, called by name and by a delayed call: the same component, the same fields.
    engine::SaveContext save;
    const auto& type = late->type();
    EXPECT_EQ(type.field("count")->get(late, save), Value(int64_t(5)));
    EXPECT_EQ(type.field("badge")->get(late, save).find("title")->asString(), "ace");
    type.method("Bump")->call(late, {});
    EXPECT_EQ(late->count, 6);
    // The copy is made after Bump has run on the original, so it starts from a count of 6.
    GameObject& placed = rt.instantiate(*roots[0]);
    auto* copy = placed.getComponent<Late>();
    EXPECT_EQ(copy->count, 6);
    EXPECT_EQ(copy->badge.title, "ace");
    rt.stepFrame();
    // Even with no delay, the call is given a frame to run before the check: 6 copied plus one
    // Bump makes 7.
    copy->invoke("Bump", 0);
    rt.stepFrame();
    EXPECT_EQ(copy->count, 7);
    EXPECT_EQ(copy->heardCount, 12345);
}

TEST(Reflection, IntegerFieldsTakeTheirWholeRange) {
    setUpTypes();
    struct Case {
        const char* field;
        const char* value;
        bool accepted;
    };
    // The values sit at or just past the limits of each width. 4294967296 is one more than a
    // uint32_t holds and would wrap to 0 if cut down, and 1099511627776 is 2 to the 40th, which a
    // pass through 32 bits would also turn into 0.
    const Case cases[] = {
        {"u64", "0", true},
        {"u64", "1099511627776", true},
        {"u64", "9223372036854775807", true},
        {"u64", "-1", false},
        {"u32", "4294967295", true},
        {"u32", "4294967296", false},
        {"i8", "-128", true},
        {"i8", "128", false},
        {"u8", "255", true},
        {"u8", "-1", false},
        {"i64", "-9223372036854775808", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        // The raw string stops just after the quote that opens the field name, so the u8 case
        // continues as "u8": 255. The number is spliced in as text and reaches the parser digit
        // for digit.
        std::string json = std::string(R"({"objects":[{"name":"W","components":[{"type":"Widths","fields":{")") +
                           c.field + "\": " + c.value + "}}]}]}";
        if (!c.accepted) {
            EXPECT_THROW(ContentLoader::buildScene(engine::parseJson(json), "inline.json"), ContentError);
            continue;
        }
        auto roots = ContentLoader::buildScene(engine::parseJson(json), "inline.json");
        engine::SaveContext save;
        auto* w = roots[0]->getComponent<Widths>();
        // The expected value is parsed from the same text, so the comparison is between whole
        // integers and loses no digits at the 64-bit ends.
        EXPECT_EQ(w->type().field(c.field)->get(w, save), engine::parseJson(c.value));
    }
}

// A content folder of its own, so tests running side by side never share files.
struct TempContent {
    std::string dir;
    TempContent() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/sortie-reflect-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/templates");
        ContentLoader::setRoot(dir);
    }
    // The content root is shared by the whole process, so it is pointed back at the usual test
    // data; otherwise later tests would look in a deleted folder.
    ~TempContent() {
        std::filesystem::remove_all(dir);
        useTestContent();
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything loads it. Only the templates folder is created beforehand, so paths must lie
    // there or at the top.
    void write(const std::string& path, const std::string& text) { std::ofstream(dir + "/" + path) << text; }
};

TEST(Templates, OnesThatIncludeThemselvesAreAContentErrorNamingTheCircle) {
    setUpTypes();
    TempContent content;
    content.write("templates/Self.json", R"({"name":"Self","children":[{"template":"templates/Self.json"}]})");
    content.write("templates/A.json", R"({"name":"A","children":[{"template":"templates/B.json"}]})");
    // B reaches A through a plain child, so the circle has to be found below the first level.
    // "deep" is not a template and has no place in the expected chain.
    content.write("templates/B.json", R"({"name":"B","children":[{"name":"deep","children":[{"template":"templates/A.json"}]}]})");
    struct Case {
        const char* start;
        const char* circle;
    };
    // Each chain begins and ends with the template asked for, so the same two files give A, B, A
    // or B, A, B depending on where loading starts.
    const Case cases[] = {
        {"templates/Self.json", "templates/Self.json -> templates/Self.json"},
        {"templates/A.json", "templates/A.json -> templates/B.json -> templates/A.json"},
        {"templates/B.json", "templates/B.json -> templates/A.json -> templates/B.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        try {
            ContentLoader::loadTemplate(c.start);
            // Reached only when loading returns without throwing. It records the failure but lets
            // the remaining cases run.
            ADD_FAILURE() << "loaded";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.circle), std::string::npos) << e.what();
        }
    }
    // Naming itself in a field (a spawner of its own kind) is no circle.
    content.write("templates/Breeder.json",
                  R"({"name":"Breeder","components":[{"type":"Spawner","fields":{"prefab":"templates/Breeder.json"}}]})");
    auto breeder = ContentLoader::loadTemplate("templates/Breeder.json");
    Runtime rt(fixed());
    GameObject& one = rt.instantiate(*breeder);
    EXPECT_EQ(one.getComponent<Spawner>()->prefab, breeder);
    // The second copy is made through the first one's field, which shows that the reference still
    // leads to a usable template after being copied.
    GameObject& two = rt.instantiate(*one.getComponent<Spawner>()->prefab);
    EXPECT_EQ(two.getComponent<Spawner>()->prefab, breeder);
}

}  // namespace
