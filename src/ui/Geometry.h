// Layout primitives of the control layer: logical bounds at 96 DPI, anchors, alignment and DPI scaling.
#pragma once
#include <windows.h>

namespace ui {

// Logical position and size, in pixels at 96 DPI, relative to the parent's content area.
struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// Edges of the parent that a control keeps its distance to when the parent's size differs from its design size.
enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned;
inline constexpr TAnchors DefaultAnchors = akLeft | akTop;

// alClient fills the parent's content area; alNone uses the bounds.
enum class TAlign { alNone, alClient };

// A logical length at the given DPI.
inline int ScaleToDpi(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), 96); }

}  // namespace ui
