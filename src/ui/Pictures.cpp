/*
 * Draws the program's pictures from simple GDI shapes and smooths their edges. DrawPicture has
 * DrawLarge paint an enlarged copy in memory, averages it down and copies the result to the
 * target. CreatePictureIcon calls DrawPicture twice, over black and over white, and works out each
 * pixel's transparency from the difference. Both read bitmap memory directly, so GDI's queued
 * drawing has to be flushed first.
 */
#include "ui/Pictures.h"

#include <algorithm>
#include <vector>

#include "platform/UniqueHandle.h"

namespace ui {

namespace {
// Enlargement per axis: a 16 pixel picture is drawn at 64 by 64, and each final pixel averages 16
// samples.
constexpr int Oversample = 4;
const COLORREF LogoBlue = RGB(9, 110, 169);
const COLORREF MarkGreen = RGB(0, 150, 57);
const COLORREF MarkRed = RGB(212, 32, 32);

// GDI objects selected for one drawing step and put back afterwards (members end in reverse order: the
// selections are undone before the objects are deleted).
class Tools {
public:
    // A width of 0 selects the null pen, so shapes have no outline and the line colour is unused.
    Tools(HDC dc, COLORREF fill, COLORREF line, int width)
        : FBrush(CreateSolidBrush(fill)), FPen(width > 0 ? CreatePen(PS_SOLID, width, line) : nullptr),
          FBrushSelected(SelectObjectScoped(dc, FBrush.get())),
          FPenSelected(SelectObjectScoped(dc, FPen ? FPen.get() : GetStockObject(NULL_PEN))) {}

private:
    // Members are initialised in this order as well, so the brush and pen exist before they are
    // selected.
    unique_hbrush FBrush;
    unique_hpen FPen;
    unique_select_object FBrushSelected, FPenSelected;
};

void ThickLine(HDC dc, COLORREF color, int width, std::initializer_list<POINT> points) {
    LOGBRUSH lb{BS_SOLID, color, 0};
    // A geometric pen is needed for the round ends and joins at these widths.
    unique_hpen pen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width, &lb, 0, nullptr));
    unique_select_object selected = SelectObjectScoped(dc, pen.get());
    std::vector<POINT> p(points);
    Polyline(dc, p.data(), static_cast<int>(p.size()));
}

// Draws the picture on a canvas of size s (already filled with the background).
void DrawLarge(HDC dc, int s, TPictureKind kind) {
    // Turns a fraction of the canvas into the nearest pixel: 0.22 of 64 is 14.08, which gives 14.
    auto at = [s](double f) { return static_cast<int>(f * s + 0.5); };
    switch (kind) {
        case TPictureKind::pkLogo: {
            {
                // Later shapes cover earlier ones, so the disc has to come before the letter and
                // the square.
                Tools t(dc, RGB(255, 255, 255), 0, 0);
                Ellipse(dc, at(0.02), at(0.02), at(0.98), at(0.98));
            }
            {
                Tools t(dc, LogoBlue, 0, 0);
                // The "T": a bar and a stem.
                Rectangle(dc, at(0.22), at(0.24), at(0.78), at(0.38));
                Rectangle(dc, at(0.43), at(0.24), at(0.57), at(0.80));
            }
            {
                Tools t(dc, RGB(0, 128, 0), 0, 0);
                Rectangle(dc, at(0.62), at(0.50), at(0.76), at(0.64));
            }
            break;
        }
        case TPictureKind::pkTick: {
            {
                Tools t(dc, MarkGreen, 0, 0);
                Ellipse(dc, at(0.0), at(0.0), at(1.0), at(1.0));
            }
            ThickLine(dc, RGB(255, 255, 255), at(0.14),
                      {POINT{at(0.27), at(0.52)}, POINT{at(0.44), at(0.69)}, POINT{at(0.74), at(0.33)}});
            break;
        }
        case TPictureKind::pkCross: {
            ThickLine(dc, MarkRed, at(0.18), {POINT{at(0.18), at(0.18)}, POINT{at(0.82), at(0.82)}});
            ThickLine(dc, MarkRed, at(0.18), {POINT{at(0.82), at(0.18)}, POINT{at(0.18), at(0.82)}});
            break;
        }
    }
}

HBITMAP MakeDib(HDC reference, int w, int h, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height stores the top row first, and 32 bits per pixel leave no padding between
    // rows, so pixel (x, y) starts at byte (y * w + x) * 4, as the loops below assume.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(reference, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}
}  // namespace

// Returns without drawing when the area is empty or a bitmap or memory DC cannot be made.
void DrawPicture(HDC dc, const RECT& area, TPictureKind kind, COLORREF background) {
    int w = area.right - area.left, h = area.bottom - area.top;
    int side = std::min(w, h);
    if (side <= 0) return;
    int large = side * Oversample;

    void* largeBits = nullptr;
    void* smallBits = nullptr;
    unique_hbitmap largeBmp(MakeDib(dc, large, large, &largeBits));
    unique_hbitmap smallBmp(MakeDib(dc, side, side, &smallBits));
    if (!largeBmp || !smallBmp) return;

    unique_hdc mem(CreateCompatibleDC(dc));
    if (!mem) return;
    unique_select_object selected = SelectObjectScoped(mem.get(), largeBmp.get());
    {
        unique_hbrush bg(CreateSolidBrush(background));
        RECT all{0, 0, large, large};
        FillRect(mem.get(), &all, bg.get());
    }
    DrawLarge(mem.get(), large, kind);
    // GDI may still hold drawing calls in its batch; they must reach the bitmap before its bytes
    // are read.
    GdiFlush();

    // Box filter: each small pixel is the mean of its Oversample x Oversample block.
    const auto* src = static_cast<const unsigned char*>(largeBits);
    auto* dst = static_cast<unsigned char*>(smallBits);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c) {
                // For x = 1 and y = 0 the block is columns 4 to 7 of rows 0 to 3. Sixteen bytes
                // add up to at most 4080, and dividing by 16 returns to the byte range.
                int sum = 0;
                for (int dy = 0; dy < Oversample; ++dy)
                    for (int dx = 0; dx < Oversample; ++dx)
                        sum += src[((y * Oversample + dy) * large + (x * Oversample + dx)) * 4 + c];
                dst[(y * side + x) * 4 + c] = static_cast<unsigned char>(sum / (Oversample * Oversample));
            }

    // Takes the large bitmap's place in the memory DC; the guard above still puts the original one
    // back at the end.
    SelectObject(mem.get(), smallBmp.get());
    {
        unique_hbrush bg(CreateSolidBrush(background));
        // Fills the whole area, because the square picture leaves strips uncovered when width and
        // height differ.
        FillRect(dc, &area, bg.get());
    }
    // Centres the square: in an area 40 wide and 24 high, side is 24 and the picture starts 8
    // pixels from the left.
    BitBlt(dc, area.left + (w - side) / 2, area.top + (h - side) / 2, side, side, mem.get(), 0, 0, SRCCOPY);
}

// Returns an empty handle when the size is not positive or a GDI object cannot be made.
unique_hicon CreatePictureIcon(TPictureKind kind, int size) {
    if (size <= 0) return unique_hicon();
    void* overBlack = nullptr;
    void* overWhite = nullptr;
    void* colorBits = nullptr;
    unique_hbitmap black, white, color, mask;
    {
        unique_hdc_window screen = GetWindowDc(nullptr);
        if (!screen) return unique_hicon();
        black.reset(MakeDib(screen.get().Dc, size, size, &overBlack));
        white.reset(MakeDib(screen.get().Dc, size, size, &overWhite));
        color.reset(MakeDib(screen.get().Dc, size, size, &colorBits));
        mask.reset(CreateBitmap(size, size, 1, 1, nullptr));
    }
    if (!black || !white || !color || !mask) return unique_hicon();

    unique_hdc mem(CreateCompatibleDC(nullptr));
    if (!mem) return unique_hicon();
    RECT all{0, 0, size, size};
    {
        // The guard's scope ends before the icon is built, so no bitmap is still selected in a DC
        // by then.
        unique_select_object selected = SelectObjectScoped(mem.get(), black.get());
        DrawPicture(mem.get(), all, kind, RGB(0, 0, 0));
        SelectObject(mem.get(), white.get());
        DrawPicture(mem.get(), all, kind, RGB(255, 255, 255));
        SelectObject(mem.get(), mask.get());
        // A mask of zeros hides nothing, which leaves the visible shape to the alpha channel.
        PatBlt(mem.get(), 0, 0, size, size, BLACKNESS);
    }
    GdiFlush();

    const auto* b = static_cast<const unsigned char*>(overBlack);
    const auto* w = static_cast<const unsigned char*>(overWhite);
    auto* out = static_cast<unsigned char*>(colorBits);
    for (int i = 0; i < size * size; ++i) {
        // Over black a pixel shows alpha * colour, over white alpha * colour + (1 - alpha) * 255.
        int alpha = 255 - (w[i * 4 + 1] - b[i * 4 + 1]);
        // One channel is enough to find alpha, as the background adds equally to all three. A byte
        // of 64 over black and 191 over white gives 255 - 127 = 128.
        alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
        // Icons take straight (not premultiplied) colour.
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] = static_cast<unsigned char>(alpha > 0 ? std::min(255, b[i * 4 + c] * 255 / alpha) : 0);
        // With alpha 128, a byte of 64 over black has just been stored as 64 * 255 / 128 = 127.
        // Alpha 0 stores zeros, which avoids dividing by it.
        out[i * 4 + 3] = static_cast<unsigned char>(alpha);
    }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.get();
    info.hbmColor = color.get();
    // CreateIconIndirect copies the bitmaps, so the local ones can be deleted on return.
    return unique_hicon(CreateIconIndirect(&info));
}

}  // namespace ui
