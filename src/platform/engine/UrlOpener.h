#pragma once
#include <string>
#include <string_view>

namespace engine {

// Opens a web address in the platform's browser. Only https addresses go out, and
// the handler is started directly (no shell), with the address as one argument.
// Until launching is switched on (windowed play), addresses are only logged, so
// tests and headless runs never start a browser.
class UrlOpener {
public:
    // True when the address was handed on (or logged, while launching is off).
    static bool open(std::string_view url);
    static void setLaunching(bool on);
    static bool launching();
    // The last address accepted (opened, or logged while launching is off).
    static const std::string& last();
    static bool acceptable(std::string_view url);
};

}  // namespace engine
