#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Runtime;

// A loaded scene: owns its root objects. The persistent scene holds the
// objects that survive scene loads.
class Scene {
public:
    Scene(Runtime& runtime, std::string name, int buildIndex, bool persistent = false)
        : runtime_(runtime), name_(std::move(name)), buildIndex_(buildIndex), persistent_(persistent) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool persistent() const { return persistent_; }
    Runtime& runtime() const { return runtime_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

private:
    friend class Runtime;
    friend class GameObject;
    void adopt(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> release(GameObject& root);
    // Objects built ahead that will stand among the roots: the list keeps room for them.
    void expectRoots(size_t n);

    Runtime& runtime_;
    std::string name_;
    int buildIndex_;
    bool persistent_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    size_t expectedRoots_ = 0;
    void roomForRoots();
};

}  // namespace engine
