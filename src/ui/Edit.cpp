/*
 * Wraps the system's single-line EDIT control, whose grey hint lives in the object until a window
 * exists and in the window after that.
 */
#include "ui/Edit.h"

#include <commctrl.h>

namespace ui {

TEdit* TEdit::Create(TContainer& parent, const TEditArgs& args) {
    TEdit* e = parent.Adopt(std::unique_ptr<TEdit>(new TEdit()));
    // Stored first because CreateHandle may make the window, and HandleCreated then reads the
    // hint.
    e->FWindowlessTextHint = args.TextHint;
    e->CreateHandle(&parent, L"EDIT", args.Text, ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE, args.Common,
                    false);
    return e;
}

void TEdit::HandleCreated() {
    if (FWindowlessTextHint.empty()) return;
    SendMessageW(ExistingHandle(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(FWindowlessTextHint.c_str()));
    // From here the window holds the hint, and TextHint asks it.
    FWindowlessTextHint.clear();
}

std::wstring TEdit::TextHint() const {
    if (Windowless()) return FWindowlessTextHint;
    wchar_t buffer[512] = L"";
    if (!ExistingHandle() || !SendMessageW(ExistingHandle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buffer), std::size(buffer)))
        return {};
    return buffer;
}

bool TEdit::ParentCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (OnChange) OnChange(*this);
    return true;
}

}  // namespace ui
