/*
 * Implements the object tree: ownership, activation, re-parenting and look-ups. A parent holds its
 * children by unique_ptr and a scene holds its roots, so a move hands that pointer from one owner
 * to the next. The scene pointer and the cached active state are pushed down the tree, first
 * setScene, then refreshActive, which tells the runtime of each change. Edits also advance the
 * shared epochs that kept searches are checked against.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

namespace engine {

void GameObject::reflect(TypeBuilder<GameObject>& t) {
    t.property("name", &GameObject::name, &GameObject::setName)
        .property("tag", &GameObject::tag, &GameObject::setTag)
        .property("layer", &GameObject::layer, &GameObject::setLayer)
        .property("activeSelf", &GameObject::activeSelf, &GameObject::setActive)
        .property("activeInHierarchy", &GameObject::activeInHierarchy)
        .method("SetActive", &GameObject::setActive);
}

// The transform goes through attach like other components, so it is always components_[0];
// transform_ is only a borrowed pointer to it. No hook runs here because scene_ is still null.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    attach(std::move(t), TypeRegistry::of<Transform>());
}

GameObject::~GameObject() {
    structureChanged();
    // Children first, then components in reverse order of addition.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::error("Layer " + std::to_string(layer) + " for '" + name_ + "' is outside 0..31");
        return;
    }
    layer_ = layer;
}

Runtime* GameObject::runtime() const { return scene_ ? &scene_->runtime() : nullptr; }

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// An object with neither parent nor scene gets 0, the same answer as a first child.
size_t GameObject::childIndex() const {
    if (parent_) {
        auto& s = parent_->children_;
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i].get() == this) return i;
    } else if (scene_) {
        auto& s = scene_->roots();
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i].get() == this) return i;
    }
    return 0;
}

// On an object outside a scene this only records the wish: activeInHierarchy_ stays false until it
// is placed.
void GameObject::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Recomputes the cached state from the top down. With the parent off, a child whose own active_ is
// true still becomes inactive, and it comes back by itself when the parent does.
void GameObject::refreshActive(bool parentActive, Runtime* leaving) {
    bool now = scene_ != nullptr && parentActive && active_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        hierarchyChanged();
        // Moved out of its scene: the runtime it leaves still ends its hooks and routines.
        if (Runtime* r = scene_ ? &scene_->runtime() : leaving) r->activeChanged(*this, now);
    }
    // Walks by index, since a hook run above may append to children_ and invalidate iterators.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_, leaving);
}

void GameObject::setScene(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->setScene(scene);
}

void GameObject::setParent(GameObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so parenting an object to itself is refused too.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) {
            Log::error("Cannot parent '" + name_ + "' under its own descendant");
            return;
        }
    if (!parent_ && !scene_) return;  // a detached root is owned by whoever built it
    if (!parent && !scene_) {
        // Out of a tree that is in no scene, nothing would own it.
        Log::error("Cannot make '" + name_ + "' a root: its tree is in no scene");
        return;
    }
    // World pose and runtime are read before the move, because both depend on the parent or scene
    // about to be replaced.
    Vec3 worldPos = transform_->position();
    Quat worldRot = transform_->rotation();
    Vec3 worldScale = transform_->lossyScale();
    Runtime* leaving = runtime();

    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto& s = parent_->children_;
        auto it = std::find_if(s.begin(), s.end(), [this](auto& p) { return p.get() == this; });
        if (it != s.end()) {
            // Ownership is taken out before the erase; erasing a slot that still held the pointer
            // would delete this object.
            self = std::move(*it);
            s.erase(it);
        }
    } else {
        self = scene_->release(*this);
    }
    if (!self) {
        Log::error("Cannot move '" + name_ + "': its owner does not hold it");
        return;
    }
    parent_ = parent;
    structureChanged();
    if (parent) {
        parent->children_.push_back(std::move(self));
        setScene(parent->scene_);
    } else {
        scene_->adopt(std::move(self));
    }
    if (keepWorldPose) {
        transform_->setPosition(worldPos);
        transform_->setRotation(worldRot);
        Vec3 ps = parent ? parent->transform_->lossyScale() : Vec3(1);
        transform_->setLocalScale(worldScale / glm::max(ps, Vec3(1e-6f)));
    }
    transform_->markDirty();
    // Comes last, so hooks see the new parent, scene and pose.
    refreshActive(parent ? parent->activeInHierarchy_ : true, leaving);
}

// Takes one name per step: "a/b" finds child "a", then "b" below it. The first child with a
// matching name wins, with no return to a later namesake if the rest of the path fails. An empty
// path gives this object itself.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* o = this;
    while (!path.empty() && o) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : o->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        o = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(o);
}

// Returns the first match in order of addition, either the exact type or one that isInstance
// accepts.
Component* GameObject::getComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->isBeingDestroyed() && (c->type_ == &type || (type.isInstance && type.isInstance(c.get()))))
            return c.get();
    return nullptr;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    const TypeInfo* t = TypeRegistry::instance().find(typeName);
    return t ? getComponent(*t) : nullptr;
}

Component* GameObject::addComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    return attach(type.create(), type);
}

// The component is stored and linked to its object before the runtime hears of it, so it can
// already be found from there. The address of type is kept, so it must outlive the component.
Component* GameObject::attach(std::unique_ptr<Component> component, const TypeInfo& type) {
    Component* c = component.get();
    c->gameObject_ = this;
    c->type_ = &type;
    components_.push_back(std::move(component));
    componentsChanged();
    // A dying object takes a new component down with it: no hook runs on it.
    if (dying_) c->destroying_ = true;
    else if (scene_) scene_->runtime().componentAdded(*c);
    return c;
}

}  // namespace engine
