/*
 * Keeps the list of soldiers and answers whom each should fight. Soldiers join through Register
 * and leave through Unregister, while closestTarget bins the enabled ones in a grid on the first
 * query of a frame and reuses it for later queries in that frame. The ids in the grid are indices
 * into live_, so the two are filled side by side. Both joining and leaving set builtFrame_ to a
 * value no real frame reaches, which forces a rebuild.
 */
#include "platform/kit/NPCRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/FrameProfiler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/kit/NPCRecord.h"

namespace kit {

using namespace engine;

void NPCRegistry::reflect(TypeBuilder<NPCRegistry>& t) {
    t.ENGINE_FIELD(NPCRegistry, Npcs)
        .property("liveCount", &NPCRegistry::liveCount)
        .method("MoveOrder", &NPCRegistry::MoveOrder);
}

// The relation is symmetric, and a faction outside 1 to 3 neither has foes nor is one.
bool NPCRegistry::hostile(int own, int other) {
    switch (own) {
        case 1: return other == 2 || other == 3;
        case 2: return other == 1 || other == 3;
        case 3: return other == 1 || other == 2;
        default: return false;
    }
}

void NPCRegistry::Register(NPCRecord& npc) {
    // Only one already registered here needs the search: a level's thousands join at once.
    if (npc.registeredIn_ == handle())
        for (auto& n : Npcs)
            if (n.get() == &npc) return;
    npc.registeredIn_ = handle();
    // Soldiers built ahead were counted by expect(), so a spawned one joining uses up a reserved
    // place; one placed in the level does not.
    if (npc.spawned && expected_ > 0) --expected_;
    makeRoom();
    Npcs.push_back(Ref<NPCRecord>(npc));
    builtFrame_ = ~0ull;
}

void NPCRegistry::expect(int soldiers) {
    expected_ += std::max(soldiers, 0);
    makeRoom();
}

void NPCRegistry::makeRoom() {
    // Ten listed and five expected ask for 16 places. With a capacity of 12 the list grows to 24,
    // since doubling spares repeated joins a reallocation each.
    const size_t n = Npcs.size() + 1 + size_t(expected_);
    if (Npcs.capacity() < n) Npcs.reserve(std::max(n, 2 * Npcs.capacity()));
    if (live_.capacity() < n) live_.reserve(Npcs.capacity());
    grid_.reserve(Npcs.capacity());
}

void NPCRegistry::Unregister(NPCRecord& npc) {
    if (npc.registeredIn_ == handle()) npc.registeredIn_ = {};
    std::erase_if(Npcs, [&](const Ref<NPCRecord>& n) { return !n || n.get() == &npc; });
    // live_ may still hold this soldier's raw pointer, so the next query must rebuild before
    // reading it.
    builtFrame_ = ~0ull;
}

int NPCRegistry::liveCount() const {
    int n = 0;
    for (auto& r : Npcs)
        if (r && r->isActiveAndEnabled()) ++n;
    return n;
}

void NPCRegistry::rebuildGrid() {
    const uint64_t frame = time().frameCount;
    if (builtFrame_ == frame) return;
    builtFrame_ = frame;
    // Added in the list's order: at an equal distance the grid keeps the earlier entry.
    grid_.clear();
    live_.clear();
    for (auto& r : Npcs) {
        NPCRecord* n = r.get();
        if (!n || !n->isActiveAndEnabled()) continue;
        grid_.add(n->position());
        live_.push_back(n);
    }
}

void NPCRegistry::closestTarget(GameObject& askerObject, NPCRecord& asker, Vec3 position, float range, int faction) {
    (void)askerObject;
    ProfileScope profile(ProfileSection::AI);
    rebuildGrid();

    // The player, seen less far while crouching or lying down (unless already heard).
    float p = std::numeric_limits<float>::infinity();
    float r = range;
    const PlayerStance stance = asker.playerStance();
    if (stance != PlayerStance::Absent && asker.playerTransform) {
        p = glm::length(asker.playerTransform->position() - position);
        // With a range of 100 and the default sneakRangeMod of 0.4, a crouching player counts
        // within 40 and a prone one within 30.
        if (!asker.heardPlayer) {
            if (stance == PlayerStance::Crouching) r = range * asker.sneakRangeMod;
            else if (stance == PlayerStance::Prone) r = range * asker.sneakRangeMod * 0.75f;
        }
    }

    // The nearest hostile soldier nearer than the range.
    float bestD = range;
    const int best = faction >= 1 && faction <= 3
                         ? grid_.nearest(position, range,
                                         [&](int id) {
                                             NPCRecord* n = live_[size_t(id)];
                                             return n != &asker && hostile(faction, n->factionNum);
                                         },
                                         &bestD)
                         : -1;
    // With no foe found this is the full range, so only r limits the player. A player exactly as
    // far away as a foe loses to it, as the test below is strict.
    const float n = best >= 0 ? bestD : range;

    // A hunter always takes the player.
    if ((faction != 1 && p < r && p < n) || (asker.huntPlayer && stance != PlayerStance::Absent)) {
        // Faction 1 gets here only as a hunter, for whom distance is not weighed.
        asker.pickPlayer();
        return;
    }
    // With nobody in reach nothing is written, so the asker keeps the target it had.
    if (best >= 0) asker.pick(*live_[size_t(best)]);
}

void NPCRegistry::onPointUsed(const Vec3& point) {
    bool spoke = false;
    for (size_t i = 0; i < Npcs.size(); ++i) {
        NPCRecord* n = Npcs[i].get();
        if (!n || !n->isActiveAndEnabled()) continue;
        if (n->factionNum != 1 || n->leadPlayer || !(n->followPlayer || n->orderedMove)) continue;
        n->sendTo(point);
        // One soldier at most speaks for each order, so a group does not talk over itself.
        if (!spoke && (n->moveToFx1 || n->moveToFx2)) {
            spoke = true;
            const AudioClipRef& clip = Random::value() > 0.5f ? n->moveToFx1 : n->moveToFx2;
            if (n->vocalFx && clip) {
                n->vocalFx->spatialBlend = 0;
                n->vocalFx->pitch = Random::range(0.94f, 1.0f);
                n->vocalFx->playOneShot(clip);
            }
        }
    }
}

}  // namespace kit
