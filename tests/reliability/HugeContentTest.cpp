// Content made to hurt: nesting a million levels deep, a file that is a device, a pipe or far
// too big, counts and numbers that would build until memory runs out or overflow an integer.
// Each is played into the first mission: one error naming the file (and the field), no
// crash, no hang, no sanitizer report, and the game goes on answering.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "Reliability.h"

namespace fs = std::filesystem;
using reliability::GameProcess;
using reliability::Scratch;

namespace {

const char* const kLevel = "levels/assault01.lvl";
const char* const kSoldier = "templates/npc/Rifleman.json";

void writeFile(const std::string& path, const std::string& text) {
    fs::remove(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string nested(size_t depth, const std::string& open, const std::string& middle, const std::string& close) {
    std::string s;
    s.reserve(depth * (open.size() + close.size()) + middle.size());
    for (size_t i = 0; i < depth; ++i) s += open;
    s += middle;
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
}

// The level's text with `from` replaced by `to` (appended when `from` is empty).
void editLevel(const std::string& content, const std::string& from, const std::string& to) {
    std::string text = reliability::readFile(content + "/" + kLevel);
    if (from.empty()) {
        text += "\n" + to + "\n";
    } else {
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    writeFile(content + "/" + kLevel, text);
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

struct Case {
    const char* what;
    std::function<void(const std::string& content)> make;
    const char* file;      // the file the error must name
    const char* expected;  // the error's own words (a regex), the field where one is at fault
};

}  // namespace

TEST(HugeContent, EachIsOneErrorNamingTheFileAndTheGameGoesOn) {
    const Case cases[] = {
        {"a template a million lists deep",
         [](const std::string& c) { writeFile(c + "/" + kSoldier, nested(1000000, "[", "", "]")); }, kSoldier,
         "nested deeper than 256 levels"},
        {"a template of 100 000 nested children",
         [](const std::string& c) {
             writeFile(c + "/" + kSoldier, nested(100000, R"({"name":"Child","children":[)", R"({"name":"Last"})", "]}"));
         },
         kSoldier, "nested deeper than 256 levels"},
        {"a level linked to /dev/zero",
         [](const std::string& c) {
             fs::remove(c + "/" + kLevel);
             fs::create_symlink("/dev/zero", c + "/" + kLevel);
         },
         kLevel, "is not a regular file"},
        {"a level that is a pipe",
         [](const std::string& c) {
             fs::remove(c + "/" + kLevel);
             ASSERT_EQ(mkfifo((c + "/" + kLevel).c_str(), 0600), 0);
         },
         kLevel, "is not a regular file"},
        {"a template over the size limit",
         [](const std::string& c) {
             std::string text = reliability::readFile(c + "/" + kSoldier);
             text.append(size_t(9) << 20, ' ');
             writeFile(c + "/" + kSoldier, text);
         },
         kSoldier, R"(is 9\.[0-9] MB, over the 8\.0 MB)"},
        {"a spawner of a billion soldiers",
         [](const std::string& c) { editLevel(c, "", "spawner Flood Rifleman -12 6 totalToSpawn=1e9"); }, kLevel,
         R"(:[0-9]+: spawner Flood: [A-Za-z.]*totalToSpawn: 1000000000 is out of range \(0 to 1000\))"},
        {"a spawner keeping a billion alive",
         [](const std::string& c) { editLevel(c, "", "spawner Flood Rifleman -12 6 maxAlive=1000000000"); }, kLevel,
         R"(:[0-9]+: spawner Flood: [A-Za-z.]*maxAlive: 1000000000 is out of range \(0 to 1000\))"},
        {"a faction past any integer",
         [](const std::string& c) { editLevel(c, "npc Rifleman -4 4 yaw=180 watch", "npc Rifleman -4 4 yaw=180 watch faction=1e20"); },
         kLevel, R"(:45: npc: field 'faction': '1e\+20' is out of range)"},
        {"a waypoint number past any integer",
         [](const std::string& c) { editLevel(c, "npc Rifleman -4 4 yaw=180 watch", "npc Rifleman -4 4 yaw=180 watch from=3e9"); },
         kLevel, R"(:45: npc: field 'from': '3e\+09' is out of range)"},
        {"a ground of 3e38 metres", [](const std::string& c) { editLevel(c, "size 90 90", "size 3e38 3e38"); }, kLevel,
         R"(:5: size: field 'w': at most 2000 m)"},
    };
    int held = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scratch dir;
        const std::string content = dir.path + "/content";
        fs::copy(SORTIE_CONTENT_DIR, content, fs::copy_options::recursive);
        k.make(content);
        fs::create_directory(dir.path + "/data");
        GameProcess game({"--content", content, "--data-dir", dir.path + "/data", "--seed", "9"});
        bool answeredAll = true;
        for (const char* line : {R"({"cmd":"step","seconds":5.2})", R"({"cmd":"load","scene":"Gameplay"})",
                                 R"({"cmd":"step","seconds":2})", R"({"cmd":"scene"})"}) {
            game.write(line);
            // A pipe that blocked the load would leave this unanswered: bounded, not forever.
            if (game.readLine(60000).empty()) {
                answeredAll = false;
                break;
            }
        }
        game.write(R"({"cmd":"quit"})");
        game.readLine(20000);
        const int code = game.finish();
        const std::string err = game.stderrText();
        const std::string tail = err.substr(err.size() > 3000 ? err.size() - 3000 : 0);
        ASSERT_FALSE(reliability::sanitizerTrouble(err)) << tail;
        ASSERT_LT(code, 128) << "killed by a signal: " << tail;
        EXPECT_TRUE(answeredAll) << tail;
        EXPECT_EQ(code, 0) << tail;
        // One error line names the file and says what is wrong with it.
        std::smatch m;
        const std::regex line(std::string("[^\n]*") + k.file + "[^\n]*" + k.expected + "[^\n]*");
        const bool found = std::regex_search(err, m, line);
        EXPECT_TRUE(found) << "no error naming " << k.file << " with /" << k.expected << "/:\n" << tail;
        if (found) {
            EXPECT_EQ(occurrences(err, m.str()), 1u) << "said more than once: " << m.str();
            ++held;
        }
    }
    reliability::report("huge content", std::to_string(std::size(cases)) + " files nested, swapped or sized to hurt",
                        std::to_string(held) + " stopped with one error naming the file, the game going on");
}

// A driver line of 200 000 nested lists is one error answer, and the next line is read.
TEST(HugeContent, ADeeplyNestedDriverLineIsOneErrorAnswer) {
    Scratch dir;
    GameProcess game({"--data-dir", dir.path, "--seed", "9"});
    engine::Value answer = game.send(R"({"cmd":"step","args":)" + nested(200000, "[", "1", "]") + "}");
    ASSERT_FALSE(reliability::isOk(answer));
    const engine::Value* error = answer.find("error");
    ASSERT_TRUE(error && error->isString());
    EXPECT_NE(error->asString().find("nested deeper than 256 levels"), std::string::npos) << error->asString();
    EXPECT_NE(error->asString().find("malformed JSON"), std::string::npos) << error->asString();
    game.ok(R"({"cmd":"step","frames":1})");
    game.ok(R"({"cmd":"quit"})");
    EXPECT_EQ(game.finish(), 0);
    EXPECT_FALSE(reliability::sanitizerTrouble(game.stderrText()));
}
