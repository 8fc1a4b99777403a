#include "platform/kit/NPCRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Runtime.h"
#include "platform/kit/NPCRecord.h"

namespace kit {

using namespace engine;

void NPCRegistry::reflect(TypeBuilder<NPCRegistry>& t) {
    t.field("Npcs", &NPCRegistry::Npcs)
        .field("gridCellSize", &NPCRegistry::gridCellSize)
        .property("liveCount", &NPCRegistry::liveCount)
        .method("MoveOrder", &NPCRegistry::MoveOrder);
}

bool NPCRegistry::hostile(int own, int other) {
    switch (own) {
        case 1: return other == 2 || other == 3;
        case 2: return other == 1 || other == 3;
        case 3: return other == 1 || other == 2;
        default: return false;
    }
}

void NPCRegistry::Register(NPCRecord& npc) {
    for (auto& n : Npcs)
        if (n.get() == &npc) return;
    Npcs.push_back(Ref<NPCRecord>(npc));
    builtFrame_ = ~0ull;
}

void NPCRegistry::Unregister(NPCRecord& npc) {
    std::erase_if(Npcs, [&](const Ref<NPCRecord>& n) { return !n || n.get() == &npc; });
    builtFrame_ = ~0ull;
}

int NPCRegistry::liveCount() const {
    int n = 0;
    for (auto& r : Npcs)
        if (r && r->isActiveAndEnabled()) ++n;
    return n;
}

int NPCRegistry::cellSlot(int cx, int cz) const {
    uint32_t h = uint32_t(cx) * 73856093u ^ uint32_t(cz) * 19349663u;
    return int(h & uint32_t(cells_.size() - 1));
}

void NPCRegistry::rebuildGrid() {
    const uint64_t frame = time().frameCount;
    if (builtFrame_ == frame) return;
    builtFrame_ = frame;
    ++stamp_;
    live_.clear();
    pos_.clear();
    order_.clear();
    for (size_t i = 0; i < Npcs.size(); ++i) {
        NPCRecord* n = Npcs[i].get();
        if (!n || !n->isActiveAndEnabled()) continue;
        live_.push_back(n);
        pos_.push_back(n->position());
        order_.push_back(int(i));
    }
    size_t want = 64;
    while (want < live_.size() * 2) want *= 2;
    if (cells_.size() < want) cells_.assign(want, Cell{});
    next_.assign(live_.size(), -1);
    const float inv = 1.0f / std::max(gridCellSize, 1.0f);
    minCx_ = minCz_ = std::numeric_limits<int>::max();
    maxCx_ = maxCz_ = std::numeric_limits<int>::min();
    for (size_t i = 0; i < live_.size(); ++i) {
        int cx = int(std::floor(pos_[i].x * inv)), cz = int(std::floor(pos_[i].z * inv));
        minCx_ = std::min(minCx_, cx), maxCx_ = std::max(maxCx_, cx);
        minCz_ = std::min(minCz_, cz), maxCz_ = std::max(maxCz_, cz);
        // Open addressing: a cell's slot is the first free one or the one already holding it.
        int s = cellSlot(cx, cz);
        while (cells_[size_t(s)].stamp == stamp_ && (cells_[size_t(s)].cx != cx || cells_[size_t(s)].cz != cz))
            s = (s + 1) & int(cells_.size() - 1);
        Cell& c = cells_[size_t(s)];
        if (c.stamp != stamp_) c = Cell{-1, cx, cz, stamp_};
        // Chains keep the registry's order, so equal distances go to the earlier entry.
        next_[i] = c.head;
        c.head = int(i);
    }
}

void NPCRegistry::closestTarget(GameObject& askerObject, NPCRecord& asker, Vec3 position, float range, int faction) {
    (void)askerObject;
    rebuildGrid();

    // The player, seen less far while crouching or lying down (unless already heard).
    float p = std::numeric_limits<float>::infinity();
    float r = range;
    const PlayerStance stance = asker.playerStance();
    if (stance != PlayerStance::Absent && asker.playerTransform) {
        p = glm::length(asker.playerTransform->position() - position);
        if (!asker.heardPlayer) {
            if (stance == PlayerStance::Crouching) r = range * asker.sneakRangeMod;
            else if (stance == PlayerStance::Prone) r = range * asker.sneakRangeMod * 0.75f;
        }
    }

    // The nearest hostile soldier nearer than the range: rings of cells outward.
    int best = -1;
    float bestD = range;
    int bestOrder = std::numeric_limits<int>::max();
    bool anyHostileFaction = faction >= 1 && faction <= 3;
    if (anyHostileFaction && !live_.empty() && range > 0) {
        const float cell = std::max(gridCellSize, 1.0f);
        const int cx0 = int(std::floor(position.x / cell)), cz0 = int(std::floor(position.z / cell));
        const int maxRing = std::max({cx0 - minCx_, maxCx_ - cx0, cz0 - minCz_, maxCz_ - cz0, 0});
        for (int ring = 0; ring <= maxRing; ++ring) {
            // Nothing in this ring can be nearer than (ring - 1) cells.
            if (ring >= 1 && float(ring - 1) * cell > std::min(bestD, range)) break;
            for (int dx = -ring; dx <= ring; ++dx)
                for (int dz = -ring; dz <= ring; ++dz) {
                    if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
                    const int cx = cx0 + dx, cz = cz0 + dz;
                    if (cx < minCx_ || cx > maxCx_ || cz < minCz_ || cz > maxCz_) continue;
                    int s = cellSlot(cx, cz);
                    while (cells_[size_t(s)].stamp == stamp_ &&
                           (cells_[size_t(s)].cx != cx || cells_[size_t(s)].cz != cz))
                        s = (s + 1) & int(cells_.size() - 1);
                    const Cell& c = cells_[size_t(s)];
                    if (c.stamp != stamp_) continue;
                    for (int i = c.head; i >= 0; i = next_[size_t(i)]) {
                        NPCRecord* n = live_[size_t(i)];
                        if (n == &asker || !hostile(faction, n->factionNum)) continue;
                        const float d = glm::length(pos_[size_t(i)] - position);
                        // Strict: at an equal distance the earlier entry of the list stays.
                        if (d < bestD || (d == bestD && best >= 0 && order_[size_t(i)] < bestOrder)) {
                            if (!(d < range)) continue;
                            best = i;
                            bestD = d;
                            bestOrder = order_[size_t(i)];
                        }
                    }
                }
        }
    }
    const float n = best >= 0 ? bestD : range;

    // A hunter always takes the player.
    if ((faction != 1 && p < r && p < n) || (asker.huntPlayer && stance != PlayerStance::Absent)) {
        asker.targetPlayerBody();
        asker.TargetAIComponent.reset();
        return;
    }
    if (best >= 0) {
        NPCRecord* t = live_[size_t(best)];
        asker.TargetAIComponent = Ref<NPCRecord>(t);
        asker.targetEyeHeight = t->eyeHeight;
        asker.target = t->myTransform ? t->myTransform : Ref<Transform>(t->transform());
        const Transform& tt = *asker.target;
        asker.lastVisibleTargetPosition = tt.position() + tt.up() * t->eyeHeight;
    }
}

void NPCRegistry::onPointUsed(const Vec3& point) {
    bool spoke = false;
    for (size_t i = 0; i < Npcs.size(); ++i) {
        NPCRecord* n = Npcs[i].get();
        if (!n || !n->isActiveAndEnabled()) continue;
        if (n->factionNum != 1 || n->leadPlayer || !(n->followPlayer || n->orderedMove)) continue;
        n->GoToPosition(point, true);
        n->followPlayer = false;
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
