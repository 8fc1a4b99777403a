/*
 * Draws short-lived combat effects from four fixed pools of particles plus one shared blast light.
 * Impact, Tracer, Casing and Explosion fill in Spawn records; spawn() copies each into the slot
 * take() hands out, and nothing moves on screen until onFrame() ages, moves and places the live
 * slots. Slots are reused in a ring, so a busy fight cuts old effects short instead of allocating.
 * The pools are built on the first frame, or sooner if an effect is asked for before it.
 */
#include "platform/kit/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/Mesh.h"
#include "platform/kit/Look.h"

namespace kit {

using engine::Color;
using engine::Vec3;
namespace math = engine::math;

engine::Ref<Effects> Effects::Instance;

namespace {
const Vec3 kHidden(0, -10000, 0);  // far below everything: culled, not drawn
}

// The four pool counts are read once, in build(), so changing them afterwards has no effect;
// tracerEvery and reach are read at each use. viewLayer is stamped on the casings in build() and
// compared again in place().
void Effects::reflect(engine::TypeBuilder<Effects>& t) {
    t.ENGINE_FIELD(Effects, glowCount)
        .ENGINE_FIELD(Effects, smokeCount)
        .ENGINE_FIELD(Effects, bitCount)
        .ENGINE_FIELD(Effects, casingCount)
        .ENGINE_FIELD(Effects, tracerEvery)
        .ENGINE_FIELD(Effects, viewLayer)
        .ENGINE_FIELD(Effects, reach)
        .ENGINE_FIELD(Effects, glowTexture)
        .ENGINE_FIELD(Effects, smokeTexture)
        .property("activeCount", &Effects::activeCount);
}

void Effects::onCreated() { Instance = this; }
// Clears Instance only while it still points here: if another Effects has taken it over since,
// that one stays registered.
void Effects::onDestroyed() {
    if (Instance.get() == this) Instance.reset();
}
void Effects::onFirstFrame() { build(); }

// A xorshift step: its state must never be zero, or it would stay zero for good, and a nonzero
// seed never reaches it. The low 24 bits divided by their maximum give a value from lo to hi, both
// ends included.
float Effects::rnd(float lo, float hi) {
    seed_ ^= seed_ << 13, seed_ ^= seed_ >> 17, seed_ ^= seed_ << 5;
    return lo + (hi - lo) * float(seed_ & 0xffffff) / float(0xffffff);
}

Vec3 Effects::scatter(float amount) { return Vec3(rnd(-1, 1), rnd(-1, 1), rnd(-1, 1)) * amount; }

void Effects::build() {
    // Both onFirstFrame() and take() may come here first; the flag keeps the second call from
    // making a second set of pools.
    if (built_) return;
    built_ = true;
    auto quad = engine::Mesh::load("primitive:quad");
    auto cube = engine::Mesh::load("primitive:cube");
    auto cylinder = engine::Mesh::load("primitive:cylinder");
    auto make = [&](std::vector<Particle>& pool, int count, const engine::MeshRef& mesh, const engine::Material& mat,
                    int layer) {
        // Each pool gets at least one particle even for a count of zero or less, so take() never
        // wraps its cursor by a size of zero.
        pool.reserve(size_t(std::max(count, 1)));
        for (int i = 0; i < std::max(count, 1); ++i) {
            engine::GameObject& o = runtime().createObject("Fx", &gameObject());
            o.setTag("NoHitMark");
            if (layer >= 0) o.setLayer(layer);
            auto* r = o.addComponent<engine::MeshRenderer>();
            r->mesh = mesh;
            r->material = mat;
            // Shown by placing, hidden by moving away: a shot never re-registers a renderer.
            o.transform().setLocalPose(kHidden, engine::Quat(1, 0, 0, 0));
            o.transform().setLocalScale(Vec3(0));
            Particle p;
            p.object = engine::Ref<engine::GameObject>(o);
            p.renderer = engine::Ref<engine::MeshRenderer>(*r);
            pool.push_back(p);
        }
    };
    engine::Material glow;
    glow.texture = glowTexture;
    glow.additive = glow.unlit = true;
    glow.castShadows = false;
    engine::Material smoke;
    smoke.texture = smokeTexture;
    smoke.transparent = smoke.unlit = true;
    smoke.castShadows = false;
    engine::Material bit;
    bit.castShadows = false;
    // A layer of -1 leaves the objects on the layer they were created with; only the casings are
    // moved, to the weapon view's layer. Bits and casings share one lit material and get their
    // colour in place().
    make(glow_, glowCount, quad, glow, -1);
    make(smoke_, smokeCount, quad, smoke, -1);
    make(bits_, bitCount, cube, bit, -1);
    make(casings_, casingCount, cylinder, bit, viewLayer);
    engine::GameObject& l = runtime().createObject("BlastLight", &gameObject());
    auto* light = l.addComponent<engine::Light>();
    light->type = engine::LightType::Point;
    light->intensity = 0;
    light->color = {1, 0.7f, 0.35f, 1};
    blastLight_ = engine::Ref<engine::Light>(*light);
}

// Hands out slots in ring order, whether or not the slot is still live. An Explosion takes 16
// bits, so with 48 in the pool the fourth blast overwrites the debris of the first. The cursor
// moves on before the object is checked, so a slot whose object is gone loses one effect and does
// not block the pool.
Effects::Particle* Effects::take(Pool pool) {
    if (!built_) build();
    std::vector<Particle>* v = &glow_;
    int* next = &nextGlow_;
    switch (pool) {
        case Pool::Glow: break;
        case Pool::Smoke: v = &smoke_, next = &nextSmoke_; break;
        case Pool::Bit: v = &bits_, next = &nextBit_; break;
        case Pool::Casing: v = &casings_, next = &nextCasing_; break;
    }
    if (v->empty()) return nullptr;
    Particle& p = (*v)[size_t(*next)];
    *next = (*next + 1) % int(v->size());
    return p.object ? &p : nullptr;
}

void Effects::spawn(Pool pool, const Spawn& s) {
    Particle* p = take(pool);
    if (!p) return;
    p->position = s.position;
    p->velocity = s.velocity;
    p->from = s.from, p->to = s.to;
    p->size0 = s.size0, p->size1 = s.size1;
    p->gravity = s.gravity, p->drag = s.drag;
    // place() divides age by life, so life must stay above zero.
    p->life = std::max(s.life, 0.01f);
    p->stretch = s.stretch;
    p->floor = s.floor;
    p->age = 0;
    bool solid = pool == Pool::Bit || pool == Pool::Casing;
    // roll has two meanings: for a quad it is a fixed random angle about the view axis, for a
    // solid bit it is the seconds spent in the air, so that starts at 0. A nonzero spin is also
    // how place() tells solids from quads.
    p->roll = solid ? 0 : rnd(0, 360);
    p->spin = solid ? scatter(720) : Vec3(0);
    p->live = true;
}

// A flesh hit wins over whatever the collider looks like. Otherwise the texture's path decides by
// case-sensitive substring, metal words first: "metal_crate" gives Metal, not Wood. No object,
// renderer, texture or matching word gives Dust.
Surface Effects::surfaceOf(const engine::RaycastHit& hit, bool flesh) {
    if (flesh) return Surface::Flesh;
    engine::GameObject* o = hit.gameObject.get();
    auto* r = o ? o->getComponent<engine::MeshRenderer>() : nullptr;
    if (!r || !r->material.texture) return Surface::Dust;
    const std::string& path = r->material.texture->path();
    for (const char* m : {"metal", "container", "rails"})
        if (path.find(m) != std::string::npos) return Surface::Metal;
    for (const char* w : {"wood", "crate", "timber", "bark"})
        if (path.find(w) != std::string::npos) return Surface::Wood;
    return Surface::Dust;
}

// Whether a spot is near enough the eye for its effect to show (a dust puff at 70 m is a few pixels).
bool Effects::seen(Vec3 at) const {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return true;
    Vec3 d = at - cam->transform().position();
    // Compares squared distances to spare the square root: a reach of 70 passes up to 4900. With
    // no main camera everything counts as seen.
    return glm::dot(d, d) <= reach * reach;
}

void Effects::Impact(const engine::RaycastHit& hit, Surface surface) {
    if (!seen(hit.point)) return;
    // A hit without a usable normal throws its effect straight up; normalizing a zero vector would
    // spread NaN into every position.
    Vec3 n = glm::length(hit.normal) > 1e-4f ? glm::normalize(hit.normal) : Vec3(0, 1, 0);
    // Starts 4 cm off the surface, so the particles do not begin inside it.
    Vec3 at = hit.point + n * 0.04f;
    Spawn s;
    switch (surface) {
        case Surface::Metal:
            for (int i = 0; i < 6; ++i) {
                s = {};
                s.position = at;
                s.velocity = n * rnd(1.5f, 4) + scatter(3);
                s.from = {1, 0.85f, 0.45f, 1}, s.to = {1, 0.35f, 0.08f, 0};
                s.size0 = s.size1 = 0.022f;
                // stretch turns speed into length: a spark crossing the view at 4 m/s is drawn 4 *
                // 0.025 = 0.1 m long.
                s.gravity = 9.8f, s.life = rnd(0.18f, 0.4f), s.stretch = 0.025f;
                spawn(Pool::Glow, s);
            }
            s = {};
            s.position = at, s.from = {1, 0.9f, 0.6f, 1}, s.to = {1, 0.6f, 0.2f, 0};
            s.size0 = 0.18f, s.size1 = 0.08f, s.life = 0.06f;
            spawn(Pool::Glow, s);
            s = {};
            s.position = at, s.velocity = n * 0.6f, s.from = {0.55f, 0.55f, 0.55f, 0.5f}, s.to = {0.6f, 0.6f, 0.6f, 0};
            s.size0 = 0.06f, s.size1 = 0.3f, s.drag = 2, s.life = 0.7f;
            spawn(Pool::Smoke, s);
            break;
        case Surface::Wood:
            for (int i = 0; i < 5; ++i) {
                s = {};
                s.position = at;
                s.velocity = n * rnd(1.5f, 3.5f) + scatter(1.5f) + Vec3(0, 1, 0);
                s.from = s.to = {0.58f, 0.43f, 0.26f, 1};
                s.size0 = s.size1 = rnd(0.012f, 0.028f);
                // The chips stop at a fixed height 2 m below the hit; no ground is looked up.
                s.gravity = 9.8f, s.life = rnd(0.6f, 1.0f), s.floor = hit.point.y - 2;
                spawn(Pool::Bit, s);
            }
            s = {};
            s.position = at, s.velocity = n * 0.7f, s.from = {0.62f, 0.5f, 0.36f, 0.6f}, s.to = {0.62f, 0.52f, 0.4f, 0};
            s.size0 = 0.06f, s.size1 = 0.35f, s.drag = 2.5f, s.life = 0.9f;
            spawn(Pool::Smoke, s);
            break;
        case Surface::Flesh:
            for (int i = 0; i < 3; ++i) {
                s = {};
                s.position = at + scatter(0.03f), s.velocity = n * rnd(0.4f, 1.2f) + scatter(0.4f);
                s.from = {0.42f, 0.04f, 0.03f, 0.85f}, s.to = {0.3f, 0.03f, 0.02f, 0};
                // Positive gravity makes these puffs sink, and the strong drag keeps them close to
                // the wound.
                s.size0 = 0.06f, s.size1 = rnd(0.22f, 0.32f), s.drag = 3, s.gravity = 1.5f, s.life = rnd(0.3f, 0.45f);
                spawn(Pool::Smoke, s);
            }
            break;
        case Surface::Dust:
            for (int i = 0; i < 3; ++i) {
                s = {};
                s.position = at + scatter(0.03f);
                s.velocity = n * rnd(0.6f, 1.6f) + scatter(0.35f) + Vec3(0, 0.25f, 0);
                s.from = {0.6f, 0.55f, 0.46f, 0.7f}, s.to = {0.65f, 0.6f, 0.52f, 0};
                s.size0 = 0.05f, s.size1 = rnd(0.35f, 0.55f), s.drag = 2.2f, s.life = rnd(0.8f, 1.4f);
                spawn(Pool::Smoke, s);
            }
            for (int i = 0; i < 2; ++i) {
                s = {};
                s.position = at, s.velocity = n * rnd(1, 2.5f) + scatter(1) + Vec3(0, 1, 0);
                s.from = s.to = {0.35f, 0.32f, 0.28f, 1};
                s.size0 = s.size1 = rnd(0.01f, 0.02f), s.gravity = 9.8f, s.life = 0.7f, s.floor = hit.point.y - 2;
                spawn(Pool::Bit, s);
            }
            break;
    }
}

bool Effects::NextShotTraced() {
    ++shotCount_;
    // With tracerEvery at 3, shots 1, 4, 7 and so on are traced. Zero or less traces none, and
    // testing that first also avoids a modulo by zero.
    return tracerEvery > 0 && (shotCount_ - 1) % tracerEvery == 0;
}

void Effects::Tracer(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    float dist = glm::length(d);
    // Leaves room for the 2 m start offset below and keeps the division by dist away from zero.
    if (dist < 4) return;
    // Far off both ends and the middle: nobody sees it.
    if (!seen(from) && !seen(to) && !seen((from + to) * 0.5f)) return;
    const float speed = 320;
    Spawn s;
    s.position = from + d / dist * 2.0f;
    s.velocity = d / dist * speed;
    s.from = {1, 0.86f, 0.55f, 1}, s.to = {1, 0.75f, 0.4f, 0.85f};
    s.size0 = s.size1 = 0.045f;
    // Without drag or gravity the speed holds, so the streak expires as it reaches `to`: for a 66
    // m shot, 64 / 320 = 0.2 s. The stretch makes it 4 m long at that speed when seen side on.
    s.life = (dist - 2) / speed;
    s.stretch = 4.0f / speed;
    spawn(Pool::Glow, s);
}

void Effects::Casing(Vec3 at, Vec3 velocity) {
    Spawn s;
    s.position = at, s.velocity = velocity;
    s.from = s.to = {0.7f, 0.52f, 0.22f, 1};
    s.size0 = s.size1 = 0.0075f;
    s.gravity = 9.8f, s.life = 0.55f;
    spawn(Pool::Casing, s);
}

void Effects::Explosion(Vec3 at, float radius) {
    radius = std::max(radius, 1.0f);
    Spawn s;
    // The flash: a white-hot burst and a light that lights the walls round it.
    s.position = at + Vec3(0, 0.4f, 0), s.from = {1, 0.95f, 0.8f, 1}, s.to = {1, 0.6f, 0.2f, 0};
    s.size0 = 1, s.size1 = radius * 1.1f, s.life = 0.14f;
    spawn(Pool::Glow, s);
    // The light is there even for a blast before the first frame, because the flash spawned above
    // has already run build(). There is one light, so a second blast takes it from the first.
    if (auto* l = blastLight_.get()) {
        l->transform().setPosition(at + Vec3(0, 1, 0));
        l->range = radius * 3;
        blastLightPeak_ = 5;
        l->intensity = blastLightPeak_;
        blastLightUntil_ = float(runtime().time().time) + 0.35f;
    }
    // The fireball rolls up and out, burning down to red.
    for (int i = 0; i < 12; ++i) {
        s = {};
        s.position = at + scatter(0.5f) + Vec3(0, 0.3f, 0);
        s.velocity = scatter(3.5f) + Vec3(0, rnd(1.5f, 3.5f), 0);
        s.from = {1, rnd(0.55f, 0.75f), 0.2f, 1}, s.to = {0.55f, 0.12f, 0.02f, 0};
        s.size0 = 1.2f, s.size1 = radius * rnd(0.45f, 0.7f), s.drag = 3, s.life = rnd(0.4f, 0.7f);
        spawn(Pool::Glow, s);
    }
    for (int i = 0; i < 10; ++i) {
        s = {};
        s.position = at + Vec3(0, 0.3f, 0);
        Vec3 v = scatter(1) + Vec3(0, 0.8f, 0);
        s.velocity = glm::normalize(v) * rnd(10, 18);
        s.from = {1, 0.85f, 0.45f, 1}, s.to = {1, 0.4f, 0.1f, 0};
        s.size0 = s.size1 = 0.04f, s.gravity = 9.8f, s.life = rnd(0.3f, 0.6f), s.stretch = 0.02f;
        spawn(Pool::Glow, s);
    }
    // Smoke that climbs and spreads for a few seconds, and dust thrown along the ground.
    for (int i = 0; i < 14; ++i) {
        s = {};
        s.position = at + scatter(radius * 0.15f) + Vec3(0, rnd(0.3f, 1.2f), 0);
        s.velocity = scatter(1.5f) + Vec3(0, rnd(0.8f, 2.2f), 0);
        float g = rnd(0.14f, 0.24f);
        s.from = {g, g * 0.95f, g * 0.9f, 0.85f}, s.to = {g + 0.15f, g + 0.14f, g + 0.12f, 0};
        // Negative gravity lifts the smoke: against this drag it settles at a climb of about 0.3 /
        // 1.2 = 0.25 m/s.
        s.size0 = 1, s.size1 = radius * rnd(0.6f, 0.9f), s.drag = 1.2f, s.gravity = -0.3f, s.life = rnd(2.5f, 4);
        spawn(Pool::Smoke, s);
    }
    for (int i = 0; i < 8; ++i) {
        s = {};
        // Eight puffs leave 45 degrees apart. Their drag bounds how far they get: at most 8 / 2.5
        // = 3.2 m outwards.
        float a = float(i) / 8 * 6.2831853f;
        s.position = at + Vec3(0, 0.2f, 0);
        s.velocity = Vec3(std::cos(a), 0.15f, std::sin(a)) * rnd(5, 8);
        s.from = {0.55f, 0.5f, 0.42f, 0.7f}, s.to = {0.6f, 0.56f, 0.5f, 0};
        s.size0 = 0.5f, s.size1 = radius * 0.45f, s.drag = 2.5f, s.life = rnd(1.2f, 2);
        spawn(Pool::Smoke, s);
    }
    for (int i = 0; i < 16; ++i) {
        s = {};
        s.position = at + Vec3(0, 0.2f, 0);
        Vec3 v = scatter(1) + Vec3(0, 1.2f, 0);
        s.velocity = glm::normalize(v) * rnd(4, 11);
        s.from = s.to = {0.13f, 0.12f, 0.1f, 1};
        s.size0 = s.size1 = rnd(0.03f, 0.08f), s.gravity = 9.8f, s.life = rnd(1.2f, 2.2f), s.floor = at.y + 0.02f;
        spawn(Pool::Bit, s);
    }
    // The view shakes, harder the nearer the blast.
    if (engine::Camera* cam = engine::Camera::main()) {
        float d = glm::length(cam->transform().position() - at);
        // Full strength at the blast, none from four radii away: with a radius of 5, an eye 10 m
        // off gives 1 - 10 / 20 = 0.5 and a Shake of 2. Only a Look on the camera's direct parent
        // is shaken.
        float k = std::clamp(1 - d / (radius * 4), 0.0f, 1.0f);
        if (k > 0)
            if (engine::GameObject* pivot = cam->gameObject().parent())
                if (auto* look = pivot->getComponent<Look>()) look->Shake(4 * k);
    }
}

// The object stays active and in its pool, parked far below at zero scale, until take() comes
// round to it again.
void Effects::hide(Particle& p) {
    p.live = false;
    if (auto* o = p.object.get()) {
        o->transform().setLocalPose(kHidden, engine::Quat(1, 0, 0, 0));
        o->transform().setLocalScale(Vec3(0));
    }
}

void Effects::place(Particle& p, Vec3 camPos, Vec3 camUp) {
    engine::GameObject* o = p.object.get();
    if (!o) return;
    float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    // Halfway through its life a particle has made 1 - 0.5 * 0.5 = 75% of its growth, while its
    // colour is only halfway.
    float size = p.size0 + (p.size1 - p.size0) * (1 - (1 - t) * (1 - t));  // grows fast, then slows
    Color c{p.from.r + (p.to.r - p.from.r) * t, p.from.g + (p.to.g - p.from.g) * t, p.from.b + (p.to.b - p.from.b) * t,
            p.from.a + (p.to.a - p.from.a) * t};
    if (auto* r = p.renderer.get()) r->material.color = c;
    auto& tr = o->transform();
    if (p.spin != Vec3(0)) {
        // Bits tumble while they fly (roll counts their time in the air).
        tr.setLocalPose(p.position, math::euler(p.spin * p.roll));
        // Bits are flattened to 0.6 of their width; casings, known by their layer, are drawn out
        // to 2.4.
        tr.setLocalScale(Vec3(size, size * (o->layer() == viewLayer ? 2.4f : 0.6f), size));
        return;
    }
    // A quad turned to the eye (its front faces -z); streaks lie along their motion.
    Vec3 z = p.position - camPos;
    float zl = glm::length(z);
    z = zl > 1e-4f ? z / zl : Vec3(0, 0, 1);
    float speed = glm::length(p.velocity);
    if (p.stretch > 0 && speed > 1e-3f) {
        // Keeps only the part of the motion that runs across the view. Its share of the speed
        // shortens the streak: a 4 m tracer flying at 30 degrees to the line of sight is drawn 2 m
        // long. One flying straight at or away from the eye has no such direction and falls
        // through to the plain quad below.
        Vec3 x = p.velocity - z * glm::dot(p.velocity, z);
        float xl = glm::length(x);
        if (xl > 1e-4f) {
            x /= xl;
            tr.setLocalPose(p.position, math::lookRotation(z, glm::cross(z, x)));
            tr.setLocalScale(Vec3(std::max(size, speed * p.stretch * (xl / speed)), size, 1));
            return;
        }
    }
    tr.setLocalPose(p.position, math::lookRotation(z, camUp) * math::euler(Vec3(0, 0, p.roll)));
    tr.setLocalScale(Vec3(size, size, 1));
}

void Effects::onFrame() {
    float dt = runtime().time().deltaTime;
    // While time stands still, particles and the blast light keep their state and pose.
    if (dt <= 0) return;
    float now = float(runtime().time().time);
    if (auto* l = blastLight_.get(); l && l->intensity > 0) {
        float k = std::clamp((blastLightUntil_ - now) / 0.35f, 0.0f, 1.0f);
        // The squared fade drops fast at first: halfway through the 0.35 s the light is at a
        // quarter of its peak.
        l->intensity = blastLightPeak_ * k * k;
    }
    engine::Camera* cam = engine::Camera::main();
    Vec3 camPos = cam ? cam->transform().position() : Vec3(0);
    Vec3 camUp = cam ? cam->transform().up() : Vec3(0, 1, 0);
    for (auto* pool : {&glow_, &smoke_, &bits_, &casings_})
        for (Particle& p : *pool) {
            if (!p.live) continue;
            p.age += dt;
            if (p.age >= p.life) {
                hide(p);
                continue;
            }
            // Taken before the motion below. A bit that landed has neither velocity nor gravity,
            // so its roll stops and it keeps its pose until its life runs out.
            bool flying = p.velocity != Vec3(0) || p.gravity != 0;
            p.velocity.y -= p.gravity * dt;
            // The exponential makes the slowing independent of frame rate: a drag of 2 leaves
            // about 37% of the speed after half a second.
            if (p.drag > 0) p.velocity *= std::exp(-p.drag * dt);
            p.position += p.velocity * dt;
            if (p.spin != Vec3(0) && flying) p.roll += dt;
            if (p.position.y < p.floor) {
                // At rest where it landed, in the pose it landed in.
                p.position.y = p.floor;
                p.velocity = Vec3(0);
                p.gravity = 0;
            }
            place(p, camPos, camUp);
        }
}

int Effects::activeCount() const {
    int n = 0;
    for (auto* pool : {&glow_, &smoke_, &bits_, &casings_})
        for (const Particle& p : *pool) n += p.live ? 1 : 0;
    return n;
}

}  // namespace kit
