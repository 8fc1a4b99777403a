/*
 * Gathers raw device events and turns them into named actions and axes once a frame. Event calls
 * only record: buttons count their presses and releases, mouse and wheel movement adds up, and
 * sticks keep their last value. latch then settles the buttons first and builds actions and axes
 * from them, so queries by name give the same answer until the next latch. Touch controls and the
 * driver feed in through setAction and setAxis, which are merged with the device input in that
 * same step.
 */
#include "platform/engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Stick readings up to this size count as zero; larger ones are used as they are, without
// rescaling.
constexpr float kDeadZone = 0.15f;
constexpr float kMouseAxisScale = 0.1f;  // axis units per pixel of mouse movement
constexpr float kWheelAxisScale = 0.1f;  // axis units per wheel notch
}  // namespace

// Turns the counts since the last latch into flags for one frame. A quick tap leaves raw false
// with one press and one release, so down, up and held are all true now and all false after the
// next latch.
void Input::Edge::latch() {
    down = presses > 0;
    up = releases > 0;
    held = raw || down;  // a tap that went down and up inside one frame still counts
    presses = releases = 0;
}

// Bindings to the same name add up, so a later bindKey extends these defaults and does not replace
// them.
Input::Input() {
    // The game's actions with desktop and game pad defaults.
    bindKey("fire", Key::F);
    bindMouse("fire", MouseButton::Left);
    bindPad("fire", PadButton::RightShoulder);
    bindMouse("aim", MouseButton::Right);
    bindPad("aim", PadButton::LeftShoulder);
    bindKey("jump", Key::Space);
    bindPad("jump", PadButton::A);
    bindKey("crouch", Key::C);
    bindKey("crouch", Key::LeftCtrl);
    bindPad("crouch", PadButton::B);
    bindKey("use", Key::E);
    bindPad("use", PadButton::X);
    bindKey("grenade", Key::G);
    bindPad("grenade", PadButton::Y);
    bindKey("reload", Key::R);
    bindKey("toggleCamera", Key::V);
    bindPad("toggleCamera", PadButton::RightStick);
    bindKey("pause", Key::P);
    bindPad("pause", PadButton::Start);
    bindKey("back", Key::Escape);
    bindKey("back", Key::Back);
    bindPad("back", PadButton::Back);
    bindKey("sprint", Key::LeftShift);
    bindPad("sprint", PadButton::LeftStick);

    bindKeyAxis("moveX", Key::A, Key::D);
    bindKeyAxis("moveX", Key::Left, Key::Right);
    bindPadAxis("moveX", PadAxis::LeftX);
    bindKeyAxis("moveY", Key::S, Key::W);
    bindKeyAxis("moveY", Key::Down, Key::Up);
    bindPadAxis("moveY", PadAxis::LeftY, -1);  // pads report down as positive
    axisBinding("lookX").mouseX = true;
    bindPadAxis("lookX", PadAxis::RightX);
    axisBinding("lookY").mouseY = true;
    bindPadAxis("lookY", PadAxis::RightY, -1);
    axisBinding("scroll").wheel = true;
    // Aliases apply to axes only and are followed one step, so each has to name a real axis, not
    // another alias.
    for (auto [alias, name] : {std::pair{"Mouse Scroll Wheel", "scroll"}, {"Mouse ScrollWheel", "scroll"},
                               {"Horizontal", "moveX"}, {"Vertical", "moveY"}, {"Mouse X", "lookX"}, {"Mouse Y", "lookY"}})
        aliases_.emplace(alias, name);
    touches_.reserve(10);
}

// Creates the action on first mention. The reference stays good while other actions are added, as
// unordered_map does not move its elements.
Input::Binding& Input::binding(std::string_view name) {
    auto it = actions_.find(name);
    if (it == actions_.end()) it = actions_.emplace(std::string(name), Binding{}).first;
    return it->second;
}

Input::AxisBinding& Input::axisBinding(std::string_view name) {
    // Resolved before the lookup, so binding "Horizontal" extends moveX and does not create a
    // second axis.
    if (auto a = aliases_.find(name); a != aliases_.end()) name = a->second;
    auto it = axes_.find(name);
    if (it == axes_.end()) it = axes_.emplace(std::string(name), AxisBinding{}).first;
    return it->second;
}

void Input::bindKey(std::string_view a, Key k) { binding(a).keys.push_back(k); }
void Input::bindMouse(std::string_view a, MouseButton b) { binding(a).mouse.push_back(b); }
void Input::bindPad(std::string_view a, PadButton b) { binding(a).pad.push_back(b); }
void Input::bindKeyAxis(std::string_view a, Key neg, Key pos) { axisBinding(a).keys.push_back({neg, pos}); }
void Input::bindPadAxis(std::string_view a, PadAxis p, float scale) { axisBinding(a).pad.push_back({p, scale}); }
// Also true for a name first mentioned by setAction, which creates the entry.
bool Input::knowsAction(std::string_view name) const { return actions_.find(name) != actions_.end(); }
bool Input::knowsAxis(std::string_view name) const {
    if (auto a = aliases_.find(name); a != aliases_.end()) name = a->second;
    return axes_.find(name) != axes_.end();
}

// Queries never create an entry; an unknown name simply reads as not held.
bool Input::action(std::string_view name) const {
    auto it = actions_.find(name);
    return it != actions_.end() && it->second.held;
}
bool Input::actionDown(std::string_view name) const {
    auto it = actions_.find(name);
    return it != actions_.end() && it->second.down;
}
bool Input::actionUp(std::string_view name) const {
    auto it = actions_.find(name);
    return it != actions_.end() && it->second.up;
}
float Input::axis(std::string_view name) const {
    if (auto a = aliases_.find(name); a != aliases_.end()) name = a->second;
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.value;
}

// Goes through the same edge counting as a key, so the action gets its down and up frames at the
// next latch, and repeating the same state is no new press.
void Input::setAction(std::string_view name, bool down) { binding(name).manual.set(down); }
void Input::setAxis(std::string_view name, float value) {
    AxisBinding& a = axisBinding(name);
    // Zero ends the override, and so does a value that is not finite, which would otherwise spoil
    // the axis sum.
    a.override = std::isfinite(value) ? value : 0.0f;
    a.overridden = a.override != 0;
}
// Releases actions through set(false), so one that was held still reports up at the next latch.
void Input::clearOverrides() {
    for (auto& [n, b] : actions_) b.manual.set(false);
    for (auto& [n, a] : axes_) a.override = 0, a.overridden = false;
}

void Input::keyEvent(Key k, bool down) {
    if (size_t(k) < keys_.size()) keys_[size_t(k)].set(down);
    // Without this flag latch skips the buttons and the event would stay unseen.
    buttonsStirred_ = true;
}
void Input::mouseButtonEvent(MouseButton b, bool down) {
    if (size_t(b) < mouse_.size()) mouse_[size_t(b)].set(down);
    buttonsStirred_ = true;
}
void Input::mouseMotion(Vec2 position, Vec2 delta) {
    mousePos_ = position;
    // Several motions may arrive between two latches, so deltas add up while the position keeps
    // only the newest.
    mouseDelta_ += delta;
}
void Input::mouseWheel(float notches) { wheel_ += notches; }
void Input::touchEvent(int id, Vec2 position, bool down) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.id == id; });
    // A repeated down for a known id is ignored, as is an up for an unknown one, so each id is
    // listed once.
    if (down && it == touches_.end()) touches_.push_back({id, position, true});
    else if (!down && it != touches_.end()) touches_.erase(it);
}
void Input::touchMove(int id, Vec2 position) {
    for (auto& t : touches_)
        if (t.id == id) t.position = position;
}
void Input::padButton(PadButton b, bool down) {
    if (size_t(b) < pad_.size()) pad_[size_t(b)].set(down);
    buttonsStirred_ = true;
}
void Input::padAxis(PadAxis a, float v) {
    // The finite check is needed because clamp lets NaN through.
    if (size_t(a) < padAxes_.size()) padAxes_[size_t(a)] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}
// Uses set(false) instead of clearing the edges, so held buttons report up at the next latch.
// Actions and axes held through setAction and setAxis are left alone.
void Input::releaseAll() {
    for (auto& k : keys_) k.set(false);
    for (auto& m : mouse_) m.set(false);
    for (auto& p : pad_) p.set(false);
    buttonsStirred_ = true;
    padAxes_.fill(0);
    touches_.clear();
}

void Input::latch(uint64_t frame) {
    // A second latch in the same frame would wipe the down and up flags before everyone has read
    // them. The stored frame starts at the largest value, so frame 0 is not skipped.
    if (frame == latchedFrame_) return;
    latchedFrame_ = frame;
    // Latching a settled button again changes nothing: the few hundred keys are only walked
    // after a button event, and once more to clear the edges it left.
    if (buttonsStirred_) {
        bool edges = false;
        auto latchAll = [&edges](auto& buttons) {
            for (auto& b : buttons) {
                b.latch();
                edges = edges || b.down || b.up;
            }
        };
        latchAll(keys_);
        latchAll(mouse_);
        latchAll(pad_);
        // Stays set after a press, so the next latch walks the buttons again and clears down; with
        // no edges left, the walk then stops until another event.
        buttonsStirred_ = edges;
    }
    for (auto& t : touches_) t.began = false;
    mouseDeltaFrame_ = mouseDelta_;
    mouseDelta_ = {0, 0};
    wheelFrame_ = wheel_;
    wheel_ = 0;
    for (auto& [name, b] : actions_) {
        b.manual.latch();
        // Starts from the manual state, then ORs in each bound button flag by flag. With two keys
        // held on one action, letting go of one reports up while held stays true.
        b.held = b.manual.held, b.down = b.manual.down, b.up = b.manual.up;
        for (Key k : b.keys) {
            const Edge& e = keys_[size_t(k)];
            b.held |= e.held, b.down |= e.down, b.up |= e.up;
        }
        for (MouseButton m : b.mouse) {
            const Edge& e = mouse_[size_t(m)];
            b.held |= e.held, b.down |= e.down, b.up |= e.up;
        }
        for (PadButton p : b.pad) {
            const Edge& e = pad_[size_t(p)];
            b.held |= e.held, b.down |= e.down, b.up |= e.up;
        }
    }
    for (auto& [name, a] : axes_) {
        float v = 0;
        // Opposite keys cancel out: A and D together give 0.
        for (auto [neg, pos] : a.keys) v += (keys_[size_t(pos)].held ? 1.0f : 0.0f) - (keys_[size_t(neg)].held ? 1.0f : 0.0f);
        for (auto [p, scale] : a.pad) {
            float raw = padAxes_[size_t(p)];
            if (std::abs(raw) > kDeadZone) v += raw * scale;
        }
        // Limits keys and sticks only: D and Right together make 2 and are cut to 1. Mouse and
        // wheel are added afterwards and may go beyond: 30 pixels to the right add 3.
        v = std::clamp(v, -1.0f, 1.0f);
        // A free pointer is on its way to a button: only a captured one looks.
        if (captured_) {
            if (a.mouseX) v += mouseDeltaFrame_.x * kMouseAxisScale;
            // Subtracted, so a positive y delta lowers the axis: 20 pixels give -2.
            if (a.mouseY) v -= mouseDeltaFrame_.y * kMouseAxisScale;
        }
        if (a.wheel) v += wheelFrame_ * kWheelAxisScale;
        // The override is added to the device input, not put in its place: 1 from a key and -1
        // from setAxis give 0.
        a.value = v + (a.overridden ? a.override : 0.0f);
    }
}

}  // namespace engine
