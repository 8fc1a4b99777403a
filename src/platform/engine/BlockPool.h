#pragma once
// Free lists by size class for small blocks that come and go mid-game (routine frames,
// the physics library's nodes and handles): what is given back is kept for the next of its
// size, so a steady game asks the heap for none. A class with none free doubles in one
// slab, so growth is rare and early; slabs stay for the program's life. Blocks larger than
// the biggest class go straight to the heap. Under AddressSanitizer a block on a free list
// is poisoned past its link, so a use after the end is still caught.
#include <cstddef>
#include <vector>

namespace engine {

class BlockPool {
public:
    // Classes of `classBytes`, `classBytes * 2`, ... up to `classBytes * classes`; a new
    // class starts with a slab of `firstSlab` blocks.
    BlockPool(std::size_t classBytes, std::size_t classes, std::size_t firstSlab);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* take(std::size_t size);
    // Makes the first slab of every class up to `upToBytes` now, so that the first block of
    // a size never met before (a routine first run mid-fight) does not reach the heap.
    void prepare(std::size_t upToBytes);
    // The size it was taken with, when the caller knows it.
    void give(void* block, std::size_t size) noexcept;
    // The size found from the slab it lies in (a block from the heap goes back there).
    void give(void* block) noexcept;

private:
    struct Free {
        Free* next;
    };
    struct Slab {
        char *begin, *end;
        std::size_t cls;
    };
    std::size_t classOf(std::size_t size) const { return (size == 0 ? 1 : size + classBytes_ - 1) / classBytes_; }
    void push(void* block, std::size_t cls) noexcept;
    void grow(std::size_t cls);

    std::size_t classBytes_, classes_, firstSlab_;
    std::vector<Free*> free_;
    std::vector<std::size_t> made_;  // of each class, in use or free
    std::vector<Slab> slabs_;        // by address
};

}  // namespace engine
