/*
 * Paints underlined text and turns a left click, Enter or Space into a call of OnClick, which Fire
 * makes for each of them. WndProc keeps a press in FPressed from button down to button up and
 * holds the mouse capture meanwhile, so it also sees a release outside the link. Changes of text,
 * font, focus or enabled state only invalidate the window; Paint then reads the new state.
 */
#include "ui/LinkLabel.h"

#include <windowsx.h>

#include "platform/UniqueHandle.h"

namespace ui {

TLinkLabel* TLinkLabel::Create(TContainer& parent, const TLinkLabelArgs& args) {
    RegisterOwnClass(L"QZLinkLabel", IDC_HAND);
    TLinkLabel* l = parent.Adopt(std::unique_ptr<TLinkLabel>(new TLinkLabel()));
    TControlArgs common = args.Common;
    // Underlines the control's own font if one is given, otherwise the parent's, in a copy that
    // leaves the caller's arguments as they were.
    common.Font = (common.Font ? *common.Font : parent.Font()).WithUnderline();
    l->CreateHandle(&parent, L"QZLinkLabel", args.Caption, WS_TABSTOP, 0, common, true);
    l->FToolTip.SetText(*l, args.Hint);
    return l;
}

void TLinkLabel::Click() {
    // Without a window there is nothing to send mouse messages to, so the event is fired directly
    // under the same enabled check.
    if (Windowless()) {
        if (Enabled()) Fire();
        return;
    }
    if (!ExistingHandle() || !Enabled()) return;
    // Both halves go through WndProc like real input. The point (1, 1) lies inside the client
    // area, which the release handler requires before it fires.
    SendMessageW(ExistingHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageW(ExistingHandle(), WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
}

void TLinkLabel::Fire() {
    if (OnClick) OnClick(*this);
}

void TLinkLabel::HandleCreated() {
    // A hint given while the link was deferred.
    const std::wstring hint = FToolTip.Text();
    if (!hint.empty()) FToolTip.SetText(*this, hint);
}

std::optional<SIZE> TLinkLabel::AutoSizeExtent() const {
    if (!Measurable()) return std::nullopt;
    SIZE s = MeasureText(Caption());
    s.cx += 2;  // room for the focus rectangle
    return s;
}

void TLinkLabel::Paint(HDC dc) {
    RECT r;
    GetClientRect(ExistingHandle(), &r);
    FillRect(dc, &r, Parent()->BackgroundBrush());
    const unique_select_object font = SelectObjectScoped(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ResolveColor(IsWindowEnabled(ExistingHandle()) ? Font().Color : clGrayText));
    std::wstring text = Caption();
    RECT t = r;
    t.left += 1;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
    // The rectangle uses the full client area, while the text starts one pixel in;
    // AutoSizeExtent's two extra pixels leave one on either side.
    if (GetFocus() == ExistingHandle()) DrawFocusRect(dc, &r);
}

LRESULT TLinkLabel::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (auto painted = PaintMessage(msg, wParam)) return *painted;
    switch (msg) {
        case WM_SETFONT:
        case WM_SETTEXT: {
            LRESULT r = DefaultProc(msg, wParam, lParam);
            InvalidateRect(ExistingHandle(), nullptr, TRUE);
            return r;
        }
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(FontHandle());
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(ExistingHandle(), nullptr, TRUE);
            return 0;
        case WM_GETDLGCODE:
            // Enter reaches the link instead of the dialog navigation.
            if (lParam) {
                const MSG* m = reinterpret_cast<const MSG*>(lParam);
                if (m->message == WM_KEYDOWN && m->wParam == VK_RETURN) return DLGC_WANTMESSAGE;
            }
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_SPACE) {
                Fire();
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
            FPressed = true;
            SetCapture(ExistingHandle());
            return 0;
        case WM_LBUTTONUP: {
            // Read before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, whose
            // handler clears FPressed.
            bool wasPressed = FPressed;
            FPressed = false;
            if (GetCapture() == ExistingHandle()) ReleaseCapture();
            RECT r;
            GetClientRect(ExistingHandle(), &r);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Fires last, when the press and the capture are already over, so a handler may open
            // another window.
            if (wasPressed && PtInRect(&r, p)) Fire();
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window cancels the press, and a later button up does
            // not fire.
            FPressed = false;
            return 0;
        default:
            break;
    }
    return DefaultProc(msg, wParam, lParam);
}

}  // namespace ui
