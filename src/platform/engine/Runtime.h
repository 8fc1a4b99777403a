#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Time.h"

namespace engine {

class Runtime;

// Engine services that step with the frame (ad networks, physics, audio...).
class RuntimeSystem {
public:
    virtual ~RuntimeSystem() = default;
    virtual void beforeFrame(Runtime&) {}  // time advanced, no hook run yet
    virtual void afterFrame(Runtime&) {}   // every hook of the frame done
    virtual void sceneUnloading(Runtime&, Scene&) {}
    virtual void sceneLoaded(Runtime&, Scene&) {}
    virtual void added(Runtime&) {}  // just brought into being: find the systems it works with
};

struct SceneEntry {
    std::string name;
    std::string file;  // content path
};

struct RuntimeOptions {
    double fixedFrameTime = 0;  // > 0: every frame advances exactly this much
    uint64_t seed = 0x5eed;
};

// The world: scenes, the frame loop, lifecycle dispatch, scheduling and time.
class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // The runtime the game is running in (class-wide managers reach it here).
    static Runtime& current();
    static bool hasCurrent();

    // Scenes by build index; names compare without regard to letter case.
    void setBuildList(std::vector<SceneEntry> scenes);
    void loadBuildList(const std::string& contentPath = "build.json");
    const std::vector<SceneEntry>& buildList() const { return buildList_; }
    int sceneIndex(std::string_view name) const;  // -1 when unknown
    // Requests a load at the end of this frame; false (and a log line) when unknown.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    // Loads at once, outside a frame: the launch scene and tests.
    void loadSceneNow(int buildIndex);
    bool sceneLoadPending() const { return pendingLoad_ >= 0; }

    Scene& activeScene() const { return *active_; }
    Scene& persistentScene() const { return *persistent_; }

    // Objects.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    GameObject& instantiate(const Template& original, GameObject* parent = nullptr);
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    void destroy(GameObject& object);  // at the end of the frame
    void destroy(Component& component);
    void keepAcrossLoads(GameObject& object);
    // Room in the frame's lists for the components of `built` (made ahead and kept switched
    // off) and a place for it among its scene's roots, so that letting it into the level
    // mid-game allocates nothing there.
    void makeRoomFor(const GameObject& built);
    // Components of objects built ahead in this scene that the frame lists keep room for.
    size_t roomKeptAhead() const { return expected_; }
    GameObject* find(std::string_view nameOrPath) const;  // active objects only
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Scene* s : {active_.get(), persistent_.get()})
            for (auto& root : s->roots())
                if (auto* t = root->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // Frames.
    void step(double unscaledDelta);  // one frame
    void stepFrame();                 // one frame of the fixed frame time or the clock
    int stepFrames(int frames);
    int stepSeconds(double seconds);  // until game time has moved on by `seconds`
    // The next clock frame takes no time: the app was in the background.
    void resetClock() { clockStarted_ = false; }
    double fixedFrameTime() const { return options_.fixedFrameTime; }
    void setFixedFrameTime(double seconds) { options_.fixedFrameTime = seconds; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    // Frame time by subsystem (off until switched on: F2, --profile, the driver).
    FrameProfiler& profiler() { return profiler_; }

    void quit() { quitRequested_ = true; }
    // Tells every created component the game is leaving (background or quit); see onLeaving.
    void leaving();
    bool quitRequested() const { return quitRequested_; }

    template <class S>
    S& system() {
        const size_t slot = systemSlot<S>();
        if (slot < systemSlots_.size() && systemSlots_[slot]) return static_cast<S&>(*systemSlots_[slot]);
        auto it = systems_.find(typeid(S));
        if (it != systems_.end()) {
            remember(slot, it->second);
            return static_cast<S&>(*it->second);
        }
        auto owned = std::make_unique<S>();
        S& ref = *owned;
        addSystem(typeid(S), std::move(owned));
        ref.added(*this);
        return ref;
    }
    template <class S>
    S* findSystem() const {
        const size_t slot = systemSlot<S>();
        if (slot < systemSlots_.size() && systemSlots_[slot]) return static_cast<S*>(systemSlots_[slot]);
        auto it = systems_.find(typeid(S));
        if (it == systems_.end()) return nullptr;
        remember(slot, it->second);
        return static_cast<S*>(it->second);
    }
    void addSystem(std::type_index type, std::unique_ptr<RuntimeSystem> system);

    // Lifecycle plumbing for GameObject and Component.
    void objectEntered(GameObject& object);  // attached and maybe active: create/enable
    void componentAdded(Component& component);
    void setComponentEnabled(Component& component, bool enabled);
    void activeChanged(GameObject& object, bool nowActive);

private:
    GameObject* findWalking(std::string_view nameOrPath) const;
    // The last few answers of find(), each good while nothing it could find has changed.
    struct Found {
        std::string name;
        GameObject* object = nullptr;
        uint64_t epoch = 0;
        const Scene* active = nullptr;
        const Scene* persistent = nullptr;
    };
    mutable std::array<Found, 8> found_{};
    mutable size_t nextFound_ = 0;

    struct Entry {
        Component* component;
        Handle handle;
    };
    GameObject& place(std::unique_ptr<GameObject> object, GameObject* parent);
    void create(Component& c);
    void enable(Component& c);
    void disable(Component& c);
    void runFirstFrames();
    void runFrameList(std::vector<Entry>& list, bool& dirty, void (Component::*hook)(), const char* hookName);
    void endOfFrame();
    void processDestroys();
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    void teardown(GameObject& object);  // disable + destroy hooks of the whole subtree
    void endOf(Component& c);  // its routines and invocations stop, its destroy hook runs
    void performLoad(int buildIndex);
    void callHook(Component& c, void (Component::*hook)(), const char* hookName);

    RuntimeOptions options_;
    Time time_;
    Scheduler scheduler_;
    FrameProfiler profiler_;
    std::vector<SceneEntry> buildList_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pendingLoad_ = -1;
    bool quitRequested_ = false;
    bool firstFrameDone_ = false;
    double timeCarry_ = 0, unscaledCarry_ = 0;

    std::vector<Entry> pendingStart_, startBatch_;  // the two trade storage each frame
    std::vector<Entry> sortScratch_;                // what sorting the lists merges through
    std::vector<Entry> frameList_, lateList_;
    bool frameDirty_ = false, lateDirty_ = false;
    std::vector<Handle> destroyQueue_, destroyBatch_;  // trade storage as destroys run
    bool sweeping_ = false;
    // Components made and not yet destroyed, and those of them with frame hooks: the lists
    // are grown when components are made, never when one is switched on mid-game.
    size_t madeCount_ = 0, madeFrame_ = 0, madeLate_ = 0;
    size_t expected_ = 0;  // components of objects built ahead, not switched on yet
    void made(Component& c, bool born);

    std::chrono::steady_clock::time_point lastClock_{};
    bool clockStarted_ = false;

    std::vector<std::unique_ptr<RuntimeSystem>> systemList_;
    std::unordered_map<std::type_index, RuntimeSystem*> systems_;
    // Systems by a number per class, so the many look-ups of a frame skip hashing a type
    // name: filled from systems_ on first use, emptied whenever systems_ changes.
    static size_t nextSystemSlot();
    template <class S>
    static size_t systemSlot() {
        static const size_t slot = nextSystemSlot();
        return slot;
    }
    void remember(size_t slot, RuntimeSystem* system) const {
        if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
        systemSlots_[slot] = system;
    }
    mutable std::vector<RuntimeSystem*> systemSlots_;
};

}  // namespace engine
