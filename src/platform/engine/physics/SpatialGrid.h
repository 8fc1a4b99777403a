#pragma once
// Points binned into square cells on the ground plane, for "who is near here" queries.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

// A query costs the cells around the point, not the whole list, so N askers cost
// O(N) rather than O(N^2). Distances are full 3D; cells are x/z only. Storage
// grows with the item count and is reused after that: moves and queries allocate
// nothing. Items are ordered by when they were added, and a tie in distance goes
// to the earlier one (a list scanned front to back picks the same).
class SpatialGrid {
public:
    explicit SpatialGrid(float cellSize = 5.f);

    float cellSize() const { return cell_; }
    int add(Vec3 position);  // a handle, stable until removed
    void move(int id, Vec3 position);
    void remove(int id);
    void clear();
    // Room for `items` at once, so adding up to that many allocates nothing.
    void reserve(size_t items);
    bool contains(int id) const { return id >= 0 && id < int(items_.size()) && items_[size_t(id)].live; }
    Vec3 position(int id) const { return items_[size_t(id)].pos; }
    int size() const { return live_; }

    // Calls fn(id, distanceSquared) for every item with distance < radius.
    template <class Fn>
    void forEachWithin(Vec3 center, float radius, Fn&& fn) const {
        if (!(radius > 0) || live_ == 0) return;
        const float r2 = radius * radius;
        int cx = coord(center.x), cz = coord(center.z);
        int reach = reachOf(radius);
        if (reach < 0) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].live && dist2(items_[i].pos, center) < r2) fn(int(i), dist2(items_[i].pos, center));
            return;
        }
        for (int z = cz - reach; z <= cz + reach; ++z)
            for (int x = cx - reach; x <= cx + reach; ++x)
                visitCell(x, z, [&](int id, const Item& it) {
                    float d2 = dist2(it.pos, center);
                    if (d2 < r2) fn(id, d2);
                });
    }

    // The nearest item with distance < range that accept(id) keeps; -1 when none.
    // Searches outward ring by ring and stops once no farther ring can do better.
    template <class Accept>
    int nearest(Vec3 center, float range, Accept&& accept, float* distance = nullptr) const {
        int best = -1;
        float bestD2 = range * range;
        uint64_t bestOrder = 0;
        if (!(range > 0) || live_ == 0) return -1;
        int cx = coord(center.x), cz = coord(center.z);
        int reach = reachOf(range);
        auto consider = [&](int id, const Item& it) {
            float d2 = dist2(it.pos, center);
            // Strictly inside the range; at an equal distance the earlier item wins.
            bool better = d2 < bestD2 || (best >= 0 && d2 == bestD2 && it.order < bestOrder);
            if (!better || !accept(id)) return;
            best = id, bestD2 = d2, bestOrder = it.order;
        };
        if (reach < 0) {
            for (size_t i = 0; i < items_.size(); ++i)
                if (items_[i].live) consider(int(i), items_[i]);
            if (best >= 0 && distance) *distance = std::sqrt(bestD2);
            return best;
        }
        for (int k = 0; k <= reach; ++k) {
            if (k > 0 && best >= 0) {
                // Every point of ring k is at least (k - 1) cells away horizontally.
                float gap = float(k - 1) * cell_;
                if (gap * gap > bestD2) break;
            }
            if (k == 0) {
                visitCell(cx, cz, consider);
                continue;
            }
            for (int x = cx - k; x <= cx + k; ++x) {
                visitCell(x, cz - k, consider);
                visitCell(x, cz + k, consider);
            }
            for (int z = cz - k + 1; z <= cz + k - 1; ++z) {
                visitCell(cx - k, z, consider);
                visitCell(cx + k, z, consider);
            }
        }
        if (best >= 0 && distance) *distance = std::sqrt(bestD2);
        return best;
    }

private:
    // Cells either way a query looks; -1 when a plain scan of the items is cheaper
    // (a range of many cells over few items).
    int reachOf(float range) const {
        float cells = std::ceil(range / cell_);
        if (!(cells < 4096)) return -1;
        int reach = int(cells);
        float visited = float(2 * reach + 1) * float(2 * reach + 1);
        return visited > 2.f * float(live_) + 64 ? -1 : reach;
    }
    struct Item {
        Vec3 pos{0};
        int32_t x = 0, z = 0;  // cell
        int32_t next = -1, prev = -1;  // within the bucket
        uint64_t order = 0;
        bool live = false;
    };

    static float dist2(Vec3 a, Vec3 b) {
        Vec3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z;
    }
    int coord(float v) const {
        float c = std::floor(v / cell_);
        return int(std::clamp(c, -1e8f, 1e8f));
    }
    size_t bucketOf(int x, int z) const {
        uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(z) * 19349663u;
        return size_t(h) & (buckets_.size() - 1);
    }
    template <class Fn>
    void visitCell(int x, int z, Fn&& fn) const {
        for (int id = buckets_[bucketOf(x, z)]; id >= 0;) {
            const Item& it = items_[size_t(id)];
            if (it.x == x && it.z == z) fn(id, it);
            id = it.next;
        }
    }
    void link(int id);
    void unlink(int id);
    void rehash(size_t buckets);

    float cell_;
    std::vector<Item> items_;
    std::vector<int32_t> buckets_;
    std::vector<int32_t> free_;
    uint64_t nextOrder_ = 0;
    int live_ = 0;
};

}  // namespace engine
