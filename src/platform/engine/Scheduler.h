#pragma once
// Delayed calls by name and timed routines, all on the main thread.
#include <cstdint>
#include <functional>
#include <queue>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class Component;
struct MethodInfo;

class Scheduler {
public:
    Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;
    ~Scheduler();

    // Clock the waits compare against; the runtime sets them every frame.
    void setClock(double time, double unscaledTime, uint64_t frame) {
        time_ = time;
        unscaled_ = unscaledTime;
        frame_ = frame;
    }

    // Delayed calls. Returns false (and logs) when the method is unknown.
    bool invoke(Component& owner, std::string_view method, float delay, float repeatRate = -1.0f);
    bool isInvoking(const Component& owner) const;
    void runInvocations();

    RoutineHandle start(Component& owner, Routine routine);
    void stop(RoutineHandle routine);
    void stopAll(Component& owner);
    bool running(RoutineHandle routine) const;
    void runRoutines();

    size_t liveRoutines() const { return live_; }
    size_t pendingInvocations() const { return invocations_.size(); }

private:
    friend struct Routine::Awaiter;
    friend struct Routine::promise_type;
    using Wait = RoutineWait;

    struct Record {
        Routine::Handle handle{};
        Handle owner{};  // by handle: a routine of a destroyed owner can never run again
        uint32_t generation = 1;
        uint32_t prevOfOwner = 0, nextOfOwner = 0;
        uint32_t nextFree = 0;
        Wait wait = Wait::None;
        uint64_t waitFrame = 0;  // never resumed in the frame that suspended it
        bool stopRequested = false;
        bool running = false;  // on the call stack: its frame cannot be destroyed yet
        std::vector<std::pair<uint32_t, uint32_t>> waiters;  // routines waiting for this one to end
        std::function<bool()> condition;
    };
    struct Timed {
        double at;
        uint64_t order;
        uint32_t index, generation;
        bool operator>(const Timed& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    struct Invocation {
        double at;
        uint64_t order;
        Handle owner;
        uint32_t epoch;
        const MethodInfo* method;
        float repeat;
        bool operator>(const Invocation& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    using TimedQueue = std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>>;

    uint32_t allocate();
    void resume(uint32_t index);
    void finish(uint32_t index);  // ends a record: wakes waiters, frees the frame
    void wake(uint32_t index);
    void suspendFor(uint32_t index, Wait kind, double seconds, RoutineHandle other,
                    std::function<bool()> condition);
    Component* ownerOf(const Record& r) const;
    bool isLive(uint32_t index, uint32_t generation) const {
        return index != 0 && index < records_.size() && records_[index].generation == generation &&
               records_[index].handle;
    }

    std::vector<Record> records_{1};
    uint32_t freeHead_ = 0;
    size_t live_ = 0;
    uint64_t order_ = 0;
    double time_ = 0, unscaled_ = 0;
    uint64_t frame_ = 0;

    TimedQueue timed_, realTimed_;
    std::vector<std::pair<uint32_t, uint32_t>> nextFrame_, thisFrame_;
    std::vector<std::pair<uint32_t, uint32_t>> ready_;  // woken by another routine's end; run in this frame's pass
    std::vector<std::pair<uint32_t, uint32_t>> readyBatch_;  // the ones being run (storage kept)
    std::vector<std::pair<uint32_t, uint32_t>> polling_;
    std::priority_queue<Invocation, std::vector<Invocation>, std::greater<Invocation>> invocations_;
};

}  // namespace engine
