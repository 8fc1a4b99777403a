#include "platform/engine/UrlOpener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cctype>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace engine {

namespace {
bool g_launching = false;
std::string g_last;
#ifndef __EMSCRIPTEN__  // the page opens addresses itself: no handler processes to reap
std::vector<pid_t> g_children;  // handlers not yet reaped

void reapFinished() {
    std::erase_if(g_children, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}
#endif
}  // namespace

void UrlOpener::setLaunching(bool on) { g_launching = on; }
bool UrlOpener::launching() { return g_launching; }
const std::string& UrlOpener::last() { return g_last; }

bool UrlOpener::acceptable(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // A control character or a space could smuggle a second argument into a handler.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool UrlOpener::open(std::string_view url) {
    if (!acceptable(url)) {
        Log::warning("Not opening '" + std::string(url) + "': not a web address we open (https only)");
        return false;
    }
    g_last = std::string(url);
    if (!g_launching) {
        Log::info("Would open " + g_last + " (no window)");
        return true;
    }
#ifdef __EMSCRIPTEN__
    // The page opens it in a tab of its own (never in place of the game).
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, g_last.c_str());
    Log::info("Opened address " + g_last);
    return true;
#else
    std::string program = "xdg-open";
    char* argv[] = {program.data(), g_last.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::warning("Could not start xdg-open for " + g_last);
        return false;
    }
    // xdg-open hands the address on and exits soon; reap it later without blocking play.
    g_children.push_back(pid);
    reapFinished();
    Log::info("Opened address " + g_last);
    return true;
#endif
}

}  // namespace engine
