/*
 * Hands out blocks from free lists, one per size class, refilled by slabs cut into equal blocks.
 * take() rounds the size up to a class and pops that list, calling grow() when it is empty; both
 * forms of give() push a pooled block back on the list of its class. A free block holds the list's
 * link in its own first bytes.
 */
#include "platform/engine/BlockPool.h"

// g++ says AddressSanitizer is on with a macro, clang with a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORTIE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SORTIE_ASAN 1
#endif
#if defined(SORTIE_ASAN)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <new>

namespace engine {

namespace {
void poison(void* block, std::size_t bytes, std::size_t link, bool on) {
#if defined(SORTIE_ASAN)
    char* p = static_cast<char*>(block) + link;
    if (on) ASAN_POISON_MEMORY_REGION(p, bytes - link);
    else ASAN_UNPOISON_MEMORY_REGION(p, bytes - link);
#else
    (void)block, (void)bytes, (void)link, (void)on;
#endif
}
}  // namespace

BlockPool::BlockPool(std::size_t classBytes, std::size_t classes, std::size_t firstSlab)
    : classBytes_(std::max(classBytes, sizeof(Free))),
      classes_(classes),
      firstSlab_(std::max<std::size_t>(firstSlab, 1)),
      free_(classes, nullptr),
      made_(classes, 0) {
    slabs_.reserve(4 * classes);  // a class doubles a few times at most: its slabs' list never grows mid-game
}

void* BlockPool::take(std::size_t size) {
    const std::size_t c = classOf(size);
    if (c > classes_) return ::operator new(size);
    const std::size_t bytes = c * classBytes_;
    if (!free_[c - 1]) grow(c);
    Free* f = free_[c - 1];
    free_[c - 1] = f->next;
    poison(f, bytes, 0, false);
    return f;
}

void BlockPool::prepare(std::size_t upToBytes) {
    for (std::size_t c = 1; c <= classes_ && c * classBytes_ <= upToBytes; ++c)
        if (made_[c - 1] == 0) grow(c);
}

void BlockPool::grow(std::size_t c) {
    const std::size_t bytes = c * classBytes_;
    // As many as the class already has: with a first slab of 8 the slabs are 8, 8, 16 and 32
    // blocks, and the total runs 8, 16, 32, 64.
    const std::size_t n = std::max(firstSlab_, made_[c - 1]);
    char* slab = static_cast<char*>(::operator new(bytes * n));
    slabs_.insert(std::upper_bound(slabs_.begin(), slabs_.end(), slab,
                                   [](char* p, const Slab& s) { return p < s.begin; }),
                  Slab{slab, slab + bytes * n, c});
    for (std::size_t i = n; i-- > 0;) push(slab + i * bytes, c);
    made_[c - 1] += n;
}

void BlockPool::push(void* block, std::size_t c) noexcept {
    auto* f = static_cast<Free*>(block);
    f->next = free_[c - 1];
    free_[c - 1] = f;
    poison(f, c * classBytes_, sizeof(Free), true);
}

// size has to fall in the same class as the one given to take(), or the block joins a list of
// another length.
void BlockPool::give(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = classOf(size);
    if (c > classes_) {
        ::operator delete(block);
        return;
    }
    push(block, c);
}

void BlockPool::give(void* block) noexcept {
    if (!block) return;
    auto* p = static_cast<char*>(block);
    // upper_bound() finds the first slab starting beyond p, so the one before it is the sole slab
    // that can hold p; this relies on grow() inserting in address order.
    auto it = std::upper_bound(slabs_.begin(), slabs_.end(), p, [](char* q, const Slab& s) { return q < s.begin; });
    if (it == slabs_.begin() || p >= std::prev(it)->end) {
        ::operator delete(block);
        return;
    }
    push(block, std::prev(it)->cls);
}

}  // namespace engine
