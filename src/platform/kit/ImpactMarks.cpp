/*
 * Keeps a ring of small quads and moves the next one to each accepted hit, tinting and sizing it
 * by surface. The quads are made once, on the first frame or at the first mark if that comes
 * sooner. The frame update fades marks near the end of their life and then shrinks them to
 * nothing, which leaves them ready for reuse.
 */
#include "platform/kit/ImpactMarks.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/physics/Collider.h"
#include "platform/engine/render/Mesh.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/kit/Effects.h"

namespace kit {

using engine::Vec3;

engine::Ref<ImpactMarks> ImpactMarks::Instance;

void ImpactMarks::reflect(engine::TypeBuilder<ImpactMarks>& t) {
    t.ENGINE_FIELD(ImpactMarks, poolSize)
        .ENGINE_FIELD(ImpactMarks, markSize)
        .ENGINE_FIELD(ImpactMarks, lifetime)
        .ENGINE_FIELD(ImpactMarks, markColor)
        .ENGINE_FIELD(ImpactMarks, fleshColor)
        .ENGINE_FIELD(ImpactMarks, markTexture)
        .ENGINE_FIELD(ImpactMarks, fadeTime)
        .property("activeCount", &ImpactMarks::activeCount);
}

void ImpactMarks::onCreated() { Instance = this; }
void ImpactMarks::onDestroyed() {
    // A newer instance may already have taken the slot, and it must not be cleared by an older one
    // going away.
    if (Instance.get() == this) Instance.reset();
}

void ImpactMarks::onFirstFrame() { build(); }

void ImpactMarks::build() {
    if (!marks_.empty()) return;
    auto quad = engine::Mesh::load("primitive:quad");
    // At least one mark is made even for a poolSize of 0 or less, so the modulo in Place never
    // divides by zero.
    marks_.reserve(size_t(std::max(poolSize, 1)));
    for (int i = 0; i < std::max(poolSize, 1); ++i) {
        engine::GameObject& o = runtime().createObject("Mark", &gameObject());
        o.setTag("NoHitMark");
        auto* r = o.addComponent<engine::MeshRenderer>();
        r->mesh = quad;
        r->material.color = markColor;
        r->material.texture = markTexture;
        r->material.transparent = markTexture != nullptr;
        r->material.castShadows = false;
        // Hidden by its size, not switched off: a shot must not re-register a renderer.
        o.transform().setLocalScale(Vec3(0));
        marks_.push_back({&o, 0, false, markColor});
    }
}

int ImpactMarks::activeCount() const {
    int n = 0;
    for (auto& m : marks_)
        if (m.object && m.shown) ++n;
    return n;
}

bool ImpactMarks::Place(const engine::RaycastHit& hit, bool flesh) {
    engine::GameObject* target = hit.gameObject.get();
    if (!target || target->compareTag("NoHitMark")) return false;
    // Marks stay on still scenery; things that move or bleed get none.
    if (flesh) return false;
    if (auto* c = hit.collider.get(); c && c->attachedRigidBody()) return false;
    if (marks_.empty()) build();
    // With 48 marks, the 49th lands on the first slot again, even if that mark is still showing.
    Mark& m = marks_[size_t(next_)];
    next_ = (next_ + 1) % int(marks_.size());
    engine::GameObject* o = m.object.get();
    if (!o) return false;
    Vec3 n = glm::length(hit.normal) > 1e-4f ? glm::normalize(hit.normal) : Vec3(0, 1, 0);
    // On floors and ceilings the normal runs nearly along Y, which would leave the look rotation
    // without a usable up direction, so Z is used instead.
    Vec3 up = std::abs(n.y) > 0.9f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Metal takes a small bright-edged dent, wood a pale splintered hole, soil and stone a crater.
    Surface surface = Effects::surfaceOf(hit, false);
    engine::Color c = markColor;
    float size = markSize;
    // From the default 0.09, metal gives 0.063, wood keeps 0.09 and other surfaces give 0.1125.
    if (surface == Surface::Metal) c = {c.r * 1.6f, c.g * 1.6f, c.b * 1.7f, c.a}, size *= 0.7f;
    else if (surface == Surface::Wood) c = {c.r * 1.5f, c.g * 1.25f, c.b, c.a};
    else size *= 1.25f;
    m.color = c;
    // The quad faces -Z: turn it to face out of the surface, a hair off it, at a random roll.
    o->transform().setPosition(hit.point + n * 0.01f);
    // The roll follows from the slot index, not a random generator: indices 1, 2 and 3 give 137,
    // 274 and 51 degrees.
    float roll = float(next_ * 137 % 360);
    o->transform().setRotation(engine::math::lookRotation(-n, up) * engine::math::euler(Vec3(0, 0, roll)));
    // This also restores the full alpha on a reused quad that had been fading.
    if (auto* r = o->getComponent<engine::MeshRenderer>()) r->material.color = c;
    o->transform().setLocalScale(Vec3(size));
    m.shown = true;
    m.until = float(runtime().time().time) + lifetime;
    return true;
}

void ImpactMarks::onFrame() {
    float now = float(runtime().time().time);
    for (auto& m : marks_) {
        engine::GameObject* o = m.object.get();
        if (!o || !m.shown) continue;
        if (now >= m.until) {
            o->transform().setLocalScale(Vec3(0));
            m.shown = false;
        } else if (fadeTime > 0 && markTexture && m.until - now < fadeTime) {
            // The fade scales the alpha stored at placing, not the current one, so it stays
            // linear: with fadeTime 4 and 1 s left, a quarter remains. Untextured marks are not
            // set transparent, so they skip the fade and vanish at the end.
            if (auto* r = o->getComponent<engine::MeshRenderer>())
                r->material.color.a = m.color.a * (m.until - now) / fadeTime;
        }
    }
}

}  // namespace kit
