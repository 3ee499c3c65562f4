// Move-only owners for Win32 resources: one template, one traits struct per resource kind. A traits
// struct names the stored type, its empty value and how to free it; every owner offers get, release,
// reset and put. Kinds that belong to one area (WinHTTP, ODBC, sockets, icons) declare their traits
// beside that area's code.
#pragma once
#include <windows.h>
#include <objbase.h>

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
    // Member access for owners of pointers to objects (COM interfaces).
    pointer operator->() const noexcept { return FValue; }
    explicit operator bool() const noexcept { return !(FValue == Traits::invalid()); }
    // Gives up ownership without freeing.
    pointer release() noexcept { return std::exchange(FValue, Traits::invalid()); }
    // Frees the held resource (if any) and takes the new one.
    void reset(pointer value = Traits::invalid()) noexcept {
        pointer old = std::exchange(FValue, value);
        if (!(old == Traits::invalid())) Traits::close(old);
    }
    // Frees the held resource and returns the address for an API to fill.
    pointer* put() noexcept {
        reset();
        return &FValue;
    }
    // put() for APIs that fill a void** (QueryInterface, CoCreateInstance).
    void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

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
// Memory the system allocated for the caller with LocalAlloc (FormatMessageW's buffer, for one).
template <typename T>
struct LocalMemoryTraits {
    using type = T*;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { ::LocalFree(p); }
};
// Memory from the COM task allocator (shell item lists, strings returned by COM calls).
template <typename T>
struct CoTaskMemoryTraits {
    using type = T*;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { ::CoTaskMemFree(p); }
};
// The process's environment block (GetEnvironmentStringsW).
struct EnvironmentBlockTraits {
    using type = wchar_t*;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { ::FreeEnvironmentStringsW(p); }
};
// One reference to a COM object.
template <typename T>
struct ComTraits {
    using type = T*;
    static type invalid() noexcept { return nullptr; }
    static void close(type p) noexcept { p->Release(); }
};
// Pens, brushes, bitmaps, fonts and regions, typed so no cast is needed where they are used.
template <typename H>
struct GdiObjectTraits {
    using type = H;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::DeleteObject(h); }
};
// A memory device context (CreateCompatibleDC).
struct MemoryDcTraits {
    using type = HDC;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::DeleteDC(h); }
};
// A window's device context (GetDC), given back with the window it came from.
struct WindowDc {
    HWND Window = nullptr;
    HDC Dc = nullptr;
    bool operator==(const WindowDc&) const = default;
};
struct WindowDcTraits {
    using type = WindowDc;
    static type invalid() noexcept { return {}; }
    static void close(type h) noexcept { ::ReleaseDC(h.Window, h.Dc); }
};
// The device context of one WM_PAINT (BeginPaint), ended with EndPaint.
struct PaintDc {
    HWND Window = nullptr;
    PAINTSTRUCT Paint{};
    bool operator==(const PaintDc& other) const { return Window == other.Window && Paint.hdc == other.Paint.hdc; }
};
struct PaintDcTraits {
    using type = PaintDc;
    static type invalid() noexcept { return {}; }
    static void close(type h) noexcept { ::EndPaint(h.Window, &h.Paint); }
};
// An object selected into a device context, with the one it replaced, which is selected back.
struct SelectedObject {
    HDC Dc = nullptr;
    HGDIOBJ Previous = nullptr;
    bool operator==(const SelectedObject&) const = default;
};
struct SelectedObjectTraits {
    using type = SelectedObject;
    static type invalid() noexcept { return {}; }
    static void close(type h) noexcept { ::SelectObject(h.Dc, h.Previous); }
};

using unique_handle = unique_any<HandleTraits>;          // process, thread, event, pipe handles
using unique_hfile = unique_any<FileHandleTraits>;       // CreateFileW results
using unique_hfind = unique_any<FindHandleTraits>;       // FindFirstFileW results
using unique_hkey = unique_any<HkeyTraits>;
using unique_hmodule = unique_any<HmoduleTraits>;
using unique_environment_block = unique_any<EnvironmentBlockTraits>;
template <typename T>
using unique_hlocal_ptr = unique_any<LocalMemoryTraits<T>>;
template <typename T>
using unique_cotaskmem_ptr = unique_any<CoTaskMemoryTraits<T>>;
template <typename T>
using ComPtr = unique_any<ComTraits<T>>;
using unique_hgdiobj = unique_any<GdiObjectTraits<HGDIOBJ>>;
using unique_hbrush = unique_any<GdiObjectTraits<HBRUSH>>;
using unique_hpen = unique_any<GdiObjectTraits<HPEN>>;
using unique_hbitmap = unique_any<GdiObjectTraits<HBITMAP>>;
using unique_hfont = unique_any<GdiObjectTraits<HFONT>>;
using unique_hdc = unique_any<MemoryDcTraits>;
using unique_hdc_window = unique_any<WindowDcTraits>;
using unique_hdc_paint = unique_any<PaintDcTraits>;
using unique_select_object = unique_any<SelectedObjectTraits>;

// The device context of a window (the whole screen for a null window); empty when GetDC fails.
inline unique_hdc_window GetWindowDc(HWND window) noexcept {
    HDC dc = ::GetDC(window);
    return dc ? unique_hdc_window(WindowDc{window, dc}) : unique_hdc_window();
}
// BeginPaint for the window; the owner calls EndPaint. Empty when BeginPaint fails.
inline unique_hdc_paint BeginPaintScoped(HWND window) noexcept {
    PaintDc paint{window, {}};
    return ::BeginPaint(window, &paint.Paint) ? unique_hdc_paint(paint) : unique_hdc_paint();
}
// Selects obj into dc; the owner selects the previous object back. Empty when the selection fails.
inline unique_select_object SelectObjectScoped(HDC dc, HGDIOBJ obj) noexcept {
    HGDIOBJ previous = ::SelectObject(dc, obj);
    return unique_select_object(previous && previous != HGDI_ERROR ? SelectedObject{dc, previous} : SelectedObject{});
}
