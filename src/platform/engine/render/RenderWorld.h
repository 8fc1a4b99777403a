#pragma once
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Runtime.h"

namespace engine {

class Camera;
class MeshRenderer;
class ModelRenderer;
class Light;
class RenderSettings;
class ScreenLayer;

struct DebugLine {
    Vec3 a, b;
    Color color;
    double until;    // game time it stays to; < 0: this frame only
    uint64_t frame;  // frame it was drawn in
};

// What the renderer draws: the enabled cameras, renderers, the light and the scene
// settings, plus debug lines. Kept here so culling and drawing never search the tree.
class RenderWorld : public RuntimeSystem {
public:
    void add(Camera* c);
    void remove(Camera* c);
    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(ModelRenderer* r);
    void remove(ModelRenderer* r);
    void add(Light* l);
    void remove(Light* l);
    void add(RenderSettings* s);
    void remove(RenderSettings* s);

    const std::vector<Camera*>& cameras() const { return cameras_; }  // by depth
    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<ModelRenderer*>& modelRenderers() const { return models_; }
    // The sun: the last enabled directional light.
    Light* light() const;
    // Point lights, in the order they were enabled.
    const std::vector<Light*>& lights() const { return lights_; }
    RenderSettings* settings() const { return settings_.empty() ? nullptr : settings_.back(); }
    Camera* mainCamera() const;

    // What is drawn over the cameras' pictures (the interface registers itself).
    void setScreenLayer(ScreenLayer* layer) { screenLayer_ = layer; }
    ScreenLayer* screenLayer() const { return screenLayer_; }

    // Debug drawing (F3 in a windowed run); calls are dropped while it is off.
    bool debugDraw = false;
    void line(Vec3 a, Vec3 b, Color color, float duration);
    void sphere(Vec3 centre, float radius, Color color, float duration);
    const std::vector<DebugLine>& debugLines() const { return lines_; }

    void beforeFrame(Runtime& rt) override;

private:
    void sortCameras();
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<ModelRenderer*> models_;
    std::vector<Light*> lights_;
    std::vector<RenderSettings*> settings_;
    std::vector<DebugLine> lines_;
    ScreenLayer* screenLayer_ = nullptr;
    double now_ = 0;
    uint64_t frame_ = 0;
};

// Static entry points for game code: draw into the current runtime's world.
class DebugDraw {
public:
    static void line(Vec3 a, Vec3 b, Color color = {1, 0, 0, 1}, float duration = 0);
    static void ray(Vec3 origin, Vec3 direction, Color color = {1, 0, 0, 1}, float duration = 0);
    static void sphere(Vec3 centre, float radius, Color color = {1, 1, 0, 1}, float duration = 0);
    static bool enabled();
    static void setEnabled(bool on);
};

}  // namespace engine
