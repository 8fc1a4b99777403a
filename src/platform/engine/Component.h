#pragma once
#include <cstdint>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;
struct TypeInfo;
struct Time;
template <class T>
class TypeBuilder;

// Declares the type name used by content files, the driver and delayed calls.
// Leaves the class in its public section.
#define ENGINE_TYPE(Type) \
public:                   \
    static constexpr std::string_view kTypeName = #Type;

// A behaviour attached to a game object. The hooks are named after the moments
// they run at; the runtime calls them, never game code. Overrides stay public so
// the type table can tell which types need a per-frame step.
class Component : public Object {
public:
    static constexpr std::string_view kTypeName = "Component";
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Runtime& runtime() const;
    const Time& time() const;
    const TypeInfo& type() const { return *type_; }
    const TypeInfo* typeIfKnown() const { return type_; }  // null until attached to an object

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabledActive_; }
    bool isBeingDestroyed() const { return destroying_; }

    template <class T>
    T* getComponent() const;

    // Calls this component's own operation `method` (no arguments) after `delay`
    // seconds of scaled game time; again every `repeatRate` seconds when given.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float repeatRate);
    void cancelInvoke();
    bool isInvoking() const;

    // For managers that live across scene loads: the first one registers itself
    // in `instance` and survives loads; a later copy removes itself (the component
    // only) and gets false.
    template <class T>
    bool keepSingleInstance(Ref<T>& instance) {
        if (instance && instance.get() != this) {
            removeSelf();
            return false;
        }
        instance = static_cast<T*>(this);
        surviveSceneLoads();
        return true;
    }

    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle routine);
    void stopAllRoutines();

    // Lifecycle hooks.
    virtual void onCreated() {}
    virtual void onEnabled() {}
    virtual void onFirstFrame() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onDisabled() {}
    virtual void onDestroyed() {}
    // The game goes to the background or quits: it may end here without another frame, so
    // whatever is decided but waiting on a timer is put in the store now.
    virtual void onLeaving() {}

private:
    void removeSelf();
    void surviveSceneLoads();

    friend class GameObject;
    friend class Runtime;
    friend class Scheduler;
    friend class ContentLoader;
    friend class ContentBuilder;

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint32_t invokeEpoch_ = 0;  // bumped by cancelInvoke to drop pending calls
    uint32_t firstRoutine_ = 0; // head of this component's routine list in the scheduler
    bool enabled_ = true;
    bool created_ = false;
    bool enabledActive_ = false;
    bool started_ = false;
    bool destroying_ = false;
    bool inFrameList_ = false;
    bool inLateList_ = false;
};

}  // namespace engine
