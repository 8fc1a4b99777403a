/*
 * Hands out table slots to objects and takes them back, chaining freed slots through nextFree so
 * the latest freed is reused first.
 */
#include "platform/engine/Object.h"

namespace engine {

uint32_t& ObjectTable::freeHead() {
    static uint32_t head = 0;
    return head;
}
size_t& ObjectTable::live() {
    static size_t n = 0;
    return n;
}

Handle ObjectTable::add(Object* object) {
    auto& s = slots();
    uint32_t index = freeHead();
    // Index 0 is the null handle, so it can also mark the end of the free list.
    if (index != 0) {
        freeHead() = s[index].nextFree;
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].object = object;
    ++live();
    return {index, s[index].generation};
}

void ObjectTable::remove(Handle handle) {
    auto& s = slots();
    if (handle.index == 0 || handle.index >= s.size()) return;
    Slot& slot = s[handle.index];
    // A second remove with an old handle stops here; otherwise it would free the slot's new owner.
    if (slot.generation != handle.generation) return;
    slot.object = nullptr;
    // Skip 0 on wrap so a stale handle can never match a reused slot by accident.
    if (++slot.generation == 0) slot.generation = 1;
    slot.nextFree = freeHead();
    freeHead() = handle.index;
    --live();
}

size_t ObjectTable::liveCount() { return live(); }

}  // namespace engine
