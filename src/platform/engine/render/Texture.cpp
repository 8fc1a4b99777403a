/*
 * Turns picture files, pictures inside models and raw pixel buffers into textures. read() normally
 * checks just the header and keeps the file's bytes in encoded_; rgba() decodes them on the first
 * request, so a non-empty encoded_ marks pixels still owed. With decodeOnLoad_ set, read() goes
 * through decode() and fromPixels() instead, which leave encoded_ empty. Changing the flag affects
 * later reads alone, so both kinds can exist side by side.
 */
#include "platform/engine/render/Texture.h"

#include <stb_image.h>

#include <fstream>
#include <iterator>

#include "platform/engine/Content.h"
#include "platform/engine/Log.h"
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
        // Matches on the full path, suffix included, and hands out the model's own texture object,
        // not a copy. The cast is there because read() returns a non-const pointer.
        for (auto& m : model->materials)
            if (m.texture && m.texture->path() == path) return std::const_pointer_cast<Texture>(m.texture);
        if (error) *error = "model '" + path.substr(0, hash) + "' has no picture '" + path.substr(hash + 1) + "'";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ContentLoader::readBytes(path, bytes, &why)) {
        if (error) *error = "texture '" + path + "' " + why;
        return nullptr;
    }
    if (decodeOnLoad_) return decode(bytes.data(), bytes.size(), path, error);
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &n) || w <= 0 || h <= 0) {
        if (error) *error = "texture '" + path + "' cannot be decoded: " + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->path_ = path;
    t->encoded_ = std::move(bytes);
    return t;
}

void Texture::setDecodeOnLoad(bool on) { decodeOnLoad_ = on; }

const std::vector<uint8_t>& Texture::rgba() const {
    if (encoded_.empty()) return pixels;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(encoded_.data(), int(encoded_.size()), &w, &h, &n, 4);
    // The header's size is already public in width and height, so a decode that disagrees is
    // refused: callers may have relied on those numbers.
    if (data && w == width && h == height) {
        pixels.assign(data, data + size_t(w) * size_t(h) * 4);
    } else {
        Log::error("texture '" + path_ + "' cannot be decoded: " + (data ? "its size is not the one it said" : stbi_failure_reason()));
    }
    if (data) stbi_image_free(data);
    // Swapping frees the memory, which clear() would keep. After a failure pixels stays empty, and
    // later calls return it at once without decoding or logging again.
    std::vector<uint8_t>().swap(encoded_);  // once, good or bad
    return pixels;
}

std::shared_ptr<Texture> Texture::decode(const uint8_t* bytes, size_t size, const std::string& name, std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = "texture '" + name + "' cannot be decoded: " + stbi_failure_reason();
        return nullptr;
    }
    // stb was asked for 4 channels, so the size ignores n, the file's own count: 2 by 3 pixels
    // give 24 bytes.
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
