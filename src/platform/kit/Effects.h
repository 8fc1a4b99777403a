#pragma once
// The fight's short-lived effects: impact dust, sparks and chips by surface, puffs on hit
// soldiers, tracers, shell casings, and the grenade's flash, fireball, smoke and debris.
// Fixed pools of quads (glowing or smoky) and small solid bits, made on the first frame and
// reused oldest first: a shot or a blast makes and frees nothing.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/physics/PhysicsTypes.h"
#include "platform/engine/render/Light.h"
#include "platform/engine/render/MeshRenderer.h"

namespace kit {

// What a shot struck, as its effects tell: read from the surface's texture.
enum class Surface { Dust = 0, Metal = 1, Wood = 2, Flesh = 3 };

class Effects : public engine::Component {
    ENGINE_TYPE(Effects)
    static void reflect(engine::TypeBuilder<Effects>& t);

    int glowCount = 96;   // flashes, sparks, tracers, fireballs
    int smokeCount = 96;  // dust, smoke, hit puffs
    int bitCount = 48;    // chips, debris
    int casingCount = 16; // shell casings, drawn with the weapon in view
    int tracerEvery = 3;  // one round in so many shows its trail
    int viewLayer = 8;    // the weapon view's layer
    float reach = 70;     // metres from the eye beyond which impacts and tracers are not worth drawing
    engine::TextureRef glowTexture, smokeTexture;

    static engine::Ref<Effects> Instance;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;

    static Surface surfaceOf(const engine::RaycastHit& hit, bool flesh);
    void Impact(const engine::RaycastHit& hit, Surface surface);
    void Tracer(engine::Vec3 from, engine::Vec3 to);
    // A spent case thrown from `at` (world) with `velocity`, in the weapon view.
    void Casing(engine::Vec3 at, engine::Vec3 velocity);
    void Explosion(engine::Vec3 at, float radius);
    int activeCount() const;

private:
    enum class Pool { Glow, Smoke, Bit, Casing };
    struct Particle {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Vec3 position{0}, velocity{0}, spin{0};
        engine::Color from{1, 1, 1, 1}, to{1, 1, 1, 0};
        float size0 = 0.1f, size1 = 0.1f;
        float gravity = 0, drag = 0;
        float age = 0, life = 0;
        float stretch = 0;  // > 0: drawn along its motion, this long per metre a second
        float roll = 0;
        float floor = -1e9f;  // bits come to rest here
        bool live = false;
    };
    struct Spawn {
        engine::Vec3 position{0}, velocity{0};
        engine::Color from{1, 1, 1, 1}, to{1, 1, 1, 0};
        float size0 = 0.1f, size1 = 0.1f, gravity = 0, drag = 0, life = 1, stretch = 0;
        float floor = -1e9f;
    };
    void build();
    Particle* take(Pool pool);
    void spawn(Pool pool, const Spawn& s);
    void place(Particle& p, engine::Vec3 camPos, engine::Vec3 camUp);
    void hide(Particle& p);
    std::vector<Particle> glow_, smoke_, bits_, casings_;
    int nextGlow_ = 0, nextSmoke_ = 0, nextBit_ = 0, nextCasing_ = 0;
    engine::Ref<engine::Light> blastLight_;
    float blastLightUntil_ = 0, blastLightPeak_ = 0;
    int shotCount_ = 0;
    uint32_t seed_ = 0x9e3779b9u;  // our own sequence: effects leave the game's random draws alone
    float rnd(float lo, float hi);
    engine::Vec3 scatter(float amount);
    bool built_ = false;
    bool seen(engine::Vec3 at) const;

public:
    // Whether this shot of the player's shows a tracer (every `tracerEvery`-th one).
    bool NextShotTraced();
};

}  // namespace kit

template <>
struct engine::EnumNames<kit::Surface> {
    static constexpr std::array<std::string_view, 4> names{"Dust", "Metal", "Wood", "Flesh"};
};
