#pragma once
#include <string>

namespace engine {

// Opens a web address (the store page, our other games) in the phone's or desktop's
// browser. Headless runs only log it, so tests and automated play never start a browser.
class UrlOpener {
public:
    // False (and a log line) for an address that is not http(s) or that the system refused.
    static bool open(const std::string& url);
    static const std::string& last();  // the last address asked for, opened or not
};

}  // namespace engine
