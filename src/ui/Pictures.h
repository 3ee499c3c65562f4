// The pictures the program draws itself with GDI: the maker's logo and the tick and cross marks.
#pragma once
#include <windows.h>

#include "platform/UniqueHandle.h"

namespace ui {

enum class TPictureKind {
    pkLogo,   // the maker's logo: a white disc holding a blue "T" with a green block
    pkTick,   // a white tick in a green circle
    pkCross,  // a red cross
};

// Paints the picture into the square of the given size centred in the rectangle (proportional scaling), over
// the background colour. Edges are smoothed by drawing four times larger and averaging.
void DrawPicture(HDC dc, const RECT& area, TPictureKind kind, COLORREF background);

struct IconTraits {
    using type = HICON;
    static type invalid() noexcept { return nullptr; }
    static void close(type h) noexcept { ::DestroyIcon(h); }
};
using unique_hicon = unique_any<IconTraits>;

// The picture as an icon of size x size pixels with a transparent background (the alpha of each pixel is
// found by drawing the picture over black and over white).
unique_hicon CreatePictureIcon(TPictureKind kind, int size);

}  // namespace ui
