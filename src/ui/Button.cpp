#include "ui/Button.h"

#include <cwctype>

#include "ui/Form.h"

namespace ui {

namespace {
// The position of the caption's own accelerator mark ("&" not doubled), or npos.
size_t AcceleratorMark(std::wstring_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] != L'&') return i;
        ++i;  // "&&" stands for one "&"
    }
    return std::wstring_view::npos;
}
}  // namespace

TButton* TButton::Create(TContainer& parent, const TButtonArgs& args) {
    TButton* b = parent.Adopt(std::unique_ptr<TButton>(new TButton()));
    b->FCancel = args.Cancel;
    b->FAccelerator = args.Accelerator;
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

bool TButton::PressByKey() {
    if (!Showing() || !Enabled()) return false;
    // As the dialog manager does: the notification a click sends, without the click that would take the focus.
    if (Windowless() || !GetParent(ExistingHandle()))
        ParentCommand(BN_CLICKED);
    else
        SendMessageW(GetParent(ExistingHandle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ExistingHandle()), BN_CLICKED),
                     reinterpret_cast<LPARAM>(ExistingHandle()));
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

void TButton::SetDefaultFrame(bool frame) {
    FDefaultFrame = frame;
    if (ExistingHandle()) SendMessageW(ExistingHandle(), BM_SETSTYLE, frame ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::HandleCreated() {
    if (FDefaultFrame) SendMessageW(ExistingHandle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
}

LRESULT TButton::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = TControl::WndProc(msg, wParam, lParam);
    // As in a dialog box, the focused push button shows the default frame while it has the focus.
    if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
        if (TForm* form = Form()) form->FocusMoved(msg == WM_SETFOCUS ? ExistingHandle() : reinterpret_cast<HWND>(wParam));
    }
    return result;
}

std::wstring TButton::WindowTextFor(std::wstring_view caption) const {
    std::wstring text(caption);
    if (!FAccelerator || AcceleratorMark(text) != std::wstring::npos) return text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::towupper(text[i]) == std::towupper(FAccelerator)) {
            text.insert(i, 1, L'&');
            break;
        }
    }
    return text;
}

std::wstring TButton::CaptionFromWindowText(std::wstring text) const {
    if (!FAccelerator) return text;
    const size_t mark = AcceleratorMark(text);
    if (mark == std::wstring::npos) return text;
    std::wstring caption = text;
    caption.erase(mark, 1);
    // Only the mark this button added goes; a caption's own stays.
    return WindowTextFor(caption) == text && AcceleratorMark(caption) == std::wstring::npos ? caption : text;
}

}  // namespace ui
