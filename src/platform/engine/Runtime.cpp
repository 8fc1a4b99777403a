#include "platform/engine/Runtime.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <stdexcept>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectPath.h"
#include "platform/engine/Random.h"

namespace engine {

namespace {
// Set by the constructor and cleared by the destructor if it still points at that runtime, so
// destroying an older runtime leaves a newer one current.
Runtime* g_current = nullptr;

// The size check comes first because std::equal reads as many characters from b as a has. The
// casts matter too: std::tolower is undefined for a negative char.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

namespace {
// By execution order, keeping the order among equals, without the heap (this runs mid-game
// whenever a component joins a list; std::stable_sort takes a buffer from it). A list
// sorted but for a few appended since the last pass takes them in by insertion; anything
// else (a level's thousands of first frames, in the order they were enabled) is merged
// bottom-up through `scratch`, which is kept as large as the lists.
template <class Entry>
void sortByOrder(std::vector<Entry>& list, std::vector<Entry>& scratch) {
    const auto before = [](const Entry& a, const Entry& b) {
        return a.component->type().executionOrder < b.component->type().executionOrder;
    };
    const size_t n = list.size();
    size_t sorted = 1;
    while (sorted < n && !before(list[sorted], list[sorted - 1])) ++sorted;
    if (sorted >= n) return;
    // Entries [first, end) taken into the sorted run that starts at `floor`.
    auto insert = [&](size_t floor, size_t first, size_t end) {
        for (size_t i = first; i < end; ++i) {
            Entry e = list[i];
            size_t j = i;
            for (; j > floor && before(e, list[j - 1]); --j) list[j] = list[j - 1];
            list[j] = e;
        }
    };
    if (n - sorted <= 32) {
        insert(0, sorted, n);
        return;
    }
    constexpr size_t kRun = 16;
    for (size_t i = 0; i < n; i += kRun) insert(i, i + 1, std::min(i + kRun, n));
    scratch.resize(n);
    Entry* from = list.data();
    Entry* to = scratch.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t i = 0; i < n; i += 2 * width) {
            const size_t mid = std::min(i + width, n), end = std::min(i + 2 * width, n);
            std::merge(from + i, from + mid, from + mid, from + end, to + i, before);  // equals: left first
        }
        std::swap(from, to);
    }
    if (from != list.data()) std::copy(from, from + n, list.data());
}

// Walks a subtree without a list of its own (hierarchies are shallow).
template <class Fn>
void forSubtree(GameObject& o, const Fn& fn) {
    // Parent before children. The loop holds iterators into the child list, so fn must not add or
    // remove children.
    fn(o);
    for (auto& ch : o.children()) forSubtree(*ch, fn);
}
}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(options) {
    destroyQueue_.reserve(256);
    destroyBatch_.reserve(256);
    // An unnamed scene with index -1 stands in until the first load, which gives performLoad
    // something to unload and place somewhere to put objects.
    active_ = std::make_unique<Scene>(*this, "", -1);
    persistent_ = std::make_unique<Scene>(*this, "Persistent", -1, true);
    Random::seed(options.seed);
    g_current = this;
}

Runtime::~Runtime() {
    // Shut down with the hooks a scene unload runs, so components can release what they hold.
    try {
        // destroyNow takes the root out of its scene, which is what ends the inner loop. A
        // ContentError from a hook passes through callHook and stops the sweep for both scenes;
        // the resets below then drop what is left.
        for (Scene* s : {active_.get(), persistent_.get()}) {
            while (!s->roots_.empty()) destroyNow(*s->roots_.back());
        }
    } catch (const std::exception& e) {
        Log::error(std::string("Shutdown: ") + e.what());
    }
    active_.reset();
    persistent_.reset();
    // systems_ holds bare pointers to what systemList_ owns, so it is emptied before the owner.
    // The scenes have gone by now, so hooks run above still had their systems.
    systems_.clear();
    systemSlots_.clear();
    systemList_.clear();
    if (g_current == this) g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no runtime is running");
    return *g_current;
}
bool Runtime::hasCurrent() { return g_current != nullptr; }

// One counter serves the whole process, not one runtime; being atomic, it gives concurrent callers
// different numbers.
size_t Runtime::nextSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

// A second system of the same type replaces the first in systems_, but the first stays in
// systemList_ and still gets the per-frame and scene calls.
void Runtime::addSystem(std::type_index type, std::unique_ptr<RuntimeSystem> system) {
    systems_[type] = system.get();
    systemSlots_.clear();  // a class may have been given another system
    systemList_.push_back(std::move(system));
}

// ---------------------------------------------------------------------------
// Scenes

void Runtime::setBuildList(std::vector<SceneEntry> scenes) { buildList_ = std::move(scenes); }

void Runtime::loadBuildList(const std::string& contentPath) {
    Value list = ContentLoader::readJson(contentPath);
    const Value* scenes = list.find("scenes");
    if (!scenes || !scenes->isList()) throw ContentError(contentPath + ": expected a \"scenes\" list");
    // Collected aside so that a bad entry throws with the old build list untouched. The size also
    // serves as the zero-based number of the entry at fault: after two good ones the message says
    // scene 2.
    std::vector<SceneEntry> entries;
    for (auto& s : scenes->asList()) {
        const Value* name = s.find("name");
        const Value* file = s.find("file");
        if (!name || !name->isString() || !file || !file->isString())
            throw ContentError(contentPath + ": scene " + std::to_string(entries.size()) +
                               ": needs a \"name\" and a \"file\" string");
        entries.push_back({name->asString(), file->asString()});
    }
    setBuildList(std::move(entries));
}

// The first match wins when two names differ just by case; -1 means not found.
int Runtime::sceneIndex(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (sameNameIgnoringCase(buildList_[i].name, name)) return static_cast<int>(i);
    return -1;
}

bool Runtime::loadScene(std::string_view name) {
    int index = sceneIndex(name);
    if (index < 0) {
        Log::error("Scene '" + std::string(name) + "' is not in the build list");
        return false;
    }
    // Just a request: endOfFrame performs it. A later valid call in the same frame replaces it,
    // while a failed one leaves it standing.
    pendingLoad_ = index;
    return true;
}

bool Runtime::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::error("Scene build index " + std::to_string(buildIndex) + " is out of range");
        return false;
    }
    pendingLoad_ = buildIndex;
    return true;
}

// Loads at once and throws on a bad index where loadScene logs and returns false. No endOfFrame
// need follow, so destroys queued by the load's hooks are processed here. Old objects are gone on
// return, so callers must not keep references to them.
void Runtime::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size()))
        throw ContentError("scene build index " + std::to_string(buildIndex) + " is out of range");
    performLoad(buildIndex);
    processDestroys();
}

void Runtime::performLoad(int buildIndex) {
    const SceneEntry& entry = buildList_[buildIndex];
    // Build and check everything before the old scene goes, so a broken file
    // never leaves a half-loaded world.
    auto roots = ContentLoader::buildScene(entry.file);

    // Systems hear of the unload while the old objects still exist. The index loop allows for a
    // system being added during a call.
    for (size_t i = 0; i < systemList_.size(); ++i) systemList_[i]->sceneUnloading(*this, *active_);
    while (!active_->roots_.empty()) destroyNow(*active_->roots_.back());
    expected_ = 0;  // whatever was built ahead went with the scene
    active_ = std::make_unique<Scene>(*this, entry.name, buildIndex);
    time_.sceneLoadTime = time_.time;

    // Two passes: the roots are all attached to the scene before the first one is entered, so the
    // earliest onCreated already runs in a complete scene.
    std::vector<GameObject*> added;
    for (auto& r : roots) {
        added.push_back(r.get());
        active_->adopt(std::move(r));
    }
    for (GameObject* r : added)
        if (r->scene_ == active_.get()) objectEntered(*r);
    // By now the active new components have had onCreated and onEnabled, but onFirstFrame waits
    // for the next runFirstFrames.
    for (size_t i = 0; i < systemList_.size(); ++i) systemList_[i]->sceneLoaded(*this, *active_);
    Log::info("Loaded scene " + entry.name);
}

// ---------------------------------------------------------------------------
// Objects

GameObject& Runtime::place(std::unique_ptr<GameObject> owned, GameObject* parent) {
    // The reference is taken before ownership moves to the scene. Parenting comes before
    // objectEntered so that the hooks see the final parent. If the object ends up active,
    // onCreated and onEnabled have run when this returns.
    GameObject& object = *owned;
    active_->adopt(std::move(owned));
    if (parent) object.setParent(parent, false);
    objectEntered(object);
    return object;
}

GameObject& Runtime::createObject(std::string name, GameObject* parent) {
    return place(std::make_unique<GameObject>(std::move(name)), parent);
}

GameObject& Runtime::instantiate(const Template& original, GameObject* parent) {
    return place(ContentLoader::build(original), parent);
}

GameObject& Runtime::instantiate(const GameObject& original, GameObject* parent) {
    return place(ContentLoader::clone(original), parent);
}

// Marking the components stops their frame hooks at once, while onDisabled and onDestroyed wait
// for processDestroys. Calling this twice queues the handle twice, which is harmless: the second
// lookup finds nothing.
void Runtime::destroy(GameObject& object) {
    if (object.scene_ == nullptr) return;
    forSubtree(object, [](GameObject& o) {
        for (auto& c : o.components_) c->destroying_ = true;
    });
    destroyQueue_.push_back(object.handle());
}

void Runtime::destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::error("A Transform cannot be removed from its object ('" + component.gameObject().name() + "')");
        return;
    }
    // Also covers a component whose whole object is already queued, since destroying the object
    // sets the same flag.
    if (component.destroying_) return;
    component.destroying_ = true;
    destroyQueue_.push_back(component.handle());
}

// Works on the root, so passing a child moves its whole hierarchy. Does nothing for objects
// outside a scene or already persistent.
void Runtime::keepAcrossLoads(GameObject& object) {
    GameObject* root = object.root();
    Scene* from = root->scene_;
    if (!from || from == persistent_.get()) return;
    if (auto owned = from->release(*root)) persistent_->adopt(std::move(owned));
}

GameObject* Runtime::find(std::string_view nameOrPath) const {
    // Many ask for the same few names in one frame (every soldier of a level its registry,
    // in its first frame): an answer stands until what a look-up can find changes.
    const uint64_t epoch = GameObject::hierarchyEpoch();
    for (const Found& f : found_)
        if (f.epoch == epoch && f.active == active_.get() && f.persistent == persistent_.get() && f.name == nameOrPath)
            return f.object;
    GameObject* o = findWalking(nameOrPath);
    Found& slot = found_[nextFound_++ % found_.size()];
    slot.name.assign(nameOrPath);
    slot.object = o;
    slot.epoch = epoch;
    slot.active = active_.get();
    slot.persistent = persistent_.get();
    return o;
}

GameObject* Runtime::findWalking(std::string_view nameOrPath) const {
    for (Scene* s : {active_.get(), persistent_.get()}) {
        if (nameOrPath.find('/') != std::string_view::npos) {
            for (auto& r : s->roots()) {
                auto slash = nameOrPath.find('/');
                if (r->activeInHierarchy() && r->name() == nameOrPath.substr(0, slash))
                    if (GameObject* o = r->find(nameOrPath.substr(slash + 1)); o && o->activeInHierarchy()) return o;
            }
            continue;
        }
        if (GameObject* o = ObjectPath::findByName(*s, nameOrPath, false)) return o;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Lifecycle

void Runtime::callHook(Component& c, void (Component::*hook)(), const char* hookName) {
    // An ordinary exception costs one hook call and a log line, and the frame goes on.
    // ContentError is itself a std::exception, so its handler must stay first or content errors
    // would be logged and swallowed.
    try {
        (c.*hook)();
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string(c.type().name) + "." + hookName + " on '" + c.gameObject().name() + "' failed: " + e.what());
    }
}

void Runtime::leaving() {
    std::vector<Handle> objects;
    std::function<void(GameObject&)> gather = [&](GameObject& o) {
        objects.push_back(o.handle());
        for (auto& child : o.children()) gather(*child);
    };
    for (Scene* s : {active_.get(), persistent_.get()})
        if (s)
            for (auto& root : s->roots()) gather(*root);
    // By handle: a hook may take objects away.
    for (Handle h : objects) {
        auto* o = static_cast<GameObject*>(ObjectTable::get(h));
        if (!o) continue;
        for (size_t i = 0; i < o->components().size(); ++i) {
            Component& c = *o->components()[i];
            if (c.created_ && !c.destroying_) callHook(c, &Component::onLeaving, "onLeaving");
        }
    }
}

void Runtime::objectEntered(GameObject& object) {
    // Placed objects start inactive in the hierarchy, so becoming active here
    // creates and enables their components, children included.
    object.refreshActive(object.parent_ ? object.parent_->activeInHierarchy_ : true);
}

// On an inactive or unplaced object nothing happens yet; activeChanged creates the component once
// the object becomes active. The state is read again after create because onCreated may disable or
// destroy the component, or toggle the object so that it is already enabled.
void Runtime::componentAdded(Component& c) {
    GameObject& o = c.gameObject();
    if (!o.scene_ || !o.activeInHierarchy_) return;
    create(c);
    if (c.enabled_ && !c.destroying_ && o.activeInHierarchy_ && !c.enabledActive_) enable(c);
}

void Runtime::create(Component& c) {
    // Set before the hook, so that reactivating the object from inside onCreated does not create
    // the component a second time.
    c.created_ = true;
    made(c, true);
    callHook(c, &Component::onCreated, "onCreated");
}

namespace {
// Room for every made component at once, and for the entries of destroyed ones that
// stay until the next pass.
template <class List>
void room(List& list, size_t n) {
    // Growth at least doubles, to keep reallocations rare. With capacity 100 and n 50, the 114
    // needed does not fit, so 200 is reserved.
    n += 64;
    if (list.capacity() < n) list.reserve(std::max(n, 2 * list.capacity()));
}
size_t componentsIn(const GameObject& o) {
    size_t n = o.components().size();
    for (auto& ch : o.children()) n += componentsIn(*ch);
    return n;
}
}  // namespace

void Runtime::made(Component& c, bool born) {
    const int step = born ? 1 : -1;
    madeCount_ += step;
    if (c.type().hasFrame) madeFrame_ += step;
    if (c.type().hasLateFrame) madeLate_ += step;
    if (!born) return;
    room(pendingStart_, madeCount_ + expected_);
    room(startBatch_, madeCount_ + expected_);
    room(sortScratch_, madeCount_ + expected_);
    if (c.type().hasFrame) room(frameList_, madeFrame_ + expected_);
    if (c.type().hasLateFrame) room(lateList_, madeLate_ + expected_);
}

void Runtime::makeRoomFor(const GameObject& built) {
    // Counted for good: a little room to spare beats working out which have come in.
    expected_ += componentsIn(built);
    if (Scene* s = built.scene()) s->expectRoots(1);
    room(pendingStart_, madeCount_ + expected_);
    room(startBatch_, madeCount_ + expected_);
    room(sortScratch_, madeCount_ + expected_);
    room(frameList_, madeFrame_ + expected_);
    room(lateList_, madeLate_ + expected_);
}

void Runtime::enable(Component& c) {
    // Set before the hook so that switching the component off inside onEnabled goes through
    // disable, after which the check below keeps it out of the lists.
    c.enabledActive_ = true;
    callHook(c, &Component::onEnabled, "onEnabled");
    if (!c.enabledActive_) return;  // disabled itself
    // Disabling and enabling again before the first frame can queue a second entry; runFirstFrames
    // skips it through started_. The frame lists use the inFrameList_ and inLateList_ flags
    // instead, as a duplicate there would call the hook twice a frame.
    if (!c.started_) pendingStart_.push_back({&c, c.handle()});
    if (c.type().hasFrame && !c.inFrameList_) {
        c.inFrameList_ = true;
        frameList_.push_back({&c, c.handle()});
        frameDirty_ = true;
    }
    if (c.type().hasLateFrame && !c.inLateList_) {
        c.inLateList_ = true;
        lateList_.push_back({&c, c.handle()});
        lateDirty_ = true;
    }
}

// The list entries stay behind; runFrameList drops them on its next pass. Clearing the flag first
// keeps a nested switch-off inside onDisabled from calling the hook again.
void Runtime::disable(Component& c) {
    c.enabledActive_ = false;
    callHook(c, &Component::onDisabled, "onDisabled");
}

void Runtime::setComponentEnabled(Component& c, bool enabled) {
    // enabled_ is the setting, enabledActive_ whether it is in effect. The setting is stored even
    // on an inactive object, and activeChanged applies it later.
    c.enabled_ = enabled;
    GameObject& o = c.gameObject();
    if (!o.scene_ || !o.activeInHierarchy_ || !c.created_ || c.destroying_) return;
    if (enabled && !c.enabledActive_) enable(c);
    else if (!enabled && c.enabledActive_) disable(c);
}

void Runtime::activeChanged(GameObject& o, bool nowActive) {
    if (!o.scene_ && nowActive) return;
    // Walked by index because hooks may add components. activeInHierarchy_ is tested again before
    // enabling, since an onCreated in this loop may have switched the object off.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroying_) continue;
        if (nowActive) {
            if (!c.created_) create(c);
            if (c.enabled_ && !c.enabledActive_ && o.activeInHierarchy_) enable(c);
        } else {
            if (c.enabledActive_) disable(c);
            // A deactivated object's routines end, as they would on a phone's engine.
            scheduler_.stopAll(c);
        }
    }
}

// ---------------------------------------------------------------------------
// Frames

void Runtime::stepFrame() {
    if (options_.fixedFrameTime > 0) {
        step(options_.fixedFrameTime);
        return;
    }
    auto now = std::chrono::steady_clock::now();
    // The first call has no earlier reading to subtract, so it passes zero.
    double dt = clockStarted_ ? std::chrono::duration<double>(now - lastClock_).count() : 0.0;
    lastClock_ = now;
    clockStarted_ = true;
    step(dt);
}

int Runtime::stepFrames(int frames) {
    int n = 0;
    for (; n < frames && !quitRequested_; ++n) stepFrame();
    return n;
}

// Counts scaled game time: at timeScale 0.5 it takes twice the frames. On a fresh runtime, 1
// second at 1/60 s and timeScale 1 returns 61, one zero-length frame plus 60. The 1e-9 margin
// prevents an extra frame when rounding leaves the sum a hair under the target.
int Runtime::stepSeconds(double seconds) {
    double frameTime = options_.fixedFrameTime > 0 ? options_.fixedFrameTime : 1.0 / 60.0;
    int n = 0;
    // The very first frame is the game's time zero: it takes no time of its own.
    if (!firstFrameDone_) {
        step(frameTime);
        ++n;
    }
    double target = time_.time + seconds;
    while (time_.time + 1e-9 < target && !quitRequested_) {
        if (time_.timeScale <= 0) break;  // paused game time never reaches the target
        step(frameTime);
        ++n;
    }
    return n;
}

void Runtime::step(double unscaledDelta) {
    profiler_.beginFrame();
    if (!firstFrameDone_) {
        unscaledDelta = 0;  // time starts at the first frame
        firstFrameDone_ = true;
    }
    // After a long stall the game moves on by maximumDeltaTime at most, unscaled time included. A
    // negative delta becomes zero.
    unscaledDelta = std::clamp(unscaledDelta, 0.0, double(time_.maximumDeltaTime));
    time_.frameCount++;
    time_.unscaledDeltaTime = float(unscaledDelta);
    // Compensated sums: an hour of 1/60 s frames still reads as whole seconds.
    auto accumulate = [](double& sum, double& carry, double add) {
        // carry keeps the low bits that adding to a large sum rounds off, and the next call takes
        // them back in. Algebraically it is zero, so the order of operations must stay, as must
        // strict floating-point rules in the build.
        double y = add - carry;
        double t = sum + y;
        carry = (t - sum) - y;
        sum = t;
    };
    accumulate(time_.unscaledTime, unscaledCarry_, unscaledDelta);
    time_.deltaTime = float(unscaledDelta * time_.timeScale);
    accumulate(time_.time, timeCarry_, unscaledDelta * time_.timeScale);
    // Moves a fifth of the way to the new delta: from 0.016 with a delta of 0.036 it becomes
    // 0.020. Frames one and two copy the delta, so the zero-length first frame does not drag the
    // average down.
    time_.smoothDeltaTime = time_.frameCount <= 2 ? time_.deltaTime
                                                  : time_.smoothDeltaTime + (time_.deltaTime - time_.smoothDeltaTime) * 0.2f;
    scheduler_.setClock(time_.time, time_.unscaledTime, time_.frameCount);

    // By index: a system may bring another into being while it runs.
    for (size_t i = 0; i < systemList_.size(); ++i) systemList_[i]->beforeFrame(*this);
    // Must precede onFrame, because runFrameList passes over components not yet started. A
    // component enabled during onFrame therefore waits until the next frame for both hooks.
    runFirstFrames();
    runFrameList(frameList_, frameDirty_, &Component::onFrame, "onFrame");
    scheduler_.runInvocations();
    scheduler_.runRoutines();
    runFrameList(lateList_, lateDirty_, &Component::onLateFrame, "onLateFrame");
    for (size_t i = 0; i < systemList_.size(); ++i) systemList_[i]->afterFrame(*this);
    endOfFrame();
    profiler_.endFrame();
}

void Runtime::runFirstFrames() {
    // Objects made during a first-frame hook get theirs in the same frame.
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        // The two lists trade storage: a hook may queue more while this batch runs.
        std::vector<Entry>& batch = startBatch_;
        batch.clear();
        batch.swap(pendingStart_);
        std::erase_if(batch, [](const Entry& e) { return !ObjectTable::get(e.handle); });
        sortByOrder(batch, sortScratch_);
        for (size_t i = 0; i < batch.size(); ++i) {
            Entry e = batch[i];
            if (!ObjectTable::get(e.handle)) continue;
            Component& c = *e.component;
            if (c.started_ || !c.enabledActive_ || c.destroying_) continue;
            c.started_ = true;
            callHook(c, &Component::onFirstFrame, "onFirstFrame");
        }
    }
}

void Runtime::runFrameList(std::vector<Entry>& list, bool& dirty, void (Component::*hook)(), const char* hookName) {
    bool late = &list == &lateList_;
    if (dirty) {
        // Drop the dead first so the sort only looks at live components.
        std::erase_if(list, [](const Entry& e) { return !ObjectTable::get(e.handle); });
        sortByOrder(list, sortScratch_);
        dirty = false;
    }
    bool holes = false;
    for (size_t i = 0; i < list.size(); ++i) {
        Entry e = list[i];
        if (!e.component || !ObjectTable::get(e.handle)) {
            list[i].component = nullptr;
            holes = true;
            continue;
        }
        Component& c = *e.component;
        if (!c.enabledActive_) {
            (late ? c.inLateList_ : c.inFrameList_) = false;
            list[i].component = nullptr;
            holes = true;
            continue;
        }
        if (!c.started_ || c.destroying_) continue;
        callHook(c, hook, hookName);
    }
    if (holes) std::erase_if(list, [](const Entry& e) { return e.component == nullptr; });
}

void Runtime::endOfFrame() {
    processDestroys();
    if (pendingLoad_ >= 0) {
        int index = pendingLoad_;
        // Cleared before loading, so a loadScene call from a hook of the new scene survives as a
        // request for the next frame, and a load that throws is not repeated.
        pendingLoad_ = -1;
        performLoad(index);
        processDestroys();
    }
}

void Runtime::processDestroys() {
    // The queue and the batch trade storage; a load from inside a hook runs this again
    // with a list of its own.
    std::vector<Handle> own;
    std::vector<Handle>& batch = sweeping_ ? own : destroyBatch_;
    const bool outer = !sweeping_;
    sweeping_ = true;
    try {
        // Destruction hooks may queue more, so this runs until the queue is empty. Handles are
        // looked up one at a time: if a parent and its child are both queued, the parent takes the
        // child along and the child's handle then resolves to null.
        while (!destroyQueue_.empty()) {
            batch.clear();
            batch.swap(destroyQueue_);
            for (size_t i = 0; i < batch.size(); ++i) {
                Object* o = ObjectTable::get(batch[i]);
                if (!o) continue;
                if (auto* go = dynamic_cast<GameObject*>(o)) destroyNow(*go);
                else if (auto* c = dynamic_cast<Component*>(o)) destroyNow(*c);
            }
        }
    } catch (...) {
        if (outer) sweeping_ = false;
        throw;
    }
    batch.clear();
    if (outer) sweeping_ = false;
}

void Runtime::teardown(GameObject& object) {
    // Out of the hierarchy before any hook runs: what a hook adds to a dying object is never
    // created or enabled, and goes with it. Hooks may grow the lists: walk by index.
    object.dying_ = true;
    object.activeInHierarchy_ = false;
    GameObject::hierarchyChanged();
    auto& comps = object.components_;
    for (size_t i = 0; i < comps.size(); ++i) comps[i]->destroying_ = true;
    for (size_t i = 0; i < object.children_.size(); ++i) teardown(*object.children_[i]);
    for (size_t i = 0; i < comps.size(); ++i)
        if (comps[i]->enabledActive_) disable(*comps[i]);
    for (size_t i = 0; i < comps.size(); ++i) endOf(*comps[i]);
}

void Runtime::endOf(Component& c) {
    scheduler_.stopAll(c);
    ++c.invokeEpoch_;
    if (c.created_) {
        c.created_ = false;
        made(c, false);
        callHook(c, &Component::onDestroyed, "onDestroyed");
    }
}

void Runtime::destroyNow(GameObject& object) {
    // Taken first because the hooks in teardown may free the object, after which the reference
    // must not be touched.
    Handle h = object.handle();
    teardown(object);
    GameObject* o = static_cast<GameObject*>(ObjectTable::get(h));
    if (!o) return;  // a hook took it away already
    // Hooks may have started routines on the dying; end them again.
    forSubtree(*o, [&](GameObject& x) {
        for (auto& c : x.components_) scheduler_.stopAll(*c);
    });
    // Holds the object until the function returns, so it is freed after the sibling list has been
    // repaired and the structure change announced.
    std::unique_ptr<GameObject> owned;
    if (o->parent_) {
        auto& siblings = o->parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [o](auto& p) { return p.get() == o; });
        if (it != siblings.end()) {
            owned = std::move(*it);
            siblings.erase(it);
            GameObject::structureChanged();
        }
    } else if (o->scene_) {
        owned = o->scene_->release(*o);
    }
}

void Runtime::destroyNow(Component& c) {
    Handle h = c.handle();
    if (c.enabledActive_) disable(c);
    if (!ObjectTable::get(h)) return;
    endOf(c);
    if (!ObjectTable::get(h)) return;
    scheduler_.stopAll(c);
    auto& list = c.gameObject().components_;
    auto it = std::find_if(list.begin(), list.end(), [&c](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        list.erase(it);
        GameObject::componentsChanged();
    }
}

}  // namespace engine
