#include "platform/engine/web/WebPage.h"

#include <emscripten.h>

#include <cstring>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/engine/window/Window.h"

namespace engine {

namespace {
struct Loop {
    Runtime* runtime = nullptr;
    Window* window = nullptr;
    bool shown = false;
};
Loop g_loop;
Runtime* g_runtime = nullptr;

void frame(void*) {
    Loop& l = g_loop;
    l.window->runFrame(*l.runtime);
    if (!l.shown) {
        l.shown = true;
        WebPage::firstFrameShown();
    }
    if (l.runtime->quitRequested() || l.window->closeRequested()) {
        // A page cannot close itself: the game stops and its progress is made safe.
        emscripten_cancel_main_loop();
        Prefs::active().retryUnsaved();
        WebPage::flushStorage();
        l.window->close();
        Log::info("Quit");
        EM_ASM({ if (Module.sortieQuit) Module.sortieQuit(); });
    }
}
}  // namespace

void WebPage::runFrames(Runtime& runtime, Window& window) {
    g_loop = {&runtime, &window, false};
    // 0: every animation frame the browser offers; a 30 cap takes every other one.
    emscripten_set_main_loop_arg(frame, nullptr, 0, false);
    if (window.frameCap() > 0 && window.frameCap() <= 30) emscripten_set_main_loop_timing(EM_TIMING_RAF, 2);
}

void WebPage::attach(Runtime& runtime) { g_runtime = &runtime; }

void WebPage::textFocus(bool on, float x, float y, float w, float h) {
    EM_ASM({ if (Module.sortieTextFocus) Module.sortieTextFocus($0, $1, $2, $3, $4); }, on ? 1 : 0, x, y, w, h);
}

void WebPage::flushStorage() {
    EM_ASM({ if (Module.sortieFlush) Module.sortieFlush(); });
}

void WebPage::firstFrameShown() {
    EM_ASM({ if (Module.sortieShown) Module.sortieShown(); });
}

std::string WebPage::storageProblem() {
    const int n = EM_ASM_INT({
        if (Module.sortieStoreOk !== false) return 0;
        return lengthBytesUTF8(String(Module.sortieStoreProblem || 'refused')) + 1;
    });
    if (n <= 0) return {};
    std::string why(size_t(n), '\0');
    EM_ASM({ stringToUTF8(String(Module.sortieStoreProblem || 'refused'), $0, $1); }, why.data(), n);
    why.resize(std::strlen(why.c_str()));
    return why;
}

}  // namespace engine

// The page tells what the browser's storage did after the game started: it would not keep
// the store (kept = 0, with why) or takes it again. The game says so and plays on from memory.
extern "C" EMSCRIPTEN_KEEPALIVE void sortie_storage_kept(int kept, const char* why) {
    engine::Prefs::active().setKeptByDevice(kept != 0, why ? why : "");
}

// What the page's text field took: typed text, a backspace (1) or the enter key (2).
extern "C" EMSCRIPTEN_KEEPALIVE void sortie_text(const char* utf8, int key) {
    if (!engine::g_runtime) return;
    engine::UISystem& ui = engine::g_runtime->system<engine::UISystem>();
    if (utf8 && *utf8) ui.textTyped(utf8);
    if (key == 1) ui.backspace();
    if (key == 2) ui.submit();
}
