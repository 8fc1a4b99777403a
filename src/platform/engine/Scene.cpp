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
    roots_.push_back(std::move(root));
}

std::unique_ptr<GameObject> Scene::release(GameObject& root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&root](auto& p) { return p.get() == &root; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

}  // namespace engine
