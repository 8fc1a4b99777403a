// The first scene's sounds and pictures, decoded on a thread of its own while the window comes up.
#pragma once
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
class AudioClip;
class Texture;
}  // namespace engine

namespace sortie {

// Opening a window and a GL context is tens of milliseconds of the system loading its
// drivers, with the main thread waiting on it; decoding the music and the pictures the first
// scene names is milliseconds more that need neither. Only the decoding moves: the worker
// touches no game state, the scene still loads in order on the main thread, and it finds
// the same clips and textures in the caches that it would have decoded itself. A file the
// worker cannot read is left alone, so the scene's own load reports it as ever.
class StartAssets {
public:
    ~StartAssets();
    void begin(const std::string& scenePath);  // starts the worker
    size_t finish();  // waits for it; hands what it decoded to the caches (how many)

private:
    void run(const std::string& scenePath);
    std::thread worker_;
    std::vector<std::pair<std::string, std::shared_ptr<engine::AudioClip>>> clips_;
    std::vector<std::pair<std::string, std::shared_ptr<engine::Texture>>> textures_;
};

}  // namespace sortie
