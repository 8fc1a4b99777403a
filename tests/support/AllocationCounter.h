#pragma once
// Include in exactly one source of a test program: it hooks the allocator.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// Counts heap allocations while a window is open (this test program only), the libraries'
// own included (the physics, the mixer): under AddressSanitizer its allocator hook sees
// every malloc and new; without it, this program's malloc family stands in front of the C
// library's, which new goes through too.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
inline void counted() {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// g++ says AddressSanitizer is on with a macro, clang with a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORTIE_ALLOCATION_COUNTER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SORTIE_ALLOCATION_COUNTER_ASAN)
// From the sanitizer runtime (its header ships with clang only).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
namespace {
void onMalloc(const volatile void*, size_t) { counted(); }
void onFree(const volatile void*) {}
const int g_hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace
#else
// The C library's own entry points, which its malloc family forwards to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* malloc(size_t n) {
    counted();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    counted();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    counted();
    return __libc_realloc(p, n);
}
void* memalign(size_t alignment, size_t n) {
    counted();
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
    counted();
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    counted();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return 22;  // EINVAL
    void* p = __libc_memalign(alignment, n);
    if (!p && n) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}
#endif
