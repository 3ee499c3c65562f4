#include "ui/Label.h"

namespace ui {

TLabel* TLabel::Create(TContainer& parent, const TLabelArgs& args) {
    TLabel* l = parent.Adopt(std::unique_ptr<TLabel>(new TLabel()));
    l->FAutoSize = args.AutoSize;
    DWORD align = args.Alignment == TAlignment::taRightJustify ? SS_RIGHT
                  : args.Alignment == TAlignment::taCenter    ? SS_CENTER
                                                              : SS_LEFT;
    l->CreateHandle(&parent, L"STATIC", args.Caption, align | SS_NOPREFIX, 0, args.Common, false);
    return l;
}

HBRUSH TLabel::ParentCtlColor(HDC dc) {
    SetTextColor(dc, ResolveColor(Font().Color));
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, ResolveColor(Parent()->Color()));
    return Parent()->BackgroundBrush();
}

std::optional<SIZE> TLabel::AutoSizeExtent() {
    if (!FAutoSize || !Handle()) return std::nullopt;
    return MeasureText(Caption());
}

}  // namespace ui
