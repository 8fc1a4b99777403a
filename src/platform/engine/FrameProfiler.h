#pragma once
// Where each frame's time goes, by subsystem, over the last few seconds.
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

enum class ProfileSection : uint8_t {
    AI,         // enemy behaviour
    Crowd,      // navigation: the crowd step and path queries
    Physics,    // simulation, character moves and casts
    Animation,  // animators
    Camera,     // the camera rig
    UI,         // layout and the frame's quads
    Audio,      // sources and the listener
    Render,     // drawing and submitting to the GPU
    Other,      // everything untagged: game scripts, scheduling, engine upkeep
    Idle,       // waiting: frame pacing, the swap
    Count
};
constexpr int kProfileSections = int(ProfileSection::Count);
std::string_view profileSectionName(ProfileSection s);

// Scoped timers attribute time to the innermost open section (self time: a cast
// made by the AI counts as physics), so the sections add up to the frame. Off
// until switched on; when on it allocates nothing: fixed arrays, a ring of frames.
class FrameProfiler {
public:
    static constexpr int kHistory = 600;  // frames kept (10 s at 60 fps)
    struct Frame {
        float totalMs = 0;
        std::array<float, kProfileSections> ms{};
        // Work of a section done on another thread while the frame went on (not in totalMs).
        std::array<float, kProfileSections> workerMs{};
        float workMs() const { return totalMs - ms[size_t(ProfileSection::Idle)]; }
    };
    struct Summary {
        int frames = 0;
        float meanMs = 0, maxMs = 0, medianMs = 0;  // whole frames
        float meanWorkMs = 0;                       // frames less idle
        std::array<float, kProfileSections> meanSectionMs{};
        std::array<float, kProfileSections> meanWorkerMs{};
    };

    FrameProfiler();
    ~FrameProfiler();
    FrameProfiler(const FrameProfiler&) = delete;
    FrameProfiler& operator=(const FrameProfiler&) = delete;

    // The one the running frame reports to (the runtime's while it steps).
    static FrameProfiler* current() { return current_; }
    // Nanoseconds from some fixed start; tests put in a clock of their own (null: the steady clock).
    using Clock = int64_t (*)();
    static void setClock(Clock clock) { clock_ = clock; }

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    // The in-game overlay (F2) shows it; showing switches recording on.
    void setOverlayVisible(bool on);
    bool overlayVisible() const { return overlay_; }

    void beginFrame();
    void endFrame();
    bool inFrame() const { return inFrame_; }

    // Returns the frame's serial; pop with it (a pop from an earlier frame is ignored).
    uint32_t push(ProfileSection s);
    void pop(uint32_t serial);
    // Time a section spent on a worker thread, told by the main thread when it takes the
    // work in; it counts in the frame that took it in.
    void addWorkerTime(ProfileSection s, int64_t ns);

    int recordedFrames() const { return count_; }
    // 0 = the last finished frame.
    const Frame& frame(int ago) const;
    // Over the last `frames` finished frames (fewer when fewer were kept).
    Summary summary(int frames = kHistory) const;
    void clear();

private:
    static int64_t nowNs();
    void charge(int64_t now);

    static inline FrameProfiler* current_ = nullptr;
    static inline Clock clock_ = nullptr;
    bool enabled_ = false, overlay_ = false, inFrame_ = false;
    int64_t frameStart_ = 0, mark_ = 0;
    std::array<int64_t, kProfileSections> ns_{};
    std::array<int64_t, kProfileSections> workerNs_{};
    std::array<uint8_t, 32> stack_{};
    int depth_ = 0;  // may run past the stack; pops past it are then ignored
    uint32_t serial_ = 0;
    std::array<Frame, kHistory> history_{};
    int head_ = 0, count_ = 0;
};

// Times the enclosing block as one section of the frame:
//     engine::ProfileScope scope(engine::ProfileSection::AI);
// Costs a pointer test when the profiler is off.
class ProfileScope {
public:
    explicit ProfileScope(ProfileSection s) {
        FrameProfiler* p = FrameProfiler::current();
        if (p && p->enabled() && p->inFrame()) {
            serial_ = p->push(s);
            p_ = p;
        }
    }
    ~ProfileScope() {
        if (p_) p_->pop(serial_);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    FrameProfiler* p_ = nullptr;
    uint32_t serial_ = 0;
};

}  // namespace engine
