/*
 * A check box that works with or without a window handle. Without one, FWindowlessChecked holds
 * the state; once a handle exists, Checked asks the system control, so the user's clicks count
 * too.
 */
#include "ui/CheckBox.h"

namespace ui {

TCheckBox* TCheckBox::Create(TContainer& parent, const TCheckBoxArgs& args) {
    TCheckBox* c = parent.Adopt(std::unique_ptr<TCheckBox>(new TCheckBox()));
    c->CreateHandle(&parent, L"BUTTON", args.Caption, BS_AUTOCHECKBOX | WS_TABSTOP, 0, args.Common, false);
    c->SetChecked(args.Checked);
    return c;
}

void TCheckBox::HandleCreated() {
    // A new control starts unchecked, so only the checked state has to be carried over.
    if (FWindowlessChecked) SendMessageW(ExistingHandle(), BM_SETCHECK, BST_CHECKED, 0);
}

bool TCheckBox::Checked() const {
    if (Windowless()) return FWindowlessChecked;
    return ExistingHandle() && SendMessageW(ExistingHandle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    FWindowlessChecked = checked;
    if (ExistingHandle()) SendMessageW(ExistingHandle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::ParentCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    // BS_AUTOCHECKBOX switches the mark before it notifies, so the handler already reads the new
    // state.
    if (OnClick) OnClick(*this);
    return true;
}

HBRUSH TCheckBox::ParentCtlColor(HDC dc) {
    SetTextColor(dc, ResolveColor(Font().Color));
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, ResolveColor(Parent()->Color()));
    return Parent()->BackgroundBrush();
}

}  // namespace ui
