#include "ui/Edit.h"

#include <commctrl.h>

namespace ui {

TEdit* TEdit::Create(TContainer& parent, const TEditArgs& args) {
    TEdit* e = parent.Adopt(std::unique_ptr<TEdit>(new TEdit()));
    e->CreateHandle(&parent, L"EDIT", args.Text, ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP, WS_EX_CLIENTEDGE, args.Common,
                    false);
    e->FWindowlessTextHint = args.TextHint;
    if (!args.TextHint.empty() && e->Handle())
        SendMessageW(e->Handle(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(args.TextHint.c_str()));
    return e;
}

std::wstring TEdit::TextHint() const {
    if (Windowless()) return FWindowlessTextHint;
    wchar_t buffer[512] = L"";
    if (!Handle() || !SendMessageW(Handle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buffer), std::size(buffer)))
        return {};
    return buffer;
}

bool TEdit::ParentCommand(WORD code) {
    if (code != EN_CHANGE) return false;
    if (OnChange) OnChange(*this);
    return true;
}

}  // namespace ui
