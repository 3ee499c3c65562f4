#include "ui/Button.h"

namespace ui {

TButton* TButton::Create(TContainer& parent, const TButtonArgs& args) {
    TButton* b = parent.Adopt(std::unique_ptr<TButton>(new TButton()));
    b->FCancel = args.Cancel;
    b->CreateHandle(&parent, L"BUTTON", args.Caption, BS_PUSHBUTTON | WS_TABSTOP, 0, args.Common, false);
    return b;
}

bool TButton::Click() {
    if (!Showing() || !Enabled()) return false;
    if (Windowless())
        ParentCommand(BN_CLICKED);
    else
        SendMessageW(ExistingHandle(), BM_CLICK, 0, 0);
    return true;
}

bool TButton::ParentCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    // A disabled button does not act, also on a click notification that reaches it anyway (queued before it was
    // disabled, or sent by another program) while the window lets messages run during a long step.
    if (!Enabled()) return true;
    if (OnClick) OnClick(*this);
    return true;
}

}  // namespace ui
