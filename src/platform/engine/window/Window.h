#pragma once
#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Runtime.h"

namespace engine {

class Renderer;

struct WindowOptions {
    std::string title;  // the game names its window
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    int frameCap = 60;    // frames a second: 30, 60, or 0 for no cap
    bool hidden = false;  // tests: a context without showing anything
    bool audio = true;    // open the sound device too
    bool gles = false;    // ask for OpenGL ES 3.0 (as phones have)
    // Shown the moment the window opens, before shaders, fonts and the first scene are
    // ready (the launch screen's backdrop), so a launch never starts on a black window.
    Color firstColor{0, 0, 0, 1};
};

// The game's window: an SDL window with an OpenGL context. Pumps events into input and
// the UI before each frame, draws after it, and pauses the game while in the background.
class Window : public RuntimeSystem {
public:
    Window();
    ~Window() override;

    // False with a message when SDL, the window or GL cannot be had.
    bool open(Runtime& runtime, const WindowOptions& options, std::string* error);
    void close();
    bool isOpen() const;

    // One turn of the main loop: a frame from the clock, or waiting while in the background.
    void runFrame(Runtime& runtime);
    // Until the game quits or the player closes the window.
    void run(Runtime& runtime);
    bool closeRequested() const;
    bool inBackground() const;

    void setFrameCap(int fps);  // 0: none
    int frameCap() const;
    Vec2 size() const;  // drawable pixels
    Renderer& renderer();
    bool screenshot(const std::string& path, std::string* error);

    // Called by SDL's event handling; exposed for tests that fake a trip to the background.
    void enterBackground(Runtime& runtime);
    void leaveBackground(Runtime& runtime);

    void beforeFrame(Runtime& runtime) override;
    void afterFrame(Runtime& runtime) override;

private:
    void pump(Runtime& runtime, bool wait);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
