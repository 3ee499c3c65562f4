#include "ui/ComboBox.h"

#include "rtl/Exception.h"

namespace ui {

TComboBox* TComboBox::Create(TContainer& parent, const TComboBoxArgs& args) {
    TComboBox* c = parent.Adopt(std::unique_ptr<TComboBox>(new TComboBox()));
    // Both fields are set before CreateHandle because it may make the window at once, and
    // HandleCreated and UpdateLayout read them then.
    c->FDropDownCount = args.DropDownCount;
    c->FDropDownList = args.Style == TComboBoxStyle::csDropDownList;
    DWORD style = (args.Style == TComboBoxStyle::csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL) |
                  WS_VSCROLL | WS_TABSTOP;
    c->CreateHandle(&parent, L"COMBOBOX", L"", style, 0, args.Common, false);
    for (const auto& item : args.Items) c->Add(item);
    if (args.ItemIndex >= 0) c->SetItemIndex(args.ItemIndex);
    return c;
}

void TComboBox::HandleCreated() {
    const std::wstring& text = CaptionBeforeWindow();
    for (const auto& [line, data] : FWindowlessItems) {
        const auto index = SendMessageW(ExistingHandle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageW(ExistingHandle(), CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    }
    FWindowlessItems.clear();
    // The lines must be in place before one can be selected. CB_SETCURSEL fills the field too, so
    // the kept text is sent just when no line is selected and the box is editable.
    if (FWindowlessIndex >= 0)
        SendMessageW(ExistingHandle(), CB_SETCURSEL, static_cast<WPARAM>(FWindowlessIndex), 0);
    else if (!FDropDownList && !text.empty())
        SendMessageW(ExistingHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    FWindowlessIndex = -1;
}

int TComboBox::Count() const {
    if (Windowless()) return static_cast<int>(FWindowlessItems.size());
    return ExistingHandle() ? static_cast<int>(SendMessageW(ExistingHandle(), CB_GETCOUNT, 0, 0)) : 0;
}

std::wstring TComboBox::Item(int index) const {
    if (index < 0 || index >= Count()) RAISE(EListError, L"List index out of bounds (" + std::to_wstring(index) + L")");
    if (Windowless()) return FWindowlessItems[static_cast<size_t>(index)].first;
    auto length = SendMessageW(ExistingHandle(), CB_GETLBTEXTLEN, index, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(ExistingHandle(), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

int TComboBox::Add(std::wstring_view text, LPARAM data) {
    std::wstring s(text);
    if (Windowless()) {
        FWindowlessItems.emplace_back(std::move(s), data);
        return static_cast<int>(FWindowlessItems.size()) - 1;
    }
    int index = static_cast<int>(SendMessageW(ExistingHandle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str())));
    SendMessageW(ExistingHandle(), CB_SETITEMDATA, index, data);
    return index;
}

void TComboBox::Clear() {
    if (Windowless()) {
        FWindowlessItems.clear();
        FWindowlessIndex = -1;
        // CB_RESETCONTENT empties the field as well as the list, so the kept caption goes too.
        SetCaption(L"");
        return;
    }
    SendMessageW(ExistingHandle(), CB_RESETCONTENT, 0, 0);
}

LPARAM TComboBox::ItemData(int index) const {
    if (index < 0 || index >= Count()) RAISE(EListError, L"List index out of bounds (" + std::to_wstring(index) + L")");
    if (Windowless()) return FWindowlessItems[static_cast<size_t>(index)].second;
    return SendMessageW(ExistingHandle(), CB_GETITEMDATA, index, 0);
}

int TComboBox::ItemIndex() const {
    if (Windowless()) return FWindowlessIndex;
    // CB_GETCURSEL answers CB_ERR, which is -1, when no line is selected, so both states report
    // that alike.
    return ExistingHandle() ? static_cast<int>(SendMessageW(ExistingHandle(), CB_GETCURSEL, 0, 0)) : -1;
}

void TComboBox::SetItemIndex(int index) {
    if (Windowless()) {
        // As CB_SETCURSEL: a line out of range selects none; the field shows the selected line.
        FWindowlessIndex = index >= 0 && index < Count() ? index : -1;
        SetCaption(FWindowlessIndex >= 0 ? Item(FWindowlessIndex) : std::wstring());
        return;
    }
    SendMessageW(ExistingHandle(), CB_SETCURSEL, index, 0);
}

void TComboBox::SetText(std::wstring_view text) {
    if (Windowless()) {
        if (!FDropDownList) SetCaption(text);
        return;
    }
    std::wstring s(text);
    SendMessageW(ExistingHandle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

void TComboBox::UpdateLayout() {
    TControl::UpdateLayout();
    if (!ExistingHandle()) return;
    // The window's height holds the opened list too; the selection field takes the layout's height.
    RECT r = ClientBoundsInParent();
    int field = Scale(Bounds().Height);
    int item = static_cast<int>(SendMessageW(ExistingHandle(), CB_GETITEMHEIGHT, 0, 0));
    // Index -1 addresses the selection field rather than a line. A field of 6 or less is passed
    // unreduced, so the subtraction can't bring the height to zero or below.
    SendMessageW(ExistingHandle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field > 6 ? field - 6 : field);
    // With a field of 24 and 8 lines of 16 the height is 24 + 8 * 16 + 2 = 154; if no usable line
    // height comes back, the field's height stands in. The width is the one the base class has
    // just placed, anchors included.
    SetWindowPos(ExistingHandle(), nullptr, 0, 0, r.right - r.left, field + FDropDownCount * (item > 0 ? item : field) + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TComboBox::ParentCommand(WORD code) {
    // False hands other notifications back to the container, which gives them its default
    // processing.
    if (code != CBN_SELCHANGE && code != CBN_EDITCHANGE) return false;
    if (OnChange) OnChange(*this);
    return true;
}

}  // namespace ui
