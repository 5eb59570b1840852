#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "LongLogs.h"

// This program replaces the C allocator with glibc's own plus a count of the bytes every
// live block holds (its usable size), so that a load's heap is measured exactly: operator new,
// the containers and the plain malloc blocks of the message texts all come through here.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<std::size_t> g_liveBytes{0};

void* Counted(void* p) {
    if (p) g_liveBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}

void Uncount(void* p) {
    if (p) g_liveBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}

}  // namespace

std::size_t HeapBytes() { return g_liveBytes.load(std::memory_order_relaxed); }

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t n, std::size_t size) { return Counted(__libc_calloc(n, size)); }
void free(void* p) {
    Uncount(p);
    __libc_free(p);
}
void* realloc(void* p, std::size_t size) {
    const std::size_t before = p ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, size);
    if (q || size == 0) {
        g_liveBytes.fetch_sub(before, std::memory_order_relaxed);
        Counted(q);
    }
    return q;
}
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (!p && size != 0) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
