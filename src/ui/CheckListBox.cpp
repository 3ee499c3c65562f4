#include "ui/CheckListBox.h"

#include <windowsx.h>

#include "platform/UniqueHandle.h"
#include "rtl/Exception.h"

namespace ui {

TCheckListBox* TCheckListBox::Create(TContainer& parent, const TCheckListBoxArgs& args) {
    TCheckListBox* c = parent.Adopt(std::unique_ptr<TCheckListBox>(new TCheckListBox()));
    // LBS_HASSTRINGS makes an owner-drawn list box keep its own copy of the text, which Item reads
    // back. LBS_SORT is left out, so lines keep the order they were added in and indices stay the
    // same when the window is made.
    c->CreateHandle(&parent, L"LISTBOX", L"",
                    LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                    WS_EX_CLIENTEDGE, args.Common, false);
    c->UpdateFont();
    return c;
}

void TCheckListBox::HandleCreated() {
    // The lines added while the list was deferred; their ticks stay where they are kept.
    for (const auto& [text, data] : FWindowlessItems) {
        const auto index = SendMessageW(ExistingHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(ExistingHandle(), LB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
    FWindowlessItems.clear();
}

void TCheckListBox::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) RAISE(EListError, L"List index out of bounds (" + std::to_wstring(index) + L")");
}

int TCheckListBox::Count() const {
    if (Windowless()) return static_cast<int>(FWindowlessItems.size());
    return ExistingHandle() ? static_cast<int>(SendMessageW(ExistingHandle(), LB_GETCOUNT, 0, 0)) : 0;
}

std::wstring TCheckListBox::Item(int index) const {
    CheckIndex(index);
    if (Windowless()) return FWindowlessItems[static_cast<size_t>(index)].first;
    auto length = SendMessageW(ExistingHandle(), LB_GETTEXTLEN, index, 0);
    // LB_GETTEXTLEN leaves out the terminating null but LB_GETTEXT writes it, so the buffer is one
    // character longer and is cut back afterwards.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(ExistingHandle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int TCheckListBox::Add(std::wstring_view text, LPARAM data) {
    std::wstring s(text);
    if (Windowless()) {
        FWindowlessItems.emplace_back(std::move(s), data);
        FChecked.push_back(false);
        return static_cast<int>(FWindowlessItems.size()) - 1;
    }
    int index = static_cast<int>(SendMessageW(ExistingHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
    SendMessageW(ExistingHandle(), LB_SETITEMDATA, index, data);
    FChecked.insert(FChecked.begin() + index, false);
    return index;
}

void TCheckListBox::Clear() {
    FWindowlessItems.clear();
    if (ExistingHandle()) SendMessageW(ExistingHandle(), LB_RESETCONTENT, 0, 0);
    FChecked.clear();
}

LPARAM TCheckListBox::ItemData(int index) const {
    CheckIndex(index);
    if (Windowless()) return FWindowlessItems[static_cast<size_t>(index)].second;
    return SendMessageW(ExistingHandle(), LB_GETITEMDATA, index, 0);
}

bool TCheckListBox::Checked(int index) const {
    CheckIndex(index);
    return FChecked[static_cast<size_t>(index)];
}

void TCheckListBox::SetChecked(int index, bool checked) {
    CheckIndex(index);
    FChecked[static_cast<size_t>(index)] = checked;
    RECT r;
    if (ExistingHandle() && SendMessageW(ExistingHandle(), LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)) != LB_ERR)
        InvalidateRect(ExistingHandle(), &r, TRUE);
}

void TCheckListBox::Toggle(int index) {
    // Space in an empty list arrives here without a valid line, so a bad index is ignored rather
    // than thrown. SetChecked does not raise OnClickCheck; that is kept for the user's toggles.
    if (index < 0 || index >= Count()) return;
    SetChecked(index, !Checked(index));
    if (OnClickCheck) OnClickCheck(*this, index);
}

int TCheckListBox::CheckBoxWidth() const { return Scale(13); }

void TCheckListBox::UpdateFont() {
    TControl::UpdateFont();
    if (!ExistingHandle()) return;
    // A row fits the taller of text and box: unscaled, text 16 high and a box of 13 give 16 + 3 =
    // 19.
    int height = std::max<int>(MeasureText(L"Wg").cy, CheckBoxWidth()) + Scale(3);
    SendMessageW(ExistingHandle(), LB_SETITEMHEIGHT, 0, height);
}

bool TCheckListBox::ParentDrawItem(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1)) return true;
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    int box = CheckBoxWidth();
    // Centred in the row: a box of 13 in a row of 19 starts 3 below the top.
    RECT boxRect{r.left + Scale(2), r.top + (r.bottom - r.top - box) / 2, 0, 0};
    boxRect.right = boxRect.left + box;
    boxRect.bottom = boxRect.top + box;
    bool checked = static_cast<int>(item.itemID) < Count() && FChecked[item.itemID];
    DrawFrameControl(dc, &boxRect, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (checked ? DFCS_CHECKED : 0));
    std::wstring text = Item(static_cast<int>(item.itemID));
    RECT textRect = r;
    textRect.left = boxRect.right + Scale(4);
    {
        const unique_select_object font = SelectObjectScoped(dc, FontHandle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
    return true;
}

LRESULT TCheckListBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            // The list box handles the click first, so it has updated its selection before
            // OnClickCheck runs. A fast second click arrives as WM_LBUTTONDBLCLK and would not
            // toggle without that case.
            LRESULT r = DefaultProc(msg, wParam, lParam);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            auto hit = SendMessageW(ExistingHandle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(p.x, p.y));
            // A nonzero high word means the point is outside the client area. Unscaled, the limit
            // is 13 + 6 = 19, where the text starts (2 + 13 + 4), so x = 18 toggles and x = 19
            // does not.
            if (HIWORD(hit) == 0 && p.x < CheckBoxWidth() + Scale(6)) Toggle(LOWORD(hit));
            return r;
        }
        case WM_CHAR:
            // Returning early keeps the space from the list box's own search by typed character.
            if (wParam == L' ') {
                Toggle(static_cast<int>(SendMessageW(ExistingHandle(), LB_GETCARETINDEX, 0, 0)));
                return 0;
            }
            break;
        default:
            break;
    }
    return DefaultProc(msg, wParam, lParam);
}

}  // namespace ui
