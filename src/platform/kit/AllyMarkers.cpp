/*
 * Each late frame gathers the living allies within range, sorts them by distance and moves the
 * pooled marker rects over the nearest ones that fall on the screen. hideFrom() switches off the
 * markers left over, and all of them when there is nothing to mark. The registry and canvas are
 * looked up once, on the first frame.
 */
#include "platform/kit/AllyMarkers.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/UISystem.h"
#include "platform/kit/NPCDamage.h"
#include "platform/kit/NPCRecord.h"
#include "platform/kit/NPCRegistry.h"
#include "platform/kit/PlayerHud.h"

namespace kit {

void AllyMarkers::reflect(engine::TypeBuilder<AllyMarkers>& t) {
    t.ENGINE_FIELD(AllyMarkers, markers)
        .ENGINE_FIELD(AllyMarkers, height)
        .ENGINE_FIELD(AllyMarkers, maxDistance)
        .ENGINE_FIELD(AllyMarkers, shownCount);
}

void AllyMarkers::onFirstFrame() {
    if (engine::GameObject* o = runtime().find(NPCRegistry::kObjectName)) registry_ = o->getComponent<NPCRegistry>();
    canvas_ = gameObject().getComponentInParent<engine::Canvas>();
    near_.reserve(markers.size() + 8);
    hideFrom(0);
}

void AllyMarkers::onDisabled() { hideFrom(0); }

// Keeps the first `first` markers as they are and switches off the rest; 0 hides all. shownCount
// is set here alone, capped at the number of markers.
void AllyMarkers::hideFrom(size_t first) {
    for (size_t i = first; i < markers.size(); ++i)
        if (engine::Rect* r = markers[i].get(); r && r->gameObject().activeSelf()) r->gameObject().setActive(false);
    shownCount = int(std::min(first, markers.size()));
}

// After the camera has moved this frame, so the marks sit on the soldiers as drawn.
void AllyMarkers::onLateFrame() {
    NPCRegistry* registry = registry_.get();
    engine::Camera* cam = engine::Camera::main();
    // The scope has its own view of things: the marks would sit wrong on its picture.
    if (!registry || !cam || markers.empty() || PlayerHud::lookingThroughScope()) {
        hideFrom(0);
        return;
    }
    const engine::Vec2 screen = runtime().system<engine::UISystem>().screenSize();
    // A screen without size would make the aspect ratio below a division by zero.
    if (screen.x <= 0 || screen.y <= 0) return;
    const engine::Mat4 viewProjection = cam->projectionMatrix(screen.x / screen.y) * cam->viewMatrix();
    const engine::Vec3 eye = cam->transform().position();
    near_.clear();
    for (const auto& ref : registry->Npcs) {
        const NPCRecord* npc = ref.get();
        // Only faction 1 is marked, and only while active in the scene.
        if (!npc || !npc->gameObject().activeInHierarchy() || npc->factionNum != 1) continue;
        if (const NPCDamage* d = npc->DamageComponent.get(); d && d->dead()) continue;
        const engine::Vec3 head = npc->position() + engine::Vec3(0, height, 0);
        const float distance = glm::length(head - eye);
        if (distance > maxDistance) continue;
        near_.push_back({distance, head});
    }
    std::sort(near_.begin(), near_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const float scale = canvas_ ? canvas_->scaleFor(screen.x, screen.y) : 1.0f;
    size_t shown = 0;
    // Nearest first, so when marks run out it is the farthest allies that go without. Allies off
    // the screen are skipped without using one up.
    for (const auto& [distance, head] : near_) {
        if (shown >= markers.size()) break;
        const engine::Vec4 clip = viewProjection * engine::Vec4(head, 1);
        if (clip.w <= 0.05f) continue;  // behind the eyes
        const engine::Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
        // The screen's edge is at 1; the small margin keeps a mark until it is slightly past it.
        if (std::abs(ndc.x) > 1.05f || std::abs(ndc.y) > 1.05f) continue;
        engine::Rect* r = markers[shown].get();
        if (!r) continue;
        // From -1..1 with y up to pixels with y down, then to canvas units: the centre of a
        // 1920x1080 screen is (960, 540), or (480, 270) at a scale of 2.
        r->position = engine::Vec2((ndc.x + 1) * 0.5f * screen.x, (1 - ndc.y) * 0.5f * screen.y) / scale;
        if (!r->gameObject().activeSelf()) r->gameObject().setActive(true);
        ++shown;
    }
    hideFrom(shown);
}

}  // namespace kit
