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
    GetClientRect(Handle(), &r);
    DrawPicture(dc, r, FPicture, ResolveColor(Parent()->Color()));
}

LRESULT TImage::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(Handle(), &ps);
            Paint(dc);
            EndPaint(Handle(), &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return DefaultProc(msg, wParam, lParam);
    }
}

}  // namespace ui
