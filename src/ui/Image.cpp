/*
 * Shows one picture in a window of its own: Create stores the picture before the window exists,
 * and each paint scales it to the current client area over the parent's colour.
 */
#include "ui/Image.h"

namespace ui {

TImage* TImage::Create(TContainer& parent, const TImageArgs& args) {
    RegisterOwnClass(L"QZImage");
    TImage* i = parent.Adopt(std::unique_ptr<TImage>(new TImage()));
    i->FPicture = args.Picture;
    i->CreateHandle(&parent, L"QZImage", L"", 0, 0, args.Common, true);
    return i;
}

void TImage::Paint(HDC dc) {
    RECT r;
    GetClientRect(ExistingHandle(), &r);
    DrawPicture(dc, r, FPicture, ResolveColor(Parent()->Color()));
}

LRESULT TImage::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto painted = PaintMessage(msg, wParam)) return *painted;
    return DefaultProc(msg, wParam, lParam);
}

}  // namespace ui
