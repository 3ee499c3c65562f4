#include "ui/Panel.h"

namespace ui {

TPanel* TPanel::Create(TContainer& parent, const TPanelArgs& args) {
    RegisterOwnClass(L"QZPanel");
    TPanel* p = parent.Adopt(std::unique_ptr<TPanel>(new TPanel()));
    p->FBevel = args.Bevel;
    p->SetColor(args.ParentColor ? parent.Color() : args.Color);
    p->CreateHandle(&parent, L"QZPanel", L"", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, args.Common, true);
    return p;
}

RECT TPanel::ContentRect() const {
    RECT r = TContainer::ContentRect();
    if (FBevel != TBevel::bvNone) InflateRect(&r, -1, -1);
    return r;
}

void TPanel::PaintContent(HDC dc, const RECT& client) {
    if (FBevel == TBevel::bvLowered) {
        RECT r = client;
        // Flat, so the edge also shows on a white background, where the light half of a raised-light bevel vanishes.
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT);
    }
}

}  // namespace ui
