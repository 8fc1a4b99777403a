#pragma once
#include <string>

// The browser build's side of a run: the frames handed to the page, the store's folder
// kept in the browser's storage (IndexedDB), and what the page is told.
namespace engine {

class Runtime;
class Window;

class WebPage {
public:
    // Hands the frame loop to the browser (its animation frames) and returns at once: main
    // returns after it, and the page calls each frame in the Runtime's usual order.
    static void runFrames(Runtime& runtime, Window& window);
    // Copies the store's folder into IndexedDB. Asked again while one copy is on its way,
    // another follows it, so the last commit always lands.
    static void flushStorage();
    // Why the browser's storage will not keep the store's folder (a private window, no
    // room); empty while it keeps it.
    static std::string storageProblem();
    // Tells the page the game's first frame is up (its loading screen goes away).
    static void firstFrameShown();
    // The game the page's typing and driver reach (set before the first frame or command).
    static void attach(Runtime& runtime);
    // A text field of the game took or lost the focus; its area in 0..1 of the screen.
    static void textFocus(bool on, float x, float y, float w, float h);
};

}  // namespace engine
