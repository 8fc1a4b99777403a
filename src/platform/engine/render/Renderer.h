#pragma once
#include <memory>
#include <string>

namespace engine {

class Runtime;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int culled = 0;     // renderers outside every camera's view
    int uiQuads = 0;
    int uiBatches = 0;
    int shadowDrawCalls = 0;  // of drawCalls, those of the sun's depth pass
    int shadowCasters = 0;
    // Live GL objects made for content since the context came up (one per texture and mesh
    // asset ever drawn): a count that grows over replays means the GPU leaks.
    int gpuTextures = 0;
    int gpuMeshes = 0;
};

// Draws a runtime's world (cameras in depth order, the light, fog, sky, debug lines)
// and then its UI, on the current OpenGL 3.3 core / GLES 3.0 context.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context. False with a message when shaders or buffers fail.
    bool init(bool gles, std::string* error);
    void shutdown();
    bool ready() const;

    void render(Runtime& runtime, int width, int height);
    // Draws the last rendered runtime again and writes it as a PNG.
    bool screenshot(const std::string& path, std::string* error);
    const RenderStats& stats() const;
    // The sun's shadow map (on unless the "shadows" setting is false).
    void setShadows(bool on);
    bool shadows() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
