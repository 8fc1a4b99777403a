// The browser build counts its heap allocations, as the desktop benchmarks do with their
// hooks: the allocator's entry points are replaced by counting ones over the toolchain's
// own (it exports them under emscripten_builtin_* for this).
#include <emscripten.h>
#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

extern "C" {
void* emscripten_builtin_malloc(size_t);
void emscripten_builtin_free(void*);
void* emscripten_builtin_memalign(size_t, size_t);

static unsigned long long g_allocations = 0;

void* malloc(size_t n) {
    ++g_allocations;
    return emscripten_builtin_malloc(n);
}
void free(void* p) { emscripten_builtin_free(p); }
void* calloc(size_t n, size_t size) {
    if (size && n > size_t(-1) / size) return nullptr;
    ++g_allocations;
    void* p = emscripten_builtin_malloc(n * size);
    if (p) std::memset(p, 0, n * size);
    return p;
}
void* realloc(void* p, size_t n) {
    if (!p) return malloc(n);
    if (n == 0) {
        free(p);
        return nullptr;
    }
    const size_t had = malloc_usable_size(p);
    if (n <= had) return p;  // it fits where it is
    ++g_allocations;
    void* q = emscripten_builtin_malloc(n);
    if (!q) return nullptr;
    std::memcpy(q, p, had);
    emscripten_builtin_free(p);
    return q;
}
void* memalign(size_t align, size_t n) {
    ++g_allocations;
    return emscripten_builtin_memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) {
    if (align < sizeof(void*) || (align & (align - 1))) return EINVAL;
    void* p = memalign(align, n);
    if (!p && n) return ENOMEM;
    *out = p;
    return 0;
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }

// Heap allocations since the start, for the page's measurements.
EMSCRIPTEN_KEEPALIVE double sortie_allocations() { return double(g_allocations); }
}
