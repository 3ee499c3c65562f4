#include "ui/ListBox.h"

#include "rtl/Exception.h"

namespace ui {

TListBox* TListBox::Create(TContainer& parent, const TListBoxArgs& args) {
    TListBox* l = parent.Adopt(std::unique_ptr<TListBox>(new TListBox()));
    l->FItemHeight = args.ItemHeight;
    l->CreateHandle(&parent, L"LISTBOX", L"", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
                    args.Border ? WS_EX_CLIENTEDGE : 0, args.Common, false);
    l->UpdateFont();
    return l;
}

int TListBox::Count() const { return Handle() ? static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)) : 0; }

std::wstring TListBox::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    auto length = SendMessageW(Handle(), LB_GETTEXTLEN, index, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(Handle(), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int TListBox::Add(std::wstring_view text) {
    std::wstring s(text);
    return static_cast<int>(SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
}

void TListBox::Clear() { SendMessageW(Handle(), LB_RESETCONTENT, 0, 0); }

void TListBox::UpdateFont() {
    TControl::UpdateFont();
    if (Handle() && FItemHeight > 0) SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, Scale(FItemHeight));
}

}  // namespace ui
