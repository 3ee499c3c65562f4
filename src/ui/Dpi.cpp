/*
 * Answers DPI questions with whatever the running system offers. The newer functions are looked up
 * by name on first use and kept in function-local statics, so a system that lacks one can still
 * run the program. WindowDpi asks the window, then its monitor, then the system DPI; a zero from
 * one step means the next is asked.
 */
#include "ui/Dpi.h"

#include "platform/SystemLibrary.h"
#include "platform/UniqueHandle.h"

namespace ui {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int /*MONITOR_DPI_TYPE*/, UINT*, UINT*);
constexpr int MdtEffectiveDpi = 0;

template <typename Fn>
Fn User32(const char* name) noexcept {
    return SystemLibrary::Function<Fn>(L"user32.dll", name);
}

// Windows 8.1's per-monitor DPI, from shcore.dll (loaded once, never unloaded).
UINT MonitorDpi(HWND window) noexcept {
    static const unique_hmodule shcore = SystemLibrary::Load(L"shcore.dll");
    static const auto getDpiForMonitor = SystemLibrary::Function<GetDpiForMonitorFn>(shcore, "GetDpiForMonitor");
    // Zero stands for no answer; WindowDpi takes it as the sign to fall back to the system DPI.
    if (!getDpiForMonitor) return 0;
    UINT x = 0, y = 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (!monitor || FAILED(getDpiForMonitor(monitor, MdtEffectiveDpi, &x, &y))) return 0;
    return y;
}

}  // namespace

UINT SystemDpi() noexcept {
    // Read once per process; a missing screen DC or a value that is not positive gives 96, so
    // callers can divide by the result.
    static const UINT dpi = [] {
        const unique_hdc_window screen = GetWindowDc(nullptr);
        const int value = screen ? GetDeviceCaps(screen.get().Dc, LOGPIXELSY) : 0;
        return value > 0 ? static_cast<UINT>(value) : 96u;
    }();
    return dpi;
}

UINT WindowDpi(HWND window) noexcept {
    static const auto getDpiForWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    UINT dpi = 0;
    if (getDpiForWindow) dpi = getDpiForWindow(window);
    if (dpi == 0) dpi = MonitorDpi(window);
    return dpi != 0 ? dpi : SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) noexcept {
    static const auto adjustForDpi = User32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, dpi)) return;
    // Without per-monitor frames the system draws them at the system DPI, whatever the monitor's.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int SystemMetricForDpi(int index, UINT dpi) noexcept {
    static const auto metricForDpi = User32<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (metricForDpi) return metricForDpi(index, dpi);
    // Scales in proportion to the system DPI: a metric of 32 at 96 becomes 32 * 144 / 96 = 48 at
    // 144.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

}  // namespace ui
