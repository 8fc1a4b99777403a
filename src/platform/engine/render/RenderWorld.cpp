/*
 * Keeps the lists of enabled cameras, renderers, lights and settings, plus the debug lines to
 * draw. Components add and remove themselves as raw pointers that the lists do not own, so each
 * must be removed before it is destroyed. beforeFrame stores the time and frame number that new
 * debug lines are stamped with, and drops the expired ones. DebugDraw forwards to the world of the
 * current runtime.
 */
#include "platform/engine/render/RenderWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/ModelRenderer.h"
#include "platform/engine/render/RenderSettings.h"
#include "platform/engine/render/ScreenLayer.h"

namespace engine {

namespace {
// Keeps entries unique, so erase has to remove only one match; erasing a pointer that is not
// listed does nothing.
template <class T>
void addOnce(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
void erase(std::vector<T*>& v, T* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}
}  // namespace

void RenderWorld::add(Camera* c) {
    addOnce(cameras_, c);
    sortCameras();
}
void RenderWorld::remove(Camera* c) { erase(cameras_, c); }
void RenderWorld::add(MeshRenderer* r) {
    // Settled when the renderer is added; without a screen layer it counts as part of the world.
    r->inInterface = screenLayer_ && screenLayer_->holds(r->gameObject());
    addOnce(meshes_, r);
}
void RenderWorld::remove(MeshRenderer* r) { erase(meshes_, r); }
void RenderWorld::add(ModelRenderer* r) {
    r->inInterface = screenLayer_ && screenLayer_->holds(r->gameObject());
    addOnce(models_, r);
}
void RenderWorld::remove(ModelRenderer* r) { erase(models_, r); }
void RenderWorld::add(Light* l) { addOnce(lights_, l); }
void RenderWorld::remove(Light* l) { erase(lights_, l); }
void RenderWorld::add(RenderSettings* s) { addOnce(settings_, s); }
void RenderWorld::remove(RenderSettings* s) { erase(settings_, s); }

void RenderWorld::sortCameras() {
    // Stable, so cameras of equal depth stay in the order they were added.
    std::stable_sort(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

Light* RenderWorld::light() const {
    // Searched from the back, so the directional light added last wins; other types are passed
    // over.
    for (auto it = lights_.rbegin(); it != lights_.rend(); ++it)
        if ((*it)->type == LightType::Directional) return *it;
    return nullptr;
}

Camera* RenderWorld::mainCamera() const {
    // The list is sorted by depth, so the lowest tagged camera wins, or else the lowest of all.
    for (Camera* c : cameras_)
        if (c->gameObject().compareTag("MainCamera")) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

void RenderWorld::beforeFrame(Runtime& rt) {
    now_ = rt.time().time;
    frame_ = rt.time().frameCount;
    // Depth can change at run time; keep the order without a sort when it holds.
    if (!std::is_sorted(cameras_.begin(), cameras_.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; }))
        sortCameras();
    // A line without a duration has a negative until and goes by frame: stamped 10, it survives
    // until frame 11 begins. A timed one goes once the clock has passed until.
    std::erase_if(lines_, [&](const DebugLine& l) { return l.until < 0 ? l.frame < frame_ : l.until < now_; });
}

void RenderWorld::line(Vec3 a, Vec3 b, Color color, float duration) {
    if (!debugDraw) return;
    // At time 12 a duration of 0.5 gives 12.5; zero or less gives -1, which marks a line for one
    // frame.
    lines_.push_back({a, b, color, duration > 0 ? now_ + duration : -1.0, frame_});
}

void RenderWorld::sphere(Vec3 c, float r, Color color, float duration) {
    if (!debugDraw) return;
    constexpr int kSegments = 24;
    // Three circles, one around each axis, of 24 lines each. The two coordinates after axis,
    // wrapping around, span the circle's plane: axis 2 uses X and Y.
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < kSegments; ++i) {
            float a0 = float(i) / kSegments * 6.2831853f, a1 = float(i + 1) / kSegments * 6.2831853f;
            auto at = [&](float a) {
                Vec3 p(0);
                p[(axis + 1) % 3] = std::cos(a) * r;
                p[(axis + 2) % 3] = std::sin(a) * r;
                return c + p;
            };
            line(at(a0), at(a1), color, duration);
        }
}

namespace {
// Null while no runtime is current, which turns the DebugDraw calls into no-ops and makes enabled
// return false.
RenderWorld* currentWorld() { return Runtime::hasCurrent() ? &Runtime::current().system<RenderWorld>() : nullptr; }
}  // namespace

void DebugDraw::line(Vec3 a, Vec3 b, Color color, float duration) {
    if (auto* w = currentWorld()) w->line(a, b, color, duration);
}
void DebugDraw::ray(Vec3 o, Vec3 d, Color color, float duration) { line(o, o + d, color, duration); }
void DebugDraw::sphere(Vec3 c, float r, Color color, float duration) {
    if (auto* w = currentWorld()) w->sphere(c, r, color, duration);
}
bool DebugDraw::enabled() {
    auto* w = currentWorld();
    return w && w->debugDraw;
}
void DebugDraw::setEnabled(bool on) {
    if (auto* w = currentWorld()) w->debugDraw = on;
}

}  // namespace engine
