/*
 * Reads a scene file on a worker thread, gathers the sound and picture paths its strings name, and
 * decodes those files into two private lists. The order is begin, then finish: begin starts the
 * worker, finish joins it and moves the lists into the asset caches on the caller's thread. No
 * lock guards the lists; the join is what makes them ready to read. Files that fail to read or
 * decode are skipped without a message.
 */
#include "app/StartAssets.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/engine/Asset.h"
#include "platform/engine/Content.h"
#include "platform/engine/Value.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/render/Texture.h"

namespace sortie {

namespace {

// Only the characters of s are lowered, so the ending has to be passed in lower case: "Theme.OGG"
// matches ".ogg". The size test keeps the backward comparison from running past the front of s.
bool endsWith(std::string_view s, std::string_view end) {
    if (s.size() < end.size()) return false;
    auto same = [](char e, char c) { return e == std::tolower(static_cast<unsigned char>(c)); };
    return std::equal(end.rbegin(), end.rend(), s.rbegin(), same);
}

bool isSound(std::string_view p) { return endsWith(p, ".ogg") || endsWith(p, ".wav"); }
bool isPicture(std::string_view p) {
    return endsWith(p, ".png") || endsWith(p, ".jpg") || endsWith(p, ".jpeg") || endsWith(p, ".tga") || endsWith(p, ".bmp");
}

// Every string in the scene that names a sound or picture file inside the content folder.
void collect(const engine::Value& v, std::vector<std::string>& out) {
    if (v.isString()) {
        const std::string& s = v.asString();
        // What the caches would refuse (outside the folder, inside a model) is not read ahead.
        if (s.empty() || s.front() == '/' || s.find("..") != std::string::npos || s.find('#') != std::string::npos) return;
        // A path named twice is kept once, so the worker decodes it once.
        if ((isSound(s) || isPicture(s)) && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    } else if (v.isList()) {
        for (const auto& e : v.asList()) collect(e, out);
    } else if (v.isMap()) {
        for (const auto& [key, e] : v.asMap()) collect(e, out);
    }
}

}  // namespace

// Destroying a joinable std::thread ends the process, so an owner that leaves without calling
// finish waits here instead.
StartAssets::~StartAssets() {
    if (worker_.joinable()) worker_.join();
}

void StartAssets::begin(const std::string& scenePath) {
    // A second begin before finish is ignored.
    if (worker_.joinable()) return;
    worker_ = std::thread([this, scenePath] { run(scenePath); });
}

void StartAssets::run(const std::string& scenePath) {
    std::vector<std::string> paths;
    try {
        collect(engine::ContentLoader::readJson(scenePath), paths);
    } catch (const std::exception&) {
        // An exception leaving the thread's function would end the process, so it stops here with
        // both lists empty.
        return;  // the scene's own load says what is wrong with it
    }
    std::vector<uint8_t> bytes;
    for (const std::string& p : paths) {
        if (!engine::ContentLoader::readBytes(p, bytes)) continue;
        std::string ignored;
        if (isSound(p)) {
            if (auto clip = engine::AudioClip::decode(bytes.data(), bytes.size(), p, &ignored)) clips_.emplace_back(p, clip);
        } else if (auto texture = engine::Texture::decode(bytes.data(), bytes.size(), p, &ignored)) {
            textures_.emplace_back(p, texture);
        }
    }
}

size_t StartAssets::finish() {
    // Nothing was begun, or finish has already run; a headless start comes this way.
    if (!worker_.joinable()) return 0;
    worker_.join();
    const size_t n = clips_.size() + textures_.size();
    for (auto& [path, clip] : clips_) engine::AssetCache<engine::AudioClip>::put(path, std::move(clip));
    for (auto& [path, texture] : textures_) engine::AssetCache<engine::Texture>::put(path, std::move(texture));
    clips_.clear();
    textures_.clear();
    return n;
}

}  // namespace sortie
