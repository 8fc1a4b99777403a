/*
 * Keeps a scene's owning list of root objects: adopt takes one in, release hands ownership back,
 * and both report the hierarchy change.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace engine {

Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

void Scene::adopt(std::unique_ptr<GameObject> root) {
    root->parent_ = nullptr;
    root->setScene(this);
    roomForRoots();
    roots_.push_back(std::move(root));
    GameObject::hierarchyChanged();
}

void Scene::expectRoots(size_t n) {
    // Counted for good, as the runtime's lists do.
    expectedRoots_ += n;
    roomForRoots();
}

void Scene::roomForRoots() {
    const size_t n = roots_.size() + 1 + expectedRoots_;
    // Doubling spares one-by-one adoption a reallocation each time: 4 roots at capacity 4, none
    // expected, need 5 and reserve 8.
    if (roots_.capacity() < n) roots_.reserve(std::max(n, 2 * roots_.capacity()));
}

std::unique_ptr<GameObject> Scene::release(GameObject& root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&root](auto& p) { return p.get() == &root; });
    // Not a root of this scene: the list stays untouched.
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    GameObject::hierarchyChanged();
    return owned;
}

}  // namespace engine
