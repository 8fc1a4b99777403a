/*
 * Records the requested address, refuses one without an http or https prefix, and passes the rest
 * to SDL only while the current runtime has an open window.
 */
#include "platform/engine/window/UrlOpener.h"

#include <SDL.h>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/window/Window.h"

namespace engine {

namespace {
// A function-local static is built on first use, so it is ready whatever order other statics start
// in.
std::string& lastUrl() {
    static std::string url;
    return url;
}
}  // namespace

const std::string& UrlOpener::last() { return lastUrl(); }

bool UrlOpener::open(const std::string& url) {
    lastUrl() = url;
    // Only web addresses: an authored "file:" or shell-like string is not ours to run.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Log::warning("Not opening '" + url + "': not a web address");
        return false;
    }
    // No current runtime, no Window system and a closed window all count as headless, which still
    // reports success.
    Window* w = Runtime::hasCurrent() ? Runtime::current().findSystem<Window>() : nullptr;
    if (!w || !w->isOpen()) {
        Log::info("Would open " + url + " (no window)");
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::warning("Could not open " + url + ": " + SDL_GetError());
        return false;
    }
    Log::info("Opened " + url);
    return true;
}

}  // namespace engine
