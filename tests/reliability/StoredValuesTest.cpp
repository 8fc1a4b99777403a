// Out-of-range stored values: every key the game stores set to -1, 0, 1, 2^31-1 and -2^31
// (all at once in the short form, one key at a time in the long one), then the menus are
// walked and a mission is played to a win. Nothing may crash or trip a sanitizer.
#include <gtest/gtest.h>

#include <climits>

#include "Reliability.h"
#include "core/GlobalValue.h"

using reliability::GameProcess;
using sortie::GlobalValue;

namespace {

std::string num(long v) { return std::to_string(v); }

// Decides both the type word and the quoting of the value in setLine.
enum class Kind { Int, Float, String };
struct Key {
    std::string name;
    Kind kind;
};

// Gives 74 keys: 20 plain ints, 3 floats, 1 string, then one int per index for 24 assault
// missions, 10 sniper missions and 8 weapons of each of two sorts. A key missing from this list is
// not tested at all.
std::vector<Key> storedKeys() {
    std::vector<Key> keys;
    for (const std::string* k :
         {&GlobalValue::PlayerLevel, &GlobalValue::PlayerScore, &GlobalValue::TotalScore, &GlobalValue::Coins,
          &GlobalValue::Daimonds, &GlobalValue::AssultsMissions, &GlobalValue::tempAssultsMissions,
          &GlobalValue::SniperMissions, &GlobalValue::tempSniperMissions, &GlobalValue::Gernades, &GlobalValue::Healths,
          &GlobalValue::assaultweapon, &GlobalValue::assaultweaponTexture, &GlobalValue::sniperweapon,
          &GlobalValue::Perkil, &GlobalValue::autofire, &GlobalValue::rateus, &GlobalValue::tempweapon,
          &GlobalValue::FirstRun, &GlobalValue::privacy})
        keys.push_back({*k, Kind::Int});
    for (const std::string* k : {&GlobalValue::volume, &GlobalValue::BackGroundVolume, &GlobalValue::Sensitivity})
        keys.push_back({*k, Kind::Float});
    keys.push_back({GlobalValue::PlayerName, Kind::String});
    for (int i = 0; i < 24; ++i) keys.push_back({GlobalValue::compositeKey(GlobalValue::AssultsMissionsunlock, i), Kind::Int});
    for (int i = 0; i < 10; ++i) keys.push_back({GlobalValue::compositeKey(GlobalValue::SniperMissionsunlock, i), Kind::Int});
    for (int i = 0; i < 8; ++i) {
        keys.push_back({GlobalValue::compositeKey(GlobalValue::unlockAssaultweapon, i), Kind::Int});
        keys.push_back({GlobalValue::compositeKey(GlobalValue::unlockSniperweapon, i), Kind::Int});
    }
    return keys;
}

// Builds one prefs.set command as a line of JSON. For -1 an Int key gets "value":-1, while a
// String key gets "value":"-1". The key's name goes in unescaped, so it must hold no quotes or
// backslashes.
std::string setLine(const Key& k, long v) {
    std::string value = k.kind == Kind::String ? "\"" + num(v) + "\"" : num(v);
    const char* type = k.kind == Kind::Int ? "int" : k.kind == Kind::Float ? "float" : "string";
    return R"({"cmd":"prefs.set","key":")" + k.name + R"(","type":")" + type + R"(","value":)" + value + "}";
}

// One launch: the values stored, then the menus walked and a mission won. Empty when fine.
std::string playWith(const std::vector<Key>& keys, long value) {
    // Declared before the game, so it is destroyed after it and the data directory outlives the
    // process object.
    reliability::Scratch data;
    GameProcess game({"--data-dir", data.path, "--seed", "5", "--autoplay"});
    std::string trouble;
    // Sends one line and reads one answer. Once something has gone wrong the remaining calls do
    // nothing, so trouble names the first line that failed. Only an empty answer counts here; its
    // text is not looked at.
    auto tryLine = [&](const std::string& line) {
        if (!trouble.empty()) return;
        game.write(line);
        std::string a = game.readLine();
        if (a.empty()) trouble = "no answer to " + line;
    };
    // An exception becomes the trouble text instead of leaving the function, so the exit code and
    // stderr below are still collected.
    try {
        // A player past the first run, so the stored values are what the menus meet.
        for (auto& k : keys) tryLine(setLine(k, value));
        tryLine(R"({"cmd":"step","seconds":5.2})");
        for (const char* panel : {"Canvas/MainScreen/Store", "Canvas/Store/Tab0", "Canvas/Store/Tab1", "Canvas/Store/Tab2",
                                  "Canvas/Store/Tab3", "Canvas/Store/Tab4", "Canvas/Store/Header/Back",
                                  "Canvas/MainScreen/Loadout", "Canvas/Loadout/Header/Back", "Canvas/MainScreen/Settings",
                                  "Canvas/Settings/Header/Back", "Canvas/MainScreen/Play"}) {
            tryLine(R"({"cmd":"click","path":")" + std::string(panel) + R"("})");
            tryLine(R"({"cmd":"step","frames":3})");
        }
        tryLine(R"({"cmd":"load","scene":"Gameplay"})");
        tryLine(R"({"cmd":"step","seconds":3})");
        // The prefix stops just before the method's name, and the loop adds the name and closes
        // the JSON. The twelve calls go out with no step between them; the six seconds after them
        // let the game run on with the result.
        const std::string lm = R"({"cmd":"call","path":"//@LevelManager","component":"LevelManager","method":")";
        for (int i = 0; i < 12; ++i) tryLine(lm + R"(EnemyCount"})");
        tryLine(R"({"cmd":"step","seconds":6})");
        tryLine(R"({"cmd":"load","scene":"MainMenu"})");
        tryLine(R"({"cmd":"step","seconds":1})");
        tryLine(R"({"cmd":"quit"})");
    } catch (const std::exception& e) {
        trouble = e.what();
    }
    // Waiting comes before reading stderr, so a sanitizer report printed at exit is included.
    const int code = game.wait();
    const std::string err = game.stderrText();
    if (trouble.empty() && code != 0) trouble = "exit " + num(code);
    if (reliability::sanitizerTrouble(err) || !trouble.empty()) {
        // Finds the part of stderr worth showing: from the start of the line that holds the
        // marker, at most 600 characters. In "a\nx.cpp:3: runtime error: y" the line break is at
        // 1, so the excerpt starts at 2. Without a marker the last 1500 characters are shown.
        size_t at = err.find("runtime error:");
        if (at == std::string::npos) at = err.find("ERROR:");
        if (at != std::string::npos) at = err.rfind('\n', at) == std::string::npos ? 0 : err.rfind('\n', at) + 1;
        trouble += "; " + (at == std::string::npos ? err.substr(err.size() > 1500 ? err.size() - 1500 : 0)
                                                   : err.substr(at, 600));
    }
    return trouble;
}

// In the short form this takes 5 launches, one per value with all keys set to it; one key at a
// time it takes 74 x 5 = 370, which names the key at fault. A failed launch is counted and the
// loop goes on, so one run shows all faults.
TEST(OutOfRangeStoredValues, MenusAndAMissionRunWithEveryKeyAtTheEdges) {
    const bool oneAtATime = reliability::count("STORED_ONE_AT_A_TIME", 0, 1) > 0;
    const auto keys = storedKeys();
    const long values[] = {-1, 0, 1, INT_MAX, INT_MIN};
    int launches = 0, faults = 0;
    for (long v : values) {
        if (oneAtATime) {
            for (auto& k : keys) {
                ++launches;
                std::string t = playWith({k}, v);
                if (!t.empty()) ++faults;
                EXPECT_TRUE(t.empty()) << k.name << " = " << v << ": " << t;
            }
        } else {
            ++launches;
            std::string t = playWith(keys, v);
            if (!t.empty()) ++faults;
            EXPECT_TRUE(t.empty()) << "every key = " << v << ": " << t;
        }
    }
    reliability::report("out-of-range stored values",
                        num(long(keys.size())) + " keys x 5 values" + (oneAtATime ? " one key at a time" : " all keys at once") +
                            " (" + num(launches) + " launches: menus, store pages, loadout, settings, picker, a mission won)",
                        num(faults) + " faults");
}

}  // namespace
