/*
 * Keeps points in reusable slots and chains those of the same hash bucket through next and prev
 * indices. A handle is a slot index, so it survives growth of the item storage and of the bucket
 * table. Adding, moving and removing touch only the chains involved, except when growth relinks
 * everything.
 */
#include "platform/engine/physics/SpatialGrid.h"

namespace engine {

// The bucket count starts at a power of two and only doubles, because bucketOf masks with size -
// 1.
SpatialGrid::SpatialGrid(float cellSize) : cell_(cellSize > 0.01f ? cellSize : 0.01f) { buckets_.assign(64, -1); }

int SpatialGrid::add(Vec3 position) {
    int id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = int(items_.size());
        items_.emplace_back();
    }
    Item& it = items_[size_t(id)];
    it.pos = position;
    it.x = coord(position.x);
    it.z = coord(position.z);
    // Ties go by this counter, not by slot, since a reused slot may have a low index.
    it.order = nextOrder_++;
    // Must be set before a rehash, which links live items only and so links this one too. The 33rd
    // item gives 66 > 64 and grows to 128 buckets.
    it.live = true;
    ++live_;
    // Keep about two buckets per item so chains stay short.
    if (size_t(live_) * 2 > buckets_.size()) rehash(buckets_.size() * 2);
    else link(id);
    return id;
}

void SpatialGrid::reserve(size_t items) {
    items_.reserve(items);
    // Covers later removals, which push onto this list.
    free_.reserve(items);
    size_t b = buckets_.size();
    while (items * 2 > b) b *= 2;
    if (b != buckets_.size()) rehash(b);
}

void SpatialGrid::move(int id, Vec3 position) {
    if (!contains(id)) return;
    Item& it = items_[size_t(id)];
    it.pos = position;
    int x = coord(position.x), z = coord(position.z);
    if (x == it.x && z == it.z) return;
    // Unlink before changing the cell, as the old cell locates the chain head.
    unlink(id);
    it.x = x;
    it.z = z;
    link(id);
}

void SpatialGrid::remove(int id) {
    if (!contains(id)) return;
    unlink(id);
    items_[size_t(id)].live = false;
    free_.push_back(id);
    --live_;
}

// Old handles become invalid, while the order counter runs on.
void SpatialGrid::clear() {
    items_.clear();
    free_.clear();
    std::fill(buckets_.begin(), buckets_.end(), -1);
    live_ = 0;
}

void SpatialGrid::link(int id) {
    Item& it = items_[size_t(id)];
    int32_t& head = buckets_[bucketOf(it.x, it.z)];
    it.prev = -1;
    it.next = head;
    if (head >= 0) items_[size_t(head)].prev = id;
    head = id;
}

void SpatialGrid::unlink(int id) {
    Item& it = items_[size_t(id)];
    if (it.prev >= 0) items_[size_t(it.prev)].next = it.next;
    else buckets_[bucketOf(it.x, it.z)] = it.next;
    if (it.next >= 0) items_[size_t(it.next)].prev = it.prev;
    it.next = it.prev = -1;
}

void SpatialGrid::rehash(size_t buckets) {
    buckets_.assign(buckets, -1);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].live) link(int(i));
}

}  // namespace engine
