#include "platform/engine/render/Texture.h"

#include <stb_image.h>

#include <fstream>
#include <iterator>

#include "platform/engine/Content.h"
#include "platform/engine/render/Model.h"

namespace engine {

std::shared_ptr<const Texture> Texture::load(const std::string& path, std::string* error) {
    std::string e;
    auto t = AssetCache<Texture>::get(path, &e);
    if (!t && error) *error = e;
    return t;
}

std::shared_ptr<Texture> Texture::read(const std::string& path, std::string* error) {
    // A picture inside a model, as saved by a copy: "models/gun.glb#image0".
    if (auto hash = path.find("#image"); hash != std::string::npos) {
        std::string why;
        auto model = Model::load(path.substr(0, hash), &why);
        if (!model) {
            if (error) *error = why;
            return nullptr;
        }
        for (auto& m : model->materials)
            if (m.texture && m.texture->path() == path) return std::const_pointer_cast<Texture>(m.texture);
        if (error) *error = "model '" + path.substr(0, hash) + "' has no picture '" + path.substr(hash + 1) + "'";
        return nullptr;
    }
    std::ifstream in(ContentLoader::fullPath(path), std::ios::binary);
    if (!in) {
        if (error) *error = "texture '" + path + "' was not found";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes.data(), bytes.size(), path, error);
}

std::shared_ptr<Texture> Texture::decode(const uint8_t* bytes, size_t size, const std::string& name, std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = "texture '" + name + "' cannot be decoded: " + stbi_failure_reason();
        return nullptr;
    }
    std::vector<uint8_t> rgba(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return fromPixels(w, h, std::move(rgba), name);
}

std::shared_ptr<Texture> Texture::fromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name) {
    auto t = std::make_shared<Texture>();
    t->width = width;
    t->height = height;
    t->pixels = std::move(rgba);
    t->path_ = std::move(name);
    return t;
}

}  // namespace engine
