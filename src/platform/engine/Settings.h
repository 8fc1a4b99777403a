#pragma once
// Configured values (ad identifiers, store page address, test switches):
// content/settings.json, overridden from the command line with --set key=value.
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    // Reads settings.json from the content folder; ContentError when malformed.
    static void load();
    static void set(const std::string& key, const std::string& value);
    static std::string getString(std::string_view key, std::string_view fallback = {});
    static bool getBool(std::string_view key, bool fallback = false);
    static double getNumber(std::string_view key, double fallback = 0);
    static bool has(std::string_view key);
    static void clear();
};

}  // namespace engine
