/*
 * Divides each frame's time among sections by charging the time since the last mark to the
 * innermost open one at each push, pop and frame end. beginFrame() resets the counters, and
 * endFrame() converts them to milliseconds and stores them in a ring that frame() and summary()
 * read.
 */
#include "platform/engine/FrameProfiler.h"

#include <algorithm>
#include <chrono>

namespace engine {

std::string_view profileSectionName(ProfileSection s) {
    // Indexed by the enum's value, so the order must follow ProfileSection.
    static constexpr std::array<std::string_view, kProfileSections> names{
        "AI", "crowd", "physics", "animation", "camera", "UI", "audio", "render", "other", "idle"};
    int i = int(s);
    return i >= 0 && i < kProfileSections ? names[size_t(i)] : std::string_view("?");
}

FrameProfiler::FrameProfiler() = default;

FrameProfiler::~FrameProfiler() {
    if (current_ == this) current_ = nullptr;
}

int64_t FrameProfiler::nowNs() {
    if (clock_) return clock_();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FrameProfiler::setEnabled(bool on) {
    enabled_ = on;
    if (!on) overlay_ = false;
}

void FrameProfiler::setOverlayVisible(bool on) {
    overlay_ = on;
    if (on) enabled_ = true;
}

void FrameProfiler::beginFrame() {
    current_ = this;
    ++serial_;
    // Sampled once per frame: recording switched on midway starts with the next beginFrame().
    inFrame_ = enabled_;
    if (!inFrame_) return;
    ns_.fill(0);
    workerNs_.fill(0);
    depth_ = 0;
    frameStart_ = mark_ = nowNs();
}

void FrameProfiler::charge(int64_t now) {
    // Past 32 open scopes the last stored section keeps the time: depth 33 still reads index 31.
    // With nothing open it goes to Other.
    int top = depth_ > 0 ? int(stack_[size_t(std::min(depth_, int(stack_.size())) - 1)]) : int(ProfileSection::Other);
    ns_[size_t(top)] += now - mark_;
    mark_ = now;
}

uint32_t FrameProfiler::push(ProfileSection s) {
    if (!inFrame_) return serial_;
    // Charged before the new section goes on, so the time so far stays with the outer one. AI open
    // from 0 to 6 with Physics inside from 3 to 5 gives AI 4 and Physics 2.
    charge(nowNs());
    if (depth_ < int(stack_.size())) stack_[size_t(depth_)] = uint8_t(s);
    ++depth_;
    return serial_;
}

void FrameProfiler::pop(uint32_t serial) {
    if (!inFrame_ || serial != serial_ || depth_ <= 0) return;
    charge(nowNs());
    --depth_;
}

void FrameProfiler::addWorkerTime(ProfileSection s, int64_t ns) {
    if (inFrame_ && size_t(s) < workerNs_.size()) workerNs_[size_t(s)] += ns;
}

void FrameProfiler::endFrame() {
    if (!inFrame_) return;
    int64_t now = nowNs();
    charge(now);
    inFrame_ = false;
    ++serial_;  // scopes still open end in no frame
    Frame& f = history_[size_t(head_)];
    f.totalMs = float(double(now - frameStart_) * 1e-6);
    for (int i = 0; i < kProfileSections; ++i) {
        f.ms[size_t(i)] = float(double(ns_[size_t(i)]) * 1e-6);
        f.workerMs[size_t(i)] = float(double(workerNs_[size_t(i)]) * 1e-6);
    }
    head_ = (head_ + 1) % kHistory;
    count_ = std::min(count_ + 1, kHistory);
}

const FrameProfiler::Frame& FrameProfiler::frame(int ago) const {
    static const Frame none{};
    if (ago < 0 || ago >= count_) return none;
    // head_ is the next slot to write, so the newest frame is one before it. With head_ at 0 and
    // ago 0 this gives slot 599.
    return history_[size_t((head_ - 1 - ago + kHistory) % kHistory)];
}

FrameProfiler::Summary FrameProfiler::summary(int frames) const {
    Summary s;
    s.frames = std::clamp(frames, 0, count_);
    if (s.frames == 0) return s;
    std::array<float, kHistory> totals;  // on the stack: no allocation
    for (int i = 0; i < s.frames; ++i) {
        const Frame& f = frame(i);
        totals[size_t(i)] = f.totalMs;
        s.meanMs += f.totalMs;
        s.maxMs = std::max(s.maxMs, f.totalMs);
        s.meanWorkMs += f.workMs();
        for (int k = 0; k < kProfileSections; ++k) {
            s.meanSectionMs[size_t(k)] += f.ms[size_t(k)];
            s.meanWorkerMs[size_t(k)] += f.workerMs[size_t(k)];
        }
    }
    float n = float(s.frames);
    s.meanMs /= n;
    s.meanWorkMs /= n;
    for (auto& v : s.meanSectionMs) v /= n;
    for (auto& v : s.meanWorkerMs) v /= n;
    // Partial sorting is enough for the median. For 5, 2, 9, 4 the element at index 2 becomes 5,
    // the largest before it is 4, and the median is 4.5.
    auto mid = totals.begin() + s.frames / 2;
    std::nth_element(totals.begin(), mid, totals.begin() + s.frames);
    s.medianMs = *mid;
    if (s.frames % 2 == 0) s.medianMs = (s.medianMs + *std::max_element(totals.begin(), mid)) / 2;
    return s;
}

void FrameProfiler::clear() {
    head_ = count_ = 0;
    for (auto& f : history_) f = Frame{};
}

}  // namespace engine
