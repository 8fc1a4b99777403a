#pragma once
// Assets (textures, meshes, models, fonts, sound clips) are read once per content
// path and shared. Fields hold std::shared_ptr<const T>; content writes the path.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/engine/Reflection.h"

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& path() const { return path_; }

protected:
    std::string path_;
    template <class T>
    friend class AssetCache;
};

// One cache per asset type. Failed loads are not cached, so a fixed file can be retried.
template <class T>
class AssetCache {
public:
    static std::shared_ptr<const T> get(const std::string& path, std::string* error) {
        auto& m = map();
        if (auto it = m.find(path); it != m.end()) return it->second;
        if (!path.empty() && (path.front() == '/' || path.find("..") != std::string::npos)) {
            if (error) *error = "'" + path + "' is not a path inside the content folder";
            return nullptr;
        }
        std::shared_ptr<T> made = T::read(path, error);
        if (!made) return nullptr;
        made->path_ = path;
        m.emplace(path, made);
        return made;
    }
    // One read ahead of its first use (on another thread, say): kept as get() would have kept
    // it, unless that path is in already.
    static void put(const std::string& path, std::shared_ptr<T> made) {
        if (!made) return;
        made->path_ = path;
        map().emplace(path, std::move(made));
    }
    static void clear() { map().clear(); }
    static size_t size() { return map().size(); }
    template <class F>
    static void forEach(F&& f) {
        for (auto& [path, asset] : map()) f(*asset);
    }

private:
    static std::unordered_map<std::string, std::shared_ptr<const T>>& map() {
        static std::unordered_map<std::string, std::shared_ptr<const T>> m;
        return m;
    }
};

template <class T>
concept AssetType = std::is_base_of_v<Asset, T> && requires { T::kAssetKind; };

template <AssetType T>
struct FieldTraits<std::shared_ptr<const T>> {
    static std::string name() { return std::string(T::kAssetKind); }
    static Value save(const std::shared_ptr<const T>& a, SaveContext&) { return a ? Value(a->path()) : Value(); }
    static void load(std::shared_ptr<const T>& out, const Value& v, LoadContext& ctx) {
        if (v.isNull()) {
            out.reset();
            return;
        }
        if (!v.isString()) failKind(ctx, "an asset path", v);
        std::string error;
        auto a = AssetCache<T>::get(v.asString(), &error);
        if (!a) ctx.fail(error);
        out = std::move(a);
    }
};

}  // namespace engine
