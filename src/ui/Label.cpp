#include "ui/Label.h"

namespace ui {

TLabel* TLabel::Create(TContainer& parent, const TLabelArgs& args) {
    TLabel* l = parent.Adopt(std::unique_ptr<TLabel>(new TLabel()));
    l->FAutoSize = args.AutoSize;
    DWORD align = args.Alignment == TAlignment::taRightJustify ? SS_RIGHT
                  : args.Alignment == TAlignment::taCenter    ? SS_CENTER
                                                              : SS_LEFT;
    const DWORD style = align | SS_NOPREFIX | (args.EndEllipsis ? SS_ENDELLIPSIS : 0);
    l->CreateHandle(&parent, L"STATIC", args.Caption, style, 0, args.Common, false);
    if (!args.Hint.empty()) l->SetHint(args.Hint);
    return l;
}

void TLabel::SetHint(const std::wstring& hint) {
    // A static control lets the mouse through to its parent unless it has SS_NOTIFY; the tool-tip watches the
    // label's own mouse messages.
    if (!hint.empty() && ExistingHandle())
        SetWindowLongPtrW(ExistingHandle(), GWL_STYLE, GetWindowLongPtrW(ExistingHandle(), GWL_STYLE) | SS_NOTIFY);
    FToolTip.SetText(*this, hint);
}

HBRUSH TLabel::ParentCtlColor(HDC dc) {
    SetTextColor(dc, ResolveColor(Font().Color));
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, ResolveColor(Parent()->Color()));
    return Parent()->BackgroundBrush();
}

void TLabel::HandleCreated() {
    // A hint given while the label was deferred.
    const std::wstring hint = FToolTip.Text();
    if (!hint.empty()) SetHint(hint);
}

std::optional<SIZE> TLabel::AutoSizeExtent() const {
    if (!FAutoSize || !Measurable()) return std::nullopt;
    return MeasureText(Caption());
}

}  // namespace ui
