#pragma once
#include <memory>
#include <new>
#include <utility>

// A new object, or none when memory is exhausted: the match data goes on without it.
template <typename T, typename... Args>
std::unique_ptr<T> TryMake(Args&&... args) {
    try {
        return std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
