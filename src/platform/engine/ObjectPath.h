#pragma once
// Object paths: names from a scene root down joined by "/", "name[k]" for the
// k-th of same-named siblings, "//name" for the first object of that name
// anywhere, "//@Type" for the first object carrying a component of that type.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Runtime;
class Scene;

class ObjectPath {
public:
    struct Root {
        std::string_view name;  // the name paths use for it
        GameObject* object;
    };

    // Resolves against the loaded scenes (active first for plain paths, the
    // persistent set first for "//" lookups). Inactive objects count.
    static GameObject* find(const Runtime& runtime, std::string_view path, std::string* error = nullptr);
    // Resolves a plain path against the given roots.
    static GameObject* findIn(const std::vector<Root>& roots, std::string_view path, std::string* error = nullptr);
    static GameObject* findByName(const Scene& scene, std::string_view name, bool includeInactive);

    // Full path from the scene root, with [k] where a name alone is ambiguous.
    static std::string of(const GameObject& object);
    // Path of `object` below `root`, starting with root's own name; empty when outside.
    static std::string relative(const GameObject& root, const GameObject& object, std::string_view rootName);
};

}  // namespace engine
