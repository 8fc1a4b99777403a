/*
 * Keeps one process-wide table of settings as text and converts them on reading. load() fills it
 * from settings.json but leaves keys already present alone, so overrides must be put in with set()
 * before load() runs. The typed getters parse the stored text on each call and fall back to the
 * caller's default, with a warning when text is present but unusable.
 */
#include "platform/engine/Settings.h"

#include <cmath>
#include <map>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
// Built on first use, so a call made during static initialisation finds it ready. std::less<> lets
// find() take a string_view without building a string.
std::map<std::string, std::string, std::less<>>& table() {
    static std::map<std::string, std::string, std::less<>> t;
    return t;
}
}  // namespace

void Settings::load() {
    Value v = ContentLoader::readJson("settings.json");
    if (!v.isMap()) throw ContentError("settings.json: expected an object of settings");
    for (auto& [k, e] : v.asMap()) {
        if (table().count(k)) continue;  // command-line overrides win
        switch (e.kind()) {
            case Value::Kind::String: table()[k] = e.asString(); break;
            case Value::Kind::Bool: table()[k] = e.asBool() ? "true" : "false"; break;
            case Value::Kind::Int:
            // Stored as JSON text, which getNumber() parses back; an integer 1 becomes "1", which
            // getBool() also accepts.
            case Value::Kind::Float: table()[k] = toJson(e); break;
            default: throw ContentError("settings.json: " + k + ": expected a string, number or boolean");
        }
    }
}

void Settings::set(const std::string& key, const std::string& value) { table()[key] = value; }

bool Settings::has(std::string_view key) { return table().find(key) != table().end(); }

std::string Settings::getString(std::string_view key, std::string_view fallback) {
    auto it = table().find(key);
    return it == table().end() ? std::string(fallback) : it->second;
}

bool Settings::getBool(std::string_view key, bool fallback) {
    auto it = table().find(key);
    if (it == table().end()) return fallback;
    if (it->second == "true" || it->second == "1") return true;
    if (it->second == "false" || it->second == "0") return false;
    Log::warning("Setting " + std::string(key) + " = '" + it->second + "' is not a boolean; using the default");
    return fallback;
}

double Settings::getNumber(std::string_view key, double fallback) {
    auto it = table().find(key);
    if (it == table().end()) return fallback;
    try {
        size_t used = 0;
        double d = std::stod(it->second, &used);
        // The whole text must be used: "12px" parses as 12 but uses 2 of 4 characters, so the
        // default is returned.
        if (used == it->second.size() && std::isfinite(d)) return d;
    } catch (const std::exception&) {
    }
    Log::warning("Setting " + std::string(key) + " = '" + it->second + "' is not a finite number; using the default");
    return fallback;
}

void Settings::clear() { table().clear(); }

}  // namespace engine
