#pragma once
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/input/Key.h"

namespace engine {

// Named actions ("fire", "jump", "back"...) and axes ("moveX", "lookY", "scroll",
// "Mouse Scroll Wheel"...) read from keyboard, mouse, touch and game pads. Touch
// controls and the driver hold actions and axes through setAction/setAxis.
// State is latched once a frame, so "went down this frame" holds for the whole frame.
class Input : public RuntimeSystem {
public:
    Input();

    // Held now / went down this frame / went up this frame.
    bool action(std::string_view name) const;
    bool actionDown(std::string_view name) const;
    bool actionUp(std::string_view name) const;
    float axis(std::string_view name) const;
    // The back key (Escape, a phone's Back) went down this frame.
    bool backPressed() const { return actionDown("back"); }
    // P on a keyboard, Start on a pad.
    bool pausePressed() const { return actionDown("pause"); }

    bool key(Key k) const { return keys_[size_t(k)].held; }
    bool keyDown(Key k) const { return keys_[size_t(k)].down; }
    bool keyUp(Key k) const { return keys_[size_t(k)].up; }
    bool mouseButton(MouseButton b) const { return mouse_[size_t(b)].held; }
    bool mouseButtonDown(MouseButton b) const { return mouse_[size_t(b)].down; }
    Vec2 mousePosition() const { return mousePos_; }  // pixels from the top left

    struct Touch {
        int id;
        Vec2 position;  // pixels
        bool began;     // this frame
    };
    const std::vector<Touch>& touches() const { return touches_; }

    // Held until changed (touch controls, the driver).
    void setAction(std::string_view name, bool down);
    void setAxis(std::string_view name, float value);
    void clearOverrides();

    // Mouse look: the game asks for the pointer while playing; the window grabs it on a click
    // into the game and lets go on the back key, on focus loss or when no longer wanted.
    void setPointerCaptureWanted(bool on) { captureWanted_ = on; }
    bool pointerCaptureWanted() const { return captureWanted_; }
    bool pointerCaptured() const { return captured_; }
    void setPointerCaptured(bool on) { captured_ = on; }

    // Bindings; the defaults suit a keyboard and mouse and a standard game pad.
    void bindKey(std::string_view action, Key k);
    void bindMouse(std::string_view action, MouseButton b);
    void bindPad(std::string_view action, PadButton b);
    void bindKeyAxis(std::string_view axis, Key negative, Key positive);
    void bindPadAxis(std::string_view axis, PadAxis a, float scale = 1);
    bool knowsAction(std::string_view name) const;
    bool knowsAxis(std::string_view name) const;

    // Raw events, from the window.
    void keyEvent(Key k, bool down);
    void mouseButtonEvent(MouseButton b, bool down);
    void mouseMotion(Vec2 position, Vec2 delta);
    void mouseWheel(float notches);
    void touchEvent(int id, Vec2 position, bool down);
    void touchMove(int id, Vec2 position);
    void padButton(PadButton b, bool down);
    void padAxis(PadAxis a, float value);  // -1..1 (triggers 0..1)
    void releaseAll();                     // focus lost: nothing stays held

    // Turns this frame's events into state; runs before any hook of the frame.
    void latch(uint64_t frame);
    void beforeFrame(Runtime& rt) override { latch(rt.time().frameCount); }

private:
    struct Edge {
        bool raw = false;  // physically held now
        bool held = false, down = false, up = false;
        int presses = 0, releases = 0;  // since the last latch: a tap inside one frame still counts
        void set(bool d) {
            if (d && !raw) ++presses;
            if (!d && raw) ++releases;
            raw = d;
        }
        void latch();
    };
    struct Binding {
        std::vector<Key> keys;
        std::vector<MouseButton> mouse;
        std::vector<PadButton> pad;
        Edge manual;  // held by touch controls or the driver
        bool held = false, down = false, up = false;
    };
    struct AxisBinding {
        std::vector<std::pair<Key, Key>> keys;
        std::vector<std::pair<PadAxis, float>> pad;
        bool mouseX = false, mouseY = false, wheel = false;
        float value = 0;
        float override = 0;
        bool overridden = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Binding& binding(std::string_view name);
    AxisBinding& axisBinding(std::string_view name);

    std::array<Edge, size_t(Key::Count)> keys_;
    std::array<Edge, 3> mouse_;
    std::array<Edge, size_t(PadButton::Count)> pad_;
    bool buttonsStirred_ = false;  // a key, mouse or pad button event since they last settled
    std::array<float, size_t(PadAxis::Count)> padAxes_{};
    std::unordered_map<std::string, Binding, Hash, std::equal_to<>> actions_;
    std::unordered_map<std::string, AxisBinding, Hash, std::equal_to<>> axes_;
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> aliases_;
    std::vector<Touch> touches_;
    Vec2 mousePos_{0}, mouseDelta_{0}, mouseDeltaFrame_{0};
    float wheel_ = 0, wheelFrame_ = 0;
    uint64_t latchedFrame_ = ~uint64_t(0);
    bool captureWanted_ = false, captured_ = false;
};

}  // namespace engine
