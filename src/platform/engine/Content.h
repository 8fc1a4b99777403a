#pragma once
// Scenes and object templates authored as JSON.
//
// An object entry: {"name", "tag", "layer", "active", "position", "rotation",
// "scale", "components": [{"type", "enabled", "fields": {...}}], "children": [...]}
// or {"template": "templates/x.json", ...overrides}. References to objects are
// paths within the same file (a template's paths start at its root's name).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/engine/Value.h"

namespace engine {

class GameObject;

struct Template {
    std::string path;
    Value root;  // the root object's entry
};

class ContentLoader {
public:
    // Where content paths start, as the game gives it; the working folder until then.
    static const std::string& root();
    static void setRoot(std::string dir);
    static std::string fullPath(const std::string& contentPath);
    // Content is read only from regular files (not a device, a pipe or a folder a link
    // points at) of at most these sizes: text (scenes, templates, levels) becomes values
    // many times its size, so its limit is the smaller.
    static constexpr size_t kMaxTextBytes = size_t(8) << 20;
    static constexpr size_t kMaxAssetBytes = size_t(64) << 20;
    // A file's bytes in one read; false, with why (for "<file>: <why>"), when it cannot be
    // opened, is not a regular file or is over `limit`. Never blocks on a pipe.
    static bool readFile(const std::string& fullPath, size_t limit, std::vector<uint8_t>& out, std::string* why);
    // A content file's bytes (assets: kMaxAssetBytes); false, with why, as readFile.
    static bool readBytes(const std::string& contentPath, std::vector<uint8_t>& out, std::string* why = nullptr);
    // A content text file (kMaxTextBytes); ContentError "<path>: <why>" when it cannot be read.
    static std::string readText(const std::string& contentPath);

    static Value readJson(const std::string& contentPath);  // ContentError when unreadable or malformed
    static TemplateRef loadTemplate(const std::string& contentPath);  // cached
    static void clearCache();

    // Builds objects detached from any scene; no hook runs until they are placed.
    static std::vector<std::unique_ptr<GameObject>> buildScene(const std::string& contentPath);
    static std::vector<std::unique_ptr<GameObject>> buildScene(const Value& scene, const std::string& name);
    static std::unique_ptr<GameObject> build(const Template& original);
    static std::unique_ptr<GameObject> clone(const GameObject& original);

    // A live object as an entry of the same form (references outside it stay live).
    static Value serialize(const GameObject& object);
};

}  // namespace engine
