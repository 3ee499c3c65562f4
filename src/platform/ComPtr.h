// Owner of one COM interface pointer: released on destruction, move-only.
#pragma once
#include <unknwn.h>

#include <utility>

template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    explicit ComPtr(T* p) noexcept : FPtr(p) {}  // takes over a reference the caller owns
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : FPtr(other.release()) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const noexcept { return FPtr; }
    T* operator->() const noexcept { return FPtr; }
    explicit operator bool() const noexcept { return FPtr != nullptr; }
    T* release() noexcept { return std::exchange(FPtr, nullptr); }
    void reset(T* p = nullptr) noexcept {
        T* old = std::exchange(FPtr, p);
        if (old) old->Release();
    }
    // Releases the held pointer and returns the address for an API to fill.
    T** put() noexcept {
        reset();
        return &FPtr;
    }
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

private:
    T* FPtr = nullptr;
};
