// Move-only owners for Win32 handles: one template, one traits struct per handle kind.
#pragma once
#include <windows.h>

#include <utility>

template <typename Traits>
class unique_any {
public:
    using pointer = typename Traits::type;

    unique_any() noexcept = default;
    explicit unique_any(pointer value) noexcept : FValue(value) {}
    unique_any(const unique_any&) = delete;
    unique_any& operator=(const unique_any&) = delete;
    unique_any(unique_any&& other) noexcept : FValue(other.release()) {}
    unique_any& operator=(unique_any&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    ~unique_any() { reset(); }

    pointer get() const noexcept { return FValue; }
    explicit operator bool() const noexcept { return FValue != Traits::invalid(); }
    // Gives up ownership without closing.
    pointer release() noexcept { return std::exchange(FValue, Traits::invalid()); }
    // Closes the held handle (if any) and takes the new one.
    void reset(pointer value = Traits::invalid()) noexcept {
        pointer old = std::exchange(FValue, value);
        if (old != Traits::invalid()) Traits::close(old);
    }
    // Closes the held handle and returns the address for an API to fill.
    pointer* put() noexcept {
        reset();
        return &FValue;
    }

private:
    pointer FValue = Traits::invalid();
};

struct HandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::CloseHandle(h); }
};
struct FileHandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(type h) noexcept { ::CloseHandle(h); }
};
struct FindHandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static void close(type h) noexcept { ::FindClose(h); }
};
struct HkeyTraits {
    using type = HKEY;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::RegCloseKey(h); }
};
struct HmoduleTraits {
    using type = HMODULE;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::FreeLibrary(h); }
};
struct GdiObjectTraits {
    using type = HGDIOBJ;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::DeleteObject(h); }
};

using unique_handle = unique_any<HandleTraits>;          // process, thread, event, pipe handles
using unique_hfile = unique_any<FileHandleTraits>;       // CreateFileW results
using unique_hfind = unique_any<FindHandleTraits>;       // FindFirstFileW results
using unique_hkey = unique_any<HkeyTraits>;
using unique_hmodule = unique_any<HmoduleTraits>;
using unique_hgdiobj = unique_any<GdiObjectTraits>;
