// Colours of the control layer: plain RGB values, or a system colour index marked by the top byte.
#pragma once
#include <windows.h>

namespace ui {

using TColor = COLORREF;

// A system colour (GetSysColor index) encoded as a TColor.
constexpr TColor SystemColor(int index) { return 0xFF000000u | static_cast<TColor>(index); }

inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clBlack = RGB(0, 0, 0);
inline constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
inline constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);

// The RGB value to paint with.
inline COLORREF ResolveColor(TColor color) {
    return (color & 0xFF000000u) ? GetSysColor(static_cast<int>(color & 0xFFu)) : color;
}

}  // namespace ui
