#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace engine {

class Scene;

// A named node of a scene: a transform, components and children.
// Children and components are owned here; scenes own their root objects.
class GameObject final : public Object {
public:
    static constexpr std::string_view kTypeName = "GameObject";
    static void reflect(TypeBuilder<GameObject>& t);

    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) {
        name_ = std::move(name);
        hierarchyChanged();
    }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31; others are refused with a log line

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    size_t childIndex() const;
    // Re-parents; nullptr makes it a root of its scene. World pose kept when asked.
    void setParent(GameObject* parent, bool keepWorldPose = true);
    GameObject* root();

    Scene* scene() const { return scene_; }
    Runtime* runtime() const;

    // Child path below this object, "a/b/c" (no [k]); nullptr when absent.
    GameObject* find(std::string_view path) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The component as a T, or null: what a dynamic_cast says, remembered per class of
    // component (a miss costs a dynamic_cast name compares every time).
    template <class T>
    static T* as(Component* c);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && !c->isBeingDestroyed()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && !c->isBeingDestroyed()) out.push_back(t);
        return out;
    }
    Component* getComponent(const TypeInfo& type) const;
    Component* getComponent(std::string_view typeName) const;

    // Self first, then descendants depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& c : children_)
            if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    // Into a list the caller keeps, so a per-frame or mid-fight search need not allocate.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        collectInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    template <class T>
    T* addComponent();
    Component* addComponent(const TypeInfo& type);

    // Moves on whenever any object gains or loses a child or a component, anywhere, so a
    // walk over a tree can be kept until the trees change.
    static uint64_t structureEpoch() { return structureEpoch_; }
    static void structureChanged() {
        ++structureEpoch_;
        ++hierarchyEpoch_;
    }
    // Moves on whenever what a look-up by name can find changes: an object placed, moved,
    // renamed, switched on or off, or gone (not when only components come and go).
    static uint64_t hierarchyEpoch() { return hierarchyEpoch_; }
    static void hierarchyChanged() { ++hierarchyEpoch_; }

private:
    static void componentsChanged() { ++structureEpoch_; }
    static inline uint64_t structureEpoch_ = 1;
    static inline uint64_t hierarchyEpoch_ = 1;
    friend class Runtime;
    friend class Scene;
    friend class ContentLoader;
    friend class ContentBuilder;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = as<T>(c.get()); t && !c->isBeingDestroyed()) out.push_back(t);
        for (auto& c : children_) c->collectInChildren<T>(out, includeInactive);
    }
    Component* attach(std::unique_ptr<Component> component, const TypeInfo& type);
    void setScene(Scene* scene);
    // Runs enable/disable hooks when it changes; `leaving` is the runtime of the scene it
    // was just taken out of.
    void refreshActive(bool parentActive, Runtime* leaving = nullptr);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool activeInHierarchy_ = false;  // false until placed in a scene
    bool dying_ = false;              // being torn down: takes no new components
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

template <class T>
inline T* Component::getComponent() const {
    return gameObject_->getComponent<T>();
}

}  // namespace engine

#include "platform/engine/Reflection.h"

namespace engine {
template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(attach(std::make_unique<T>(), TypeRegistry::of<T>()));
}

template <class T>
T* GameObject::as(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        const TypeInfo* type = c ? c->typeIfKnown() : nullptr;
        if (!type) return dynamic_cast<T*>(c);
        // Per thread, by the component class's serial: 0 not asked yet, 1 no, 2 yes. A fixed
        // table, so a first question in the middle of a game allocates nothing.
        constexpr size_t kTypes = 1024;
        if (type->serial >= kTypes) return dynamic_cast<T*>(c);
        thread_local std::array<uint8_t, kTypes> known{};
        uint8_t& k = known[type->serial];
        if (k == 0) k = dynamic_cast<T*>(c) ? 2 : 1;
        return k == 2 ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);  // an interface beside Component: the cast finds it
    }
}
}  // namespace engine
