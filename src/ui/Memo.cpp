#include "ui/Memo.h"

#include "rtl/Text.h"

namespace ui {

TMemo* TMemo::Create(TContainer& parent, const TMemoArgs& args) {
    TMemo* m = parent.Adopt(std::unique_ptr<TMemo>(new TMemo()));
    m->CreateHandle(&parent, L"EDIT", L"",
                    ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL | WS_VSCROLL | WS_TABSTOP,
                    WS_EX_CLIENTEDGE, args.Common, false);
    // No limit beyond the system's own (the default stops at 32767 characters).
    SendMessageW(m->Handle(), EM_SETLIMITTEXT, 0, 0);
    return m;
}

void TMemo::AddLine(std::wstring_view line) {
    if (Windowless()) {
        FWindowlessLines.emplace_back();
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == L'\r' || line[i] == L'\n') {
                if (line[i] == L'\r' && i + 1 < line.size() && line[i + 1] == L'\n') ++i;
                FWindowlessLines.emplace_back();
            } else {
                FWindowlessLines.back() += line[i];
            }
        }
        ++FEntries;
        return;
    }
    if (!Handle()) return;
    std::wstring text;
    if (FEntries > 0) text = L"\r\n";
    for (size_t i = 0; i < line.size(); ++i) {
        wchar_t c = line[i];
        if (c == L'\r') {
            text += L"\r\n";
            if (i + 1 < line.size() && line[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            text += L"\r\n";
        } else {
            text += c;
        }
    }
    ++FEntries;
    int end = GetWindowTextLengthW(Handle());
    SendMessageW(Handle(), EM_SETSEL, end, end);
    SendMessageW(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

void TMemo::Clear() {
    FEntries = 0;
    FWindowlessLines.clear();
    if (Handle()) SetWindowTextW(Handle(), L"");
}

std::vector<std::wstring> TMemo::Lines() const {
    if (FEntries == 0) return {};
    if (Windowless()) return FWindowlessLines;
    std::wstring all = Caption();
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (;;) {
        size_t at = all.find(L"\r\n", start);
        if (at == std::wstring::npos) {
            lines.push_back(all.substr(start));
            break;
        }
        lines.push_back(all.substr(start, at - start));
        start = at + 2;
    }
    return lines;
}

HBRUSH TMemo::ParentCtlColor(HDC dc) {
    // A read-only edit asks with WM_CTLCOLORSTATIC and would turn grey; the log pane stays a white window.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return GetSysColorBrush(COLOR_WINDOW);
}

}  // namespace ui
