/*
 * Brings up SDL, a GL context and the renderer, turns SDL's events into calls on Input and
 * UISystem, and puts each finished frame on the screen. Impl holds the shared state: open() fills
 * it, close() takes it down, and pump(), afterFrame() and screenshot() do no work without its
 * window. runFrame() steps the runtime, with beforeFrame() pumping events and afterFrame()
 * drawing, or only waits for events while in the background. Mouse positions arrive in window
 * points and are scaled to drawable pixels before they are passed on.
 */
#include "platform/engine/window/Window.h"

#include <SDL.h>
#include "platform/engine/render/GL.h"

#include <algorithm>
#include <array>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/engine/web/WebPage.h"
#endif

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/audio/Audio.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/RenderWorld.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/UISystem.h"

namespace engine {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Renderer renderer;
    WindowOptions options;
    bool closeRequested = false;
    bool background = false;
    bool pacing = false;  // the main loop is running on the clock (not a driver's steps)
    // SDL performance counter ticks, taken after the swap and any sleep; afterFrame() measures the
    // next frame from here.
    uint64_t lastFrameEnd = 0;
    int width = 0, height = 0;          // drawable
    float pointScale = 1;               // drawable pixels per window point
    // An entry counts only while the same index in fingerUsed is true; a freed slot keeps its old
    // id.
    std::array<SDL_FingerID, 10> fingers{};
    std::array<bool, 10> fingerUsed{};
    // Opened in pump() and owned here until the pad is unplugged or close() runs.
    std::vector<SDL_GameController*> pads;

    // Gives a finger a small steady number from 1 to 10 for as long as it is down; 0 is left for
    // the mouse. With `make` false an unknown finger gives -1, and so does an eleventh finger when
    // all ten slots are taken.
    int fingerSlot(SDL_FingerID id, bool make) {
        for (int i = 0; i < 10; ++i)
            if (fingerUsed[i] && fingers[i] == id) return i + 1;
        if (!make) return -1;
        for (int i = 0; i < 10; ++i)
            if (!fingerUsed[i]) {
                fingerUsed[i] = true;
                fingers[i] = id;
                return i + 1;
            }
        return -1;
    }
    // Must run after each change of size, since touches, the viewport and the UI all go by these
    // numbers. A window 1280 points wide with a 2560 pixel drawable gives a pointScale of 2; a
    // width of zero gives 1 instead of a division by zero.
    void refreshSize(Runtime& rt) {
        int ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        SDL_GetWindowSize(window, &ww, &wh);
        pointScale = ww > 0 ? float(width) / ww : 1;
        rt.system<UISystem>().setScreenSize(float(width), float(height));
        rt.system<UISystem>().setPointScale(pointScale);
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because the unique_ptr needs that to delete it.
Window::~Window() { close(); }

bool Window::isOpen() const { return impl_->window != nullptr; }
bool Window::closeRequested() const { return impl_->closeRequested; }
bool Window::inBackground() const { return impl_->background; }
// A negative cap becomes 0, which means none. afterFrame() reads the value each time, so a change
// takes hold without reopening the window.
void Window::setFrameCap(int fps) { impl_->options.frameCap = std::max(0, fps); }
int Window::frameCap() const { return impl_->options.frameCap; }
// Zero before the first open(); after close() it still gives the last size.
Vec2 Window::size() const { return {float(impl_->width), float(impl_->height)}; }
Renderer& Window::renderer() { return impl_->renderer; }

// Closes whatever was open first, so it can be called again with new options. The order matters:
// video before the window, the window before the context, and a current context before the
// renderer.
bool Window::open(Runtime& rt, const WindowOptions& options, std::string* error) {
    close();
    Impl& m = *impl_;
    m.options = options;
    Audio* audio = nullptr;
    // Every failure below leaves through here, so a half-built window is taken down the same way
    // as a full one. `audio` is captured by reference and is still null when no sound was asked
    // for.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (audio) audio->close();  // no window, no sound device either
        close();
        return false;
    };
    // The sound device starts on a thread of its own while the window and GL come up.
    if (options.audio) {
        audio = &rt.system<Audio>();
        audio->beginOpenDevice();
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("no video: ") + SDL_GetError());
    // Pads are optional: a failure is logged and the window opens without them.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::warning(std::string("No game pads: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are handled as touches
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    bool gles = options.gles;
#ifdef __EMSCRIPTEN__
    // The page is the window: it fills the browser's view and follows it (SDL resizes a
    // resizable canvas with the page). WebGL 2 is GLES 3.0.
    flags |= SDL_WINDOW_RESIZABLE;
    m.options.width = EM_ASM_INT({ return window.innerWidth; });
    m.options.height = EM_ASM_INT({ return window.innerHeight; });
    gles = true;
#endif
    // The desktop kind of fullscreen keeps the screen's current mode, so the width and height
    // options do not change its resolution.
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // At most two tries: the flavour asked for, then the other. With gles false on a phone, the
    // 3.3 core context fails, the window is destroyed, gles turns true and the second try asks for
    // ES 3.0. The window is made anew because its pixel format was chosen under the first try's
    // attributes.
    for (int attempt = 0; attempt < 2 && !m.context; ++attempt) {
        // Attributes stay set inside SDL between windows, so each try starts from the defaults.
        SDL_GL_ResetAttributes();
        if (gles) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        } else {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(64, m.options.width), std::max(64, m.options.height), flags);
        if (!m.window) return fail(std::string("no window: ") + SDL_GetError());
        m.context = SDL_GL_CreateContext(m.window);
        if (!m.context) {
            // The other flavour of GL may be there (a phone without desktop GL, a desktop without ES).
            SDL_DestroyWindow(m.window);
            m.window = nullptr;
            gles = !gles;
        }
    }
    if (!m.context) return fail(std::string("no OpenGL 3.3 or ES 3.0 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(m.window, m.context);
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0) Log::info("Window: no vsync; the frame cap paces frames");
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    glClearColor(options.firstColor.r, options.firstColor.g, options.firstColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(m.window);
    std::string why;
    // `gles` now tells which flavour was obtained, which may differ from options.gles.
    if (!m.renderer.init(gles, &why)) return fail("renderer: " + why);
    m.refreshSize(rt);
    UISystem& ui = rt.system<UISystem>();
    // close() leaves this callback in place, which is why it looks at the window before doing
    // anything.
    ui.onTextFocus = [this](bool on, const ScreenRect& area) {
        if (!impl_->window) return;
#ifdef __EMSCRIPTEN__
        // A page has no keyboard of its own to raise: the page puts a text field over the
        // game's and hands what is typed into it back (WebPage).
        WebPage::textFocus(on, area.x / impl_->width, area.y / impl_->height, area.w / impl_->width,
                           area.h / impl_->height);
        return;
#endif
        if (on) {
            // The area is in drawable pixels but SDL wants window points: at a pointScale of 2, an
            // x of 200 becomes 100.
            float k = impl_->pointScale > 0 ? 1 / impl_->pointScale : 1;
            SDL_Rect r{int(area.x * k), int(area.y * k), int(area.w * k), int(area.h * k)};
            SDL_SetTextInputRect(&r);
            SDL_StartTextInput();  // raises the on-screen keyboard where there is one
        } else {
            SDL_StopTextInput();
        }
    };
    // SDL may begin with text input on; it stays off until a text field takes the focus.
    SDL_StopTextInput();
    rt.system<Input>();
    if (audio) audio->finishOpenDevice();
    Log::info(std::string("Window: ") + std::to_string(m.width) + "x" + std::to_string(m.height) + " " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + (gles ? " (GLES)" : ""));
    // Pacing of the first frame counts from here, so the time spent starting up is not charged to
    // it.
    m.lastFrameEnd = SDL_GetPerformanceCounter();
    Texture::setDecodeOnLoad(true);  // what is drawn is decoded as it loads, not at its first frame
    return true;
}

// Runs from open(), from its failures and from the destructor, so it copes with any part being
// absent. The renderer goes first, while its context still exists, then the context, then the
// window. The pointers are cleared at the end, so a second call does not delete them or quit the
// subsystems again.
void Window::close() {
    Impl& m = *impl_;
    for (auto* p : m.pads) SDL_GameControllerClose(p);
    m.pads.clear();
    m.renderer.shutdown();
    if (m.context) SDL_GL_DeleteContext(m.context);
    if (m.window) SDL_DestroyWindow(m.window);
    if (m.window || m.context) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    m.context = nullptr;
    m.window = nullptr;
}

// One trip away can send several events, such as focus lost and then minimized; the flag lets only
// the first do the work. leaving() comes before retryUnsaved() so that what it stores is included
// in the write. Held keys are released because their key-up events may go to another window.
void Window::enterBackground(Runtime& rt) {
    if (impl_->background) return;
    impl_->background = true;
    // A phone may kill a backgrounded app without a word: what is decided goes in the store
    // and the progress is made sure on disk.
    rt.leaving();
    Prefs::active().retryUnsaved();
    rt.system<Input>().releaseAll();
    if (Audio* a = rt.findSystem<Audio>()) a->setPaused(true);
    Log::info("Paused: the game is in the background");
}

// Does nothing unless enterBackground() ran before, so the focus event of a newly opened window
// does not reset the clock.
void Window::leaveBackground(Runtime& rt) {
    if (!impl_->background) return;
    impl_->background = false;
    rt.resetClock();  // the time away is not game time
    if (Audio* a = rt.findSystem<Audio>()) a->setPaused(false);
    Log::info("Resumed");
}

namespace {
// Buttons with no counterpart here, such as paddles or a touchpad, give Count, which pump() takes
// as "ignore".
PadButton padButtonOf(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return PadButton::Count;
    }
}
}  // namespace

// Handles everything in SDL's queue and returns. Input gets the raw state for the game, the UI
// gets pointers, text and editing keys, and window events change Impl's own state.
void Window::pump(Runtime& rt, bool wait) {
    Impl& m = *impl_;
    if (!m.window) return;
    Input& in = rt.system<Input>();
    UISystem& ui = rt.system<UISystem>();
    SDL_Event e;
    bool first = true;
    // With `wait`, only the first turn blocks, for at most 100 ms; if an event comes, the rest are
    // polled without waiting. If none comes, the loop ends and the caller can check whether to
    // quit.
    while (wait && first ? SDL_WaitEventTimeout(&e, 100) : SDL_PollEvent(&e)) {
        first = false;
        switch (e.type) {
            case SDL_QUIT:
                m.closeRequested = true;
                rt.quit();
                break;
            case SDL_APP_WILLENTERBACKGROUND: enterBackground(rt); break;
            case SDL_APP_DIDENTERFOREGROUND: leaveBackground(rt); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    // Sent for every change of size, whether by the player, the system or the
                    // program.
                    case SDL_WINDOWEVENT_SIZE_CHANGED: m.refreshSize(rt); break;
                    // Losing the focus pauses the game too, even if the window can still be seen.
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: enterBackground(rt); break;
#ifdef __EMSCRIPTEN__
                    case SDL_WINDOWEVENT_SHOWN:  // the page is visible again
#endif
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED: leaveBackground(rt); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool down = e.type == SDL_KEYDOWN;
                // Auto-repeat is dropped, so Input sees one press per real press. The scancode is
                // cast straight to Key, and codes past its range are clamped to the last value to
                // stay within it.
                if (!e.key.repeat) in.keyEvent(Key(std::min<int>(e.key.keysym.scancode, int(Key::Count) - 1)), down);
                if (down && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE && in.pointerCaptured()) {
                    SDL_SetRelativeMouseMode(SDL_FALSE);  // the pointer comes back for the menus
                    in.setPointerCaptured(false);
                }
                // What follows acts on presses only. Backspace and Return accept auto-repeat, so
                // holding Backspace goes on deleting, while F2 and F3 skip it or a held key would
                // flip the overlay back and forth.
                if (!down) break;
                SDL_Scancode sc = e.key.keysym.scancode;
                if (sc == SDL_SCANCODE_F3 && !e.key.repeat) {
                    RenderWorld& w = rt.system<RenderWorld>();
                    w.debugDraw = !w.debugDraw;
                } else if (sc == SDL_SCANCODE_F2 && !e.key.repeat) {
                    FrameProfiler& p = rt.profiler();
                    p.setOverlayVisible(!p.overlayVisible());
                } else if (sc == SDL_SCANCODE_BACKSPACE) ui.backspace();
                else if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) ui.submit();
                break;
            }
            case SDL_TEXTINPUT: ui.textTyped(e.text.text); break;
            case SDL_MOUSEMOTION:
                // A mouse event made from a touch is skipped; the finger events below already
                // cover it.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                // Points to pixels: at a pointScale of 2, (400, 300) becomes (800, 600). While
                // captured, only Input hears of the motion and the UI's pointer stays put.
                in.mouseMotion(Vec2(e.motion.x, e.motion.y) * m.pointScale, Vec2(e.motion.xrel, e.motion.yrel) * m.pointScale);
                if (!in.pointerCaptured()) ui.pointerMove(0, Vec2(e.motion.x, e.motion.y) * m.pointScale);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                // Left, right and middle become 0, 1 and 2, the values cast to MouseButton; side
                // buttons give -1 and are dropped.
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
                if (b < 0) break;
                Vec2 p = Vec2(e.button.x, e.button.y) * m.pointScale;
                // With the pointer captured for mouse look, every click is the game's.
                if (in.pointerCaptured()) {
                    in.mouseButtonEvent(MouseButton(b), down);
                    break;
                }
                // A click that lands on a widget is the UI's, not the game's fire button.
                bool onUi = b == 0 && down && ui.pointerOverUI(p);
                if (b == 0 && down && !onUi && in.pointerCaptureWanted()) {
                    SDL_SetRelativeMouseMode(SDL_TRUE);
                    // The mode is read back because the platform may refuse it. If it did, the
                    // click carries on below as an ordinary one.
                    in.setPointerCaptured(SDL_GetRelativeMouseMode() == SDL_TRUE);
                    if (in.pointerCaptured()) break;  // the click that grabs the pointer does not shoot
                }
                // Only a press on a widget is kept from the game. Releases always go through, so a
                // button pressed over the game and let go over a widget does not stay held.
                if (!onUi || !down) in.mouseButtonEvent(MouseButton(b), down);
                if (b == 0) down ? ui.pointerDown(0, p) : ui.pointerUp(0, p);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // preciseY carries the fractions a trackpad sends; the whole-number y stands in
                // when it is zero. A flipped direction reports the opposite sign, so it is turned
                // back here.
                float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y);
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                in.mouseWheel(notches);
                ui.wheel(in.mousePosition(), notches);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                // Finger positions run from 0 to 1 across the window, so they take the drawable
                // size and not pointScale: 0.5 on a 1920 pixel width is 960.
                Vec2 p(e.tfinger.x * m.width, e.tfinger.y * m.height);
                // Only a finger going down may claim a slot; moves and lifts of a finger that
                // never got one are ignored.
                int slot = m.fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (slot < 0) break;
                if (e.type == SDL_FINGERDOWN) {
                    in.touchEvent(slot, p, true);
                    ui.pointerDown(slot, p);
                } else if (e.type == SDL_FINGERUP) {
                    in.touchEvent(slot, p, false);
                    ui.pointerUp(slot, p);
                    // Freed only after Input and the UI have had the lift under this number, so
                    // the next finger can take it. Slots start at 1, the array at 0.
                    m.fingerUsed[slot - 1] = false;
                } else {
                    in.touchMove(slot, p);
                    ui.pointerMove(slot, p);
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // Here `which` is a device index, good only for opening; in the removal event it
                // is the instance id, hence the comparison with SDL_JoystickInstanceID below.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) m.pads.push_back(pad);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = m.pads.begin(); it != m.pads.end(); ++it)
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        // Erasing invalidates the iterator, so the loop must stop right after.
                        m.pads.erase(it);
                        break;
                    }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (PadButton b = padButtonOf(e.cbutton.button); b != PadButton::Count)
                    in.padButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_CONTROLLERAXISMOTION:
                // Scales SDL's 16-bit value to about -1 to 1: 16384 becomes roughly 0.5.
                if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) in.padAxis(PadAxis(e.caxis.axis), e.caxis.value / 32767.0f);
                break;
            default: break;
        }
    }
}

// Events come first and latch() last, so the frame sees all the input that arrived up to now. In
// between, the mouse is let go if the game no longer wants it or has gone to the background.
void Window::beforeFrame(Runtime& rt) {
    pump(rt, false);
    Input& in = rt.system<Input>();
    if (in.pointerCaptured() && (!in.pointerCaptureWanted() || impl_->background)) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        in.setPointerCaptured(false);
    }
    rt.system<Input>().latch(rt.time().frameCount);
}

void Window::afterFrame(Runtime& rt) {
    Impl& m = *impl_;
    if (!m.window) return;
    {
        ProfileScope scope(ProfileSection::Render);
        m.renderer.render(rt, m.width, m.height);
    }
    // The swap waits for the display; pacing sleeps: neither is work.
    ProfileScope idle(ProfileSection::Idle);
    SDL_GL_SwapWindow(m.window);
#ifndef __EMSCRIPTEN__  // the browser paces frames itself; a sleep here would stall the page
    // Frames stepped by a driver leave `pacing` false and run without sleeping, whatever the cap.
    if (m.pacing && m.options.frameCap > 0) {
        // Phones save battery at 30: sleep off what is left of the frame.
        double freq = double(SDL_GetPerformanceFrequency());
        double target = 1.0 / m.options.frameCap;
        double spent = double(SDL_GetPerformanceCounter() - m.lastFrameEnd) / freq;
        // With a cap of 30 the target is 33.3 ms; after 20 ms of work and swap this sleeps 13 ms.
        // The cast drops the fraction, so it never asks for more than what is left. A frame
        // already over its target does not sleep.
        if (spent < target) SDL_Delay(Uint32((target - spent) * 1000));
    }
#endif
    m.lastFrameEnd = SDL_GetPerformanceCounter();
}

// In the background no frame is stepped or drawn. Events are still pumped, since one of them is
// what brings the game back; the next call then steps as usual.
void Window::runFrame(Runtime& rt) {
    if (impl_->background) {
#ifdef __EMSCRIPTEN__
        pump(rt, false);  // the browser stops calling while the page is hidden; never block it
#else
        pump(rt, true);
#endif
        return;
    }
    // Set only around this step, so that afterFrame() can tell the main loop from a driver calling
    // stepFrame() itself.
    impl_->pacing = true;
    rt.stepFrame();
    impl_->pacing = false;
}

// The conditions are checked between frames, so a quit lets the current frame finish. In the
// background the wait in pump() keeps this loop from spinning.
void Window::run(Runtime& rt) {
    while (!rt.quitRequested() && !impl_->closeRequested && impl_->window) runFrame(rt);
}

bool Window::screenshot(const std::string& path, std::string* error) {
    if (!impl_->window) {
        if (error) *error = "no window: screenshots need a windowed run";
        return false;
    }
    return impl_->renderer.screenshot(path, error);
}

}  // namespace engine
