// Hostile content: a copy of the shipped content with one file mutated (a field given the
// wrong kind of value, a component of no known type, a file cut short, a level line with a
// bad number) is played through the menus into a mission. Either it still plays, or it
// stops with an error naming the file, and always without a crash or a sanitizer report.
// Damaged or missing assets (a sound, a texture, a model, a font, the navmesh cache) are
// one clear message each and the game goes on.
#include <gtest/gtest.h>

#include <random>

#include "Reliability.h"

namespace fs = std::filesystem;
using engine::Value;
using reliability::GameProcess;
using reliability::Scratch;

namespace {

std::string num(long v) { return std::to_string(v); }

struct Played {
    int code = 0;
    std::string err;
    bool answeredAll = true;
};

// The road a player takes: splash, main menu, store pages, loadout, a mission.
Played play(const std::string& content, const std::string& data, bool windowed = false) {
    GameProcess game({"--content", content, "--data-dir", data, "--seed", "9"}, {.windowed = windowed});
    Played r;
    for (const char* line :
         {R"({"cmd":"step","seconds":5.2})", R"({"cmd":"click","path":"Canvas/MainScreen/Store"})",
          R"({"cmd":"click","path":"Canvas/Store/Tab1"})", R"({"cmd":"step","frames":2})",
          R"({"cmd":"click","path":"Canvas/Store/Tab2"})", R"({"cmd":"step","frames":2})",
          R"({"cmd":"load","scene":"Gameplay"})", R"({"cmd":"step","seconds":2})", R"({"cmd":"quit"})"}) {
        game.write(line);
        if (game.readLine().empty()) {
            r.answeredAll = false;
            break;
        }
    }
    r.code = game.finish();
    r.err = game.stderrText();
    return r;
}

void copyContent(const std::string& to) {
    fs::copy(SORTIE_CONTENT_DIR, to, fs::copy_options::recursive);
}

std::vector<std::string> files(const std::string& root, const std::string& ext) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ext)
            out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Every place in a JSON value, as the path of keys and indices to it.
void places(const Value& v, std::vector<std::vector<std::string>>& out, std::vector<std::string>& at) {
    if (v.isMap()) {
        for (auto& [k, c] : v.asMap()) {
            at.push_back(k);
            out.push_back(at);
            places(c, out, at);
            at.pop_back();
        }
    } else if (v.isList()) {
        for (size_t i = 0; i < v.asList().size(); ++i) {
            at.push_back("#" + num(long(i)));
            places(v.asList()[i], out, at);
            at.pop_back();
        }
    }
}

Value* reach(Value& v, const std::vector<std::string>& path) {
    Value* cur = &v;
    for (auto& p : path) {
        if (p[0] == '#') {
            cur = &const_cast<Value::List&>(cur->asList())[size_t(std::stoi(p.substr(1)))];
        } else {
            Value* next = nullptr;
            for (auto& [k, c] : const_cast<Value::Map&>(cur->asMap()))
                if (k == p) next = &c;
            cur = next;
        }
        if (!cur) return nullptr;
    }
    return cur;
}

struct Mutation {
    std::string file, what, field;  // field: the key whose value was made wrong (empty: none)
};

// One seeded mutation of one content file of the copy at `root`.
Mutation mutate(const std::string& root, std::mt19937& rng) {
    static const char* folders[] = {"scenes", "templates", "levels", "catalogue"};
    const std::string kind = folders[rng() % 4];
    if (kind == "levels" && rng() % 2) {
        // The first mission's level: the one a launch builds.
        std::string f = "levels/assault01.lvl";
        std::string text = reliability::readFile(root + "/" + f);
        std::vector<size_t> digits;
        for (size_t i = 1; i < text.size(); ++i)
            if (std::isdigit(uint8_t(text[i])) && text[i - 1] == ' ') digits.push_back(i);
        const int how = int(rng() % 3);
        if (how == 0 && !digits.empty()) text.replace(digits[rng() % digits.size()], 1, "x");
        else if (how == 1) text += "\nlaunchpad 1 2 3\n";
        else text += "\nnpc NoSuchSoldier 0 0 patrol=nowhere\n";
        std::ofstream(root + "/" + f, std::ios::trunc) << text;
        return {f, how == 0 ? "a number made a letter" : how == 1 ? "an unknown kind" : "an unknown soldier", ""};
    }
    std::vector<std::string> candidates;
    if (kind == "catalogue") candidates = {"templates/GameManager.json", "scenes/MainMenu.json", "settings.json"};
    else if (kind == "levels")
        for (auto& f : files(root + "/levels", ".json")) candidates.push_back("levels/" + f);
    else
        for (auto& f : files(root + "/" + kind, ".json")) candidates.push_back(kind + "/" + f);
    const std::string f = candidates[rng() % candidates.size()];
    std::string text = reliability::readFile(root + "/" + f);
    if (rng() % 8 == 0) {
        text.resize(text.size() * (1 + rng() % 9) / 10);
        std::ofstream(root + "/" + f, std::ios::trunc) << text;
        return {f, "cut short", ""};
    }
    Value doc = engine::parseJson(text);
    std::vector<std::vector<std::string>> all;
    std::vector<std::string> at;
    places(doc, all, at);
    auto& path = all[rng() % all.size()];
    Value* v = reach(doc, path);
    std::string what;
    if (path.back() == "type" && v->isString()) {
        *v = Value("NoSuchComponent");
        what = "a component of no known type";
    } else if (v->isString()) {
        *v = Value(Value::List{Value(1), Value("two")});
        what = "a text made a list";
    } else if (v->isNumber()) {
        *v = Value("lots");
        what = "a number made a text";
    } else if (v->isBool()) {
        *v = Value(Value::Map{});
        what = "a flag made an object";
    } else if (v->isList()) {
        *v = Value(7);
        what = "a list made a number";
    } else {
        *v = Value(false);
        what = "an object made a flag";
    }
    std::ofstream(root + "/" + f, std::ios::trunc) << engine::toJson(doc);
    return {f, what, path.back()};
}

TEST(HostileContent, AMutatedFileStopsWithItsNameOrPlaysOnNeverCrashes) {
    const int runs = reliability::count("CONTENT_MUTATIONS", 6, 120);
    std::mt19937 rng(reliability::seed());
    int stopped = 0, played = 0;
    for (int i = 0; i < runs; ++i) {
        Scratch dir;
        const std::string content = dir.path + "/content";
        copyContent(content);
        Mutation m = mutate(content, rng);
        SCOPED_TRACE(m.file + ": " + m.what + (m.field.empty() ? "" : " at '" + m.field + "'"));
        fs::create_directory(dir.path + "/data");
        Played r = play(content, dir.path + "/data");
        ASSERT_FALSE(reliability::sanitizerTrouble(r.err)) << r.err.substr(0, 3000);
        ASSERT_LT(r.code, 128) << "killed by a signal: " << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
        if (r.code != 0) {
            ++stopped;
            EXPECT_NE(r.err.find(m.file), std::string::npos) << "the error does not name the file: " << r.err.substr(0, 2000);
        } else {
            ++played;
            EXPECT_TRUE(r.answeredAll);
            // A level is left empty with its one error, and the game goes on.
            // (Only when the gameplay scene builds that level.)
            const bool built = reliability::readFile(content + "/scenes/Gameplay.json").find("levels/assault01.json") !=
                               std::string::npos;
            if (built && m.file.rfind("levels/", 0) == 0 && m.file.find(".lvl") != std::string::npos) {
                EXPECT_NE(r.err.find(m.file), std::string::npos) << "the broken level was not named";
            }
        }
    }
    reliability::report("hostile content", num(runs) + " mutated content files",
                        num(stopped) + " stopped with an error naming the file, " + num(played) +
                            " still played (levels left empty, values the loader takes), no crash, no sanitizer report");
}

struct Asset {
    const char* what;
    const char* file;
    bool remove;  // else damaged
};

TEST(DamagedAssets, EachIsOneClearMessageAndTheGameGoesOn) {
    // The short form takes one of each kind; the long form all of them.
    const Asset assets[] = {
        {"a menu sound missing", "sounds/click.wav", true},
        {"a texture damaged", "textures/panel.png", false},
        {"a soldier model damaged", "models/soldier_anims.glb", false},
        {"the font damaged", "fonts/DejaVuSans.ttf", false},
        {"the menu music damaged", "sounds/menu_music.ogg", false},
        {"a texture missing", "textures/button.png", true},
        {"a weapon model missing", "models/weapons/ranger_m4.gltf", true},
    };
    const int kinds = reliability::count("ASSETS", 4, int(std::size(assets)));
    int tried = 0, stopped = 0;
    for (auto& a : assets) {
        if (tried >= kinds) break;
        SCOPED_TRACE(a.what);
        Scratch dir;
        const std::string content = dir.path + "/content";
        copyContent(content);
        const std::string path = content + "/" + a.file;
        if (a.remove) {
            fs::remove(path);
        } else {
            std::string b = reliability::readFile(path);
            for (size_t i = 0; i < b.size(); i += 7) b[i] = char(0xA5 ^ b[i]);
            b.resize(b.size() / 2);
            std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
        }
        fs::create_directory(dir.path + "/data");
        Played r = play(content, dir.path + "/data", true);
        ++tried;
        EXPECT_FALSE(reliability::sanitizerTrouble(r.err)) << r.err.substr(0, 3000);
        EXPECT_LT(r.code, 128) << "killed by a signal";
        // Content that names a file that is not there is a broken install: the game stops
        // with that one error. Anything it can do without goes on.
        if (r.code != 0) ++stopped;
        else EXPECT_TRUE(r.answeredAll);
        size_t mentions = 0;
        for (size_t at = r.err.find(a.file); at != std::string::npos; at = r.err.find(a.file, at + 1)) ++mentions;
        EXPECT_GE(mentions, 1u) << "nothing says what is wrong";
        EXPECT_LE(mentions, 3u) << "said over and over: " << r.err.substr(0, 2000);
    }
    // The navmesh cache: baked on the first run, damaged, then read on the second.
    {
        Scratch data;
        GameProcess first({"--data-dir", data.path});
        first.ok(R"({"cmd":"load","scene":"Sandbox"})");
        first.ok(R"({"cmd":"step","frames":3})");
        first.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(first.wait(), 0);
        int damaged = 0;
        if (fs::is_directory(data.path + "/navmesh"))
            for (auto& e : fs::directory_iterator(data.path + "/navmesh")) {
                std::string b = reliability::readFile(e.path().string());
                b.resize(b.size() / 3);
                std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << b;
                ++damaged;
            }
        EXPECT_GT(damaged, 0) << "no navmesh cache was written";
        GameProcess second({"--data-dir", data.path});
        second.ok(R"({"cmd":"load","scene":"Sandbox"})");
        second.ok(R"({"cmd":"step","seconds":1})");
        second.ok(R"({"cmd":"quit"})");
        EXPECT_EQ(second.wait(), 0);
        const std::string err = second.stderrText();
        EXPECT_NE(err.find("Navmesh cache"), std::string::npos) << err.substr(0, 2000);
        EXPECT_FALSE(reliability::sanitizerTrouble(err));
        ++tried;
    }
    reliability::report("damaged assets", num(tried) + " missing or damaged sounds, textures, models, fonts and a navmesh cache",
                        "each named in the log (at most 3 times); " + num(stopped) +
                            " stopped with that one error, the rest played on; no crash");
}

}  // namespace
