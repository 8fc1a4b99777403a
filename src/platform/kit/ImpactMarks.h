#pragma once
// Bullet holes where shots strike the level, sized and tinted by the surface and fading
// before they go: a fixed pool of small quads reused oldest first. Objects tagged
// "NoHitMark" get none.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/physics/PhysicsTypes.h"
#include "platform/engine/render/Texture.h"

namespace kit {

class ImpactMarks : public engine::Component {
    ENGINE_TYPE(ImpactMarks)
    static void reflect(engine::TypeBuilder<ImpactMarks>& t);

    int poolSize = 48;
    float markSize = 0.09f;
    float lifetime = 20;
    engine::Color markColor{0.08f, 0.07f, 0.06f, 1};
    engine::Color fleshColor{0.55f, 0.05f, 0.04f, 1};
    engine::TextureRef markTexture;  // a hole with a soft rim (blended); none: a plain square
    float fadeTime = 4;              // seconds the mark takes to fade at the end of its life

    static engine::Ref<ImpactMarks> Instance;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onDestroyed() override;
    // A mark at the hit (nothing on "NoHitMark" objects); `flesh` for things that bleed.
    bool Place(const engine::RaycastHit& hit, bool flesh);
    int activeCount() const;

private:
    struct Mark {
        engine::Ref<engine::GameObject> object;
        float until = 0;
        bool shown = false;
        engine::Color color{1, 1, 1, 1};
    };
    void build();
    std::vector<Mark> marks_;
    int next_ = 0;
};

}  // namespace kit
