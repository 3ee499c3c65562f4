// DPI questions asked of the system, answered on every supported Windows: the per-monitor functions of
// Windows 10 (GetDpiForWindow, AdjustWindowRectExForDpi, GetSystemMetricsForDpi) are looked up at run time;
// without them the monitor's DPI comes from Windows 8.1's GetDpiForMonitor, and on Windows 7 from the
// system DPI, at which the system also sizes frames and metrics there.
#pragma once
#include <windows.h>

namespace ui {

// The DPI of the screen in device pixels per logical inch (96 at 100 %) that the process was started with.
UINT SystemDpi() noexcept;
// The DPI the window is drawn at: its monitor's where the system scales per monitor, else the system DPI.
UINT WindowDpi(HWND window) noexcept;
// The window rectangle for a client rectangle, with the frame metrics of the given DPI.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) noexcept;
// A system metric (SM_CXICON, ...) at the given DPI.
int SystemMetricForDpi(int index, UINT dpi) noexcept;

}  // namespace ui
