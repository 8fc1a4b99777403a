#include "platform/engine/Scheduler.h"

#include <algorithm>
#include <string>

#include "platform/engine/BlockPool.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace engine {

namespace {
// Float sums of frame times land a hair short of round numbers.
constexpr double kTimeSlack = 1e-6;
}  // namespace

bool Routine::Awaiter::await_ready() const noexcept {
    if (kind == RoutineWait::Routine) return !scheduler->running(other);
    return false;
}

void Routine::Awaiter::await_suspend(Handle) noexcept {
    scheduler->suspendFor(self, kind, seconds, other, condition);
}

Routine::Awaiter Routine::promise_type::await_transform(Routine child) {
    Component* owner = scheduler->ownerOf(scheduler->records_[index]);
    // An owner gone mid-run starts nothing; the await passes at once and the routine ends.
    RoutineHandle h = owner ? scheduler->start(*owner, std::move(child)) : RoutineHandle{};
    return {scheduler, index, RoutineWait::Routine, 0, h, {}};
}

// A live handle is the very component it was taken from (the generation says so): no cast check needed.
Component* Scheduler::ownerOf(const Record& r) const { return static_cast<Component*>(ObjectTable::get(r.owner)); }

Scheduler::Scheduler() {
    // The waiting queues start with room for a busy level: a wait or a delayed call
    // mid-fight finds it there.
    std::vector<Timed> timed, realTimed;
    std::vector<Invocation> invocations;
    timed.reserve(256);
    realTimed.reserve(64);
    invocations.reserve(64);
    timed_ = TimedQueue(std::greater<Timed>(), std::move(timed));
    realTimed_ = TimedQueue(std::greater<Timed>(), std::move(realTimed));
    invocations_ = decltype(invocations_)(std::greater<Invocation>(), std::move(invocations));
}

Scheduler::~Scheduler() {
    for (auto& r : records_)
        if (r.handle) r.handle.destroy();
}

uint32_t Scheduler::allocate() {
    if (freeHead_ == 0) {
        // The pool doubles at once (a routine more than ever before is when a fight grows:
        // the next many find theirs ready).
        const size_t from = records_.size(), to = std::max<size_t>(256, 2 * from);
        records_.reserve(to);
        for (size_t i = from; i < to; ++i) {
            Record& r = records_.emplace_back();
            r.waiters.reserve(4);  // grown with the pool, not when first awaited
        }
        for (size_t i = to; i-- > from;) {
            records_[i].nextFree = freeHead_;
            freeHead_ = uint32_t(i);
        }
        // Each list holds a live routine at most once (and a few stale entries of ended ones
        // until the next pass): sized with the pool, none grows mid-game when, say, a
        // soldier's routines all end at once as it dies.
        const size_t room = 2 * records_.capacity();
        for (auto* list : {&nextFrame_, &thisFrame_, &ready_, &readyBatch_, &polling_})
            if (list->capacity() < room) list->reserve(room);
    }
    uint32_t index = freeHead_;
    freeHead_ = records_[index].nextFree;
    ++live_;
    return index;
}

RoutineHandle Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    uint32_t index = allocate();
    Record& r = records_[index];
    r.handle = h;
    r.owner = owner.handle();
    r.wait = Wait::None;
    r.stopRequested = false;
    r.waitFrame = frame_;
    h.promise().scheduler = this;
    h.promise().index = index;
    // Link into the owner's list so stopAll and destruction are O(own routines).
    r.prevOfOwner = 0;
    r.nextOfOwner = owner.firstRoutine_;
    if (owner.firstRoutine_) records_[owner.firstRoutine_].prevOfOwner = index;
    owner.firstRoutine_ = index;
    RoutineHandle result{index, r.generation};
    resume(index);
    return result;
}

void Scheduler::resume(uint32_t index) {
    Routine::Handle h = records_[index].handle;
    records_[index].wait = Wait::None;
    records_[index].running = true;
    h.resume();
    Record& r = records_[index];  // records_ may have grown during resume
    r.running = false;
    if (h.done() || r.stopRequested) {
        if (h.done() && h.promise().error) {
            try {
                std::rethrow_exception(h.promise().error);
            } catch (const ContentError&) {
                finish(index);
                throw;
            } catch (const std::exception& e) {
                Component* owner = ownerOf(r);
                std::string where = owner ? std::string(owner->type().name) + " on '" + owner->gameObject().name() + "'"
                                          : std::string("a removed component");
                Log::error("Routine of " + where + " failed: " + e.what());
            }
        }
        finish(index);
    }
}

void Scheduler::finish(uint32_t index) {
    if (!records_[index].handle) return;
    if (records_[index].running) {  // stopped from inside its own run: end once it yields back to us
        records_[index].stopRequested = true;
        return;
    }
    Routine::Handle frame = records_[index].handle;
    records_[index].handle = {};
    frame.destroy();
    Record& r = records_[index];  // the frame's locals may have started others as they went
    // Unlink from the owner's list; a gone owner has no head left to fix.
    if (r.prevOfOwner) {
        records_[r.prevOfOwner].nextOfOwner = r.nextOfOwner;
    } else if (Component* owner = ownerOf(r)) {
        if (owner->firstRoutine_ == index) owner->firstRoutine_ = r.nextOfOwner;
    }
    if (r.nextOfOwner) records_[r.nextOfOwner].prevOfOwner = r.prevOfOwner;
    r.prevOfOwner = r.nextOfOwner = 0;
    r.owner = {};
    r.condition = nullptr;
    if (++r.generation == 0) r.generation = 1;
    for (auto w : r.waiters) ready_.push_back(w);
    r.waiters.clear();
    r.nextFree = freeHead_;
    freeHead_ = index;
    --live_;
}

void Scheduler::suspendFor(uint32_t index, Wait kind, double seconds, RoutineHandle other,
                           std::function<bool()> condition) {
    Record& r = records_[index];
    r.waitFrame = frame_;
    r.wait = kind;
    switch (kind) {
        case Wait::Time: timed_.push({time_ + seconds, order_++, index, r.generation}); break;
        case Wait::RealTime: realTimed_.push({unscaled_ + seconds, order_++, index, r.generation}); break;
        case Wait::Frame: nextFrame_.push_back({index, r.generation}); break;
        case Wait::Routine: records_[other.index].waiters.push_back({index, r.generation}); break;
        case Wait::Until:
            r.condition = std::move(condition);
            polling_.push_back({index, r.generation});
            break;
        case Wait::None: break;
    }
}

void Scheduler::wake(uint32_t index) {
    if (!records_[index].handle || records_[index].stopRequested) return;
    // Its owner went without ending it: it ends now, unrun.
    if (!ownerOf(records_[index])) {
        finish(index);
        return;
    }
    resume(index);
}

void Scheduler::runRoutines() {
    auto dueFrom = [&](TimedQueue& q, double now, Wait kind) {
        while (!q.empty() && q.top().at <= now + kTimeSlack) {
            Timed t = q.top();
            if (!isLive(t.index, t.generation) || records_[t.index].wait != kind) {
                q.pop();
                continue;
            }
            if (records_[t.index].waitFrame >= frame_) break;  // suspended this frame
            q.pop();
            wake(t.index);
        }
    };
    dueFrom(timed_, time_, Wait::Time);
    dueFrom(realTimed_, unscaled_, Wait::RealTime);

    thisFrame_.swap(nextFrame_);
    nextFrame_.clear();
    for (auto [index, gen] : thisFrame_) {
        if (!isLive(index, gen) || records_[index].wait != Wait::Frame) continue;
        if (records_[index].waitFrame >= frame_) {
            nextFrame_.push_back({index, gen});
            continue;
        }
        wake(index);
    }
    thisFrame_.clear();

    for (size_t i = 0; i < polling_.size();) {
        auto [index, gen] = polling_[i];
        if (!isLive(index, gen) || records_[index].wait != Wait::Until) {
            polling_[i] = polling_.back();
            polling_.pop_back();
            continue;
        }
        if (!ownerOf(records_[index])) {  // never ask a gone owner's condition
            polling_[i] = polling_.back();
            polling_.pop_back();
            finish(index);
            continue;
        }
        bool done = records_[index].waitFrame < frame_ && records_[index].condition();
        if (done) {
            polling_[i] = polling_.back();
            polling_.pop_back();
            records_[index].condition = nullptr;
            wake(index);
        } else {
            ++i;
        }
    }

    // Routines whose awaited routine ended resume in the same pass. The two lists
    // trade places and keep their storage.
    while (!ready_.empty()) {
        readyBatch_.swap(ready_);
        for (size_t i = 0; i < readyBatch_.size(); ++i) {
            auto [index, gen] = readyBatch_[i];
            if (isLive(index, gen) && records_[index].wait == Wait::Routine) wake(index);
        }
        readyBatch_.clear();
    }
}

void Scheduler::stop(RoutineHandle routine) {
    if (isLive(routine.index, routine.generation)) finish(routine.index);
}

void Scheduler::stopAll(Component& owner) {
    uint32_t index = owner.firstRoutine_;
    while (index) {
        uint32_t next = records_[index].nextOfOwner;
        finish(index);
        index = next;
    }
}

bool Scheduler::running(RoutineHandle routine) const {
    return isLive(routine.index, routine.generation) && !records_[routine.index].stopRequested;
}

bool Scheduler::invoke(Component& owner, std::string_view method, float delay, float repeatRate) {
    const MethodInfo* m = owner.type().method(method, 0);
    if (!m) {
        Log::error("Trying to invoke method " + std::string(owner.type().name) + "." + std::string(method) +
                   " which does not exist or takes arguments");
        return false;
    }
    invocations_.push({time_ + std::max(0.0f, delay), order_++, owner.handle(), owner.invokeEpoch_, m, repeatRate});
    return true;
}

bool Scheduler::isInvoking(const Component& owner) const {
    // Rarely asked; a copy of the queue keeps the hot path simple.
    auto copy = invocations_;
    while (!copy.empty()) {
        const Invocation& i = copy.top();
        if (i.owner == owner.handle() && i.epoch == owner.invokeEpoch_) return true;
        copy.pop();
    }
    return false;
}

void Scheduler::runInvocations() {
    while (!invocations_.empty() && invocations_.top().at <= time_ + kTimeSlack) {
        Invocation inv = invocations_.top();
        invocations_.pop();
        auto* owner = static_cast<Component*>(ObjectTable::get(inv.owner));
        if (!owner || owner->isBeingDestroyed() || inv.epoch != owner->invokeEpoch_) continue;
        if (inv.repeat > 0) {
            inv.at += inv.repeat;
            inv.order = order_++;
            invocations_.push(inv);
        }
        try {
            inv.method->call(owner, {});
        } catch (const ContentError&) {
            throw;
        } catch (const std::exception& e) {
            Log::error("Delayed call " + std::string(owner->type().name) + "." + inv.method->name + " failed: " + e.what());
        }
    }
}

// ---------------------------------------------------------------------------
// Routine frames come from a pool of their own, by classes of 64 bytes up to 4 KiB.

namespace {
BlockPool& framePool() {
    // A class starts with room for a squad's routines of one kind; the common sizes are
    // ready before the first. Outlives every routine.
    static BlockPool* made = [] {
        auto* pool = new BlockPool(64, 64, 16);
        pool->prepare(1024);
        return pool;
    }();
    return *made;
}
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) { return framePool().take(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { framePool().give(frame, size); }

}  // namespace engine
