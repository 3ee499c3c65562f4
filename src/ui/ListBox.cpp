#include "ui/ListBox.h"

#include <windowsx.h>

#include "platform/UniqueHandle.h"
#include "rtl/Exception.h"

namespace ui {

namespace {
constexpr int TextMargin = 2;  // logical pixels left and right of a drawn line

UINT EllipsisFor(const std::wstring& text) {
    return text.find(L'\\') != std::wstring::npos ? DT_PATH_ELLIPSIS : DT_END_ELLIPSIS;
}
}  // namespace

TListBox* TListBox::Create(TContainer& parent, const TListBoxArgs& args) {
    TListBox* l = parent.Adopt(std::unique_ptr<TListBox>(new TListBox()));
    l->FItemHeight = args.ItemHeight;
    l->FShorten = args.ShortenLongLines;
    DWORD style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
    if (args.ShortenLongLines) style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    l->CreateHandle(&parent, L"LISTBOX", L"", style, args.Border ? WS_EX_CLIENTEDGE : 0, args.Common, false);
    l->UpdateFont();
    return l;
}

void TListBox::HandleCreated() {
    // The list box is created without LBS_SORT, so each string goes to the end and the indexes Add
    // returned earlier stay valid.
    for (const auto& item : FWindowlessItems)
        SendMessageW(ExistingHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    FWindowlessItems.clear();
}

int TListBox::Count() const {
    if (Windowless()) return static_cast<int>(FWindowlessItems.size());
    return ExistingHandle() ? static_cast<int>(SendMessageW(ExistingHandle(), LB_GETCOUNT, 0, 0)) : 0;
}

std::wstring TListBox::Item(int index) const {
    if (index < 0 || index >= Count()) RAISE(EListError, L"List index out of bounds (" + std::to_wstring(index) + L")");
    if (Windowless()) return FWindowlessItems[static_cast<size_t>(index)];
    auto length = SendMessageW(ExistingHandle(), LB_GETTEXTLEN, index, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(ExistingHandle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int TListBox::Add(std::wstring_view text) {
    std::wstring s(text);
    if (Windowless()) {
        FWindowlessItems.push_back(std::move(s));
        return static_cast<int>(FWindowlessItems.size()) - 1;
    }
    return static_cast<int>(SendMessageW(ExistingHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
}

void TListBox::Clear() {
    FWindowlessItems.clear();
    if (ExistingHandle()) SendMessageW(ExistingHandle(), LB_RESETCONTENT, 0, 0);
    ShowHintFor(-1);
}

void TListBox::UpdateFont() {
    TControl::UpdateFont();
    if (!ExistingHandle()) return;
    // An owner-drawn list asks its parent for the line height before it is ours to answer: it is set here.
    if (FItemHeight > 0)
        SendMessageW(ExistingHandle(), LB_SETITEMHEIGHT, 0, Scale(FItemHeight));
    else if (FShorten)
        SendMessageW(ExistingHandle(), LB_SETITEMHEIGHT, 0, MeasureText(L"Ag").cy);
}

int TListBox::TextWidth() const {
    RECT client{};
    if (ExistingHandle()) GetClientRect(ExistingHandle(), &client);
    return std::max(0, static_cast<int>(client.right) - 2 * Scale(TextMargin));
}

std::wstring TListBox::Fitted(const std::wstring& text) const {
    if (!FShorten || !ExistingHandle() || text.empty()) return text;
    unique_hdc dc(CreateCompatibleDC(nullptr));
    if (!dc) return text;
    unique_select_object font = SelectObjectScoped(dc.get(), FontHandle());
    // DT_MODIFYSTRING writes the shortened text into the buffer, which needs room for the ellipsis.
    std::wstring buffer = text + std::wstring(4, L'\0');
    RECT r{0, 0, TextWidth(), 1000};
    DrawTextW(dc.get(), buffer.data(), static_cast<int>(text.size()), &r,
              DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING | EllipsisFor(text));
    buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
    return buffer;
}

std::wstring TListBox::ShownText(int index) const {
    const std::wstring text = Item(index);
    return Fitted(text);
}

bool TListBox::ParentDrawItem(const DRAWITEMSTRUCT& item) {
    if (!FShorten) return false;
    const HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID != static_cast<UINT>(-1) && static_cast<int>(item.itemID) < Count()) {
        const std::wstring shown = ShownText(static_cast<int>(item.itemID));
        unique_select_object font = SelectObjectScoped(dc, FontHandle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT t = r;
        t.left += Scale(TextMargin);
        t.right -= Scale(TextMargin);
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &t, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    }
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
    return true;
}

void TListBox::ShowHintFor(int index) {
    if (index == FHintIndex) return;
    FHintIndex = index;
    std::wstring hint;
    if (index >= 0 && index < Count()) {
        const std::wstring text = Item(index);
        if (Fitted(text) != text) hint = text;
    }
    if (hint != FToolTip.Text()) FToolTip.SetText(*this, hint);
}

LRESULT TListBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (FShorten && msg == WM_MOUSEMOVE) {
        const LRESULT hit = SendMessageW(ExistingHandle(), LB_ITEMFROMPOINT, 0, lParam);
        ShowHintFor(HIWORD(hit) ? -1 : static_cast<int>(LOWORD(hit)));
    } else if (FShorten && msg == WM_SIZE) {
        // What is cut depends on the width.
        FHintIndex = -1;
        InvalidateRect(ExistingHandle(), nullptr, TRUE);
    }
    return TControl::WndProc(msg, wParam, lParam);
}

}  // namespace ui
