#include "ui/Memo.h"

#include "rtl/Text.h"

namespace ui {

namespace {
constexpr UINT_PTR FlushTimerId = 0x514D;  // any id the edit control itself does not use
}

TMemo* TMemo::Create(TContainer& parent, const TMemoArgs& args) {
    TMemo* m = parent.Adopt(std::unique_ptr<TMemo>(new TMemo()));
    m->CreateHandle(&parent, L"EDIT", L"",
                    ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_NOHIDESEL | WS_VSCROLL | WS_TABSTOP,
                    WS_EX_CLIENTEDGE, args.Common, false);
    return m;
}

void TMemo::HandleCreated() {
    // No limit beyond the system's own (the default stops at 32767 characters).
    SendMessageW(ExistingHandle(), EM_SETLIMITTEXT, 0, 0);
    // The lines added while the memo was deferred go in as one text.
    if (FWindowlessLines.empty()) return;
    std::wstring text;
    for (size_t i = 0; i < FWindowlessLines.size(); ++i) {
        if (i > 0) text += L"\r\n";
        text += FWindowlessLines[i];
    }
    FWindowlessLines.clear();
    SetWindowTextW(ExistingHandle(), text.c_str());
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
    if (!ExistingHandle()) return;
    if (FEntries > 0) FPending += L"\r\n";
    for (size_t i = 0; i < line.size(); ++i) {
        wchar_t c = line[i];
        if (c == L'\r') {
            FPending += L"\r\n";
            if (i + 1 < line.size() && line[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            FPending += L"\r\n";
        } else {
            FPending += c;
        }
    }
    ++FEntries;
    if (FFlushTimerSet) return;
    const ULONGLONG sinceFlush = GetTickCount64() - FLastFlushTick;
    if (sinceFlush >= kFlushIntervalMs) {
        Flush();
        return;
    }
    // A failed timer leaves nothing waiting: the line goes in now.
    if (SetTimer(ExistingHandle(), FlushTimerId, static_cast<UINT>(kFlushIntervalMs - sinceFlush), nullptr))
        FFlushTimerSet = true;
    else
        Flush();
}

void TMemo::Flush() {
    StopFlushTimer();
    if (FPending.empty() || !ExistingHandle()) return;
    int end = GetWindowTextLengthW(ExistingHandle());
    SendMessageW(ExistingHandle(), EM_SETSEL, end, end);
    SendMessageW(ExistingHandle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(FPending.c_str()));
    SendMessageW(ExistingHandle(), EM_SCROLLCARET, 0, 0);
    FPending.clear();
    FLastFlushTick = GetTickCount64();
}

void TMemo::StopFlushTimer() {
    if (!FFlushTimerSet) return;
    FFlushTimerSet = false;
    if (ExistingHandle()) KillTimer(ExistingHandle(), FlushTimerId);
}

LRESULT TMemo::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == FlushTimerId) {
        Flush();
        return 0;
    }
    if (msg == WM_GETDLGCODE) {
        // A multi-line edit wants every key, and would take Tab, Enter and Escape for itself (asking its parent to
        // close on Escape). Nothing is typed into the log: those keys are the window's navigation, Cancel and
        // default button, as everywhere else; arrows and page keys still scroll.
        return TControl::WndProc(msg, wParam, lParam) & ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
    }
    return TControl::WndProc(msg, wParam, lParam);
}

void TMemo::Clear() {
    // An empty edit control still lays itself out and repaints when its text is set.
    if (FEntries == 0) return;
    FEntries = 0;
    FWindowlessLines.clear();
    StopFlushTimer();
    FPending.clear();
    if (ExistingHandle()) SetWindowTextW(ExistingHandle(), L"");
}

std::vector<std::wstring> TMemo::Lines() const {
    if (FEntries == 0) return {};
    if (Windowless()) return FWindowlessLines;
    std::wstring all = Caption() + FPending;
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
