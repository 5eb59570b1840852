#pragma once
#include <cstddef>

// Which sanitizer is built in, told the same way for both compilers: GCC defines
// __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang answers __has_feature. Memory the program
// hands out from blocks of its own is poisoned while nobody holds it, so that AddressSanitizer
// watches it as it does the heap.
#if defined(__SANITIZE_ADDRESS__)
#define TAVRINOX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRINOX_ASAN 1
#endif
#endif
#ifndef TAVRINOX_ASAN
#define TAVRINOX_ASAN 0
#endif

#if defined(__SANITIZE_THREAD__)
#define TAVRINOX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVRINOX_TSAN 1
#endif
#endif
#ifndef TAVRINOX_TSAN
#define TAVRINOX_TSAN 0
#endif

#if TAVRINOX_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

inline constexpr bool kAddressSanitizer = TAVRINOX_ASAN != 0;
inline constexpr bool kThreadSanitizer = TAVRINOX_TSAN != 0;

// Bytes no one may touch until they are handed out again; nothing without the sanitizer.
inline void PoisonBytes(const void* p, std::size_t bytes) {
#if TAVRINOX_ASAN
    ASAN_POISON_MEMORY_REGION(p, bytes);
#else
    (void)p;
    (void)bytes;
#endif
}

inline void UnpoisonBytes(const void* p, std::size_t bytes) {
#if TAVRINOX_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace platform
