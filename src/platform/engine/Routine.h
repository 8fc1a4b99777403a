#pragma once
// Timed routines as C++20 coroutines:
//   Routine Splash::wait() { co_await WaitSeconds{5}; load(); }
// A routine runs synchronously until its first wait, then resumes on later frames.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Scheduler;
class Component;

// Identifies a started routine; stays valid (reads as ended) after it ends.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

struct WaitSeconds {  // scaled game time
    float seconds;
};
struct WaitRealSeconds {  // unscaled time
    float seconds;
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;  // polled once a frame
};

// What a suspended routine waits for.
enum class RoutineWait : uint8_t { None, Time, RealTime, Frame, Routine, Until };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Awaiter {
        Scheduler* scheduler;
        uint32_t self;
        RoutineWait kind;
        double seconds = 0;
        RoutineHandle other{};
        std::function<bool()> condition;
        bool await_ready() const noexcept;
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        // Frames come from a pool: routines start and end all through a mission and
        // their sizes repeat, so steady play allocates nothing for them.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        Scheduler* scheduler = nullptr;
        uint32_t index = 0;  // this routine's slot once started
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        Awaiter await_transform(WaitSeconds w) { return {scheduler, index, RoutineWait::Time, w.seconds, {}, {}}; }
        Awaiter await_transform(WaitRealSeconds w) {
            return {scheduler, index, RoutineWait::RealTime, w.seconds, {}, {}};
        }
        Awaiter await_transform(NextFrame) { return {scheduler, index, RoutineWait::Frame, 0, {}, {}}; }
        Awaiter await_transform(RoutineHandle r) { return {scheduler, index, RoutineWait::Routine, 0, r, {}}; }
        Awaiter await_transform(WaitUntil w) {
            return {scheduler, index, RoutineWait::Until, 0, {}, std::move(w.condition)};
        }
        // Awaiting a routine object starts it for the same owner and waits for its end.
        Awaiter await_transform(Routine child);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }
    // Made and not yet started (a routine may be made early, so its frame is taken
    // from the heap then rather than when it starts).
    explicit operator bool() const { return bool(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_{};
};

}  // namespace engine
