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

void TListBox::HandleCreated() {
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
}

void TListBox::UpdateFont() {
    TControl::UpdateFont();
    if (ExistingHandle() && FItemHeight > 0) SendMessageW(ExistingHandle(), LB_SETITEMHEIGHT, 0, Scale(FItemHeight));
}

}  // namespace ui
