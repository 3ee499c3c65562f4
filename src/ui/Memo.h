// Multi-line read-only text pane that lines are appended to. It is a tab stop; Tab, Enter and Escape in it are
// the window's (see TForm), not the edit control's.
//
// The edit control lays its whole text out again on every replacement, so appending costs milliseconds per
// line once a log has grown. Lines that come in quick succession are therefore handed to the window together:
// a line after a quiet spell shows at once, the ones that follow it within kFlushIntervalMs wait for a timer
// (which the caller's message pumping runs) and go in with one replacement. Lines() always includes them.
#pragma once
#include <string>
#include <vector>

#include "ui/Container.h"

namespace ui {

struct TMemoArgs {
    TControlArgs Common{};
};

class TMemo : public TControl {
public:
    static TMemo* Create(TContainer& parent, const TMemoArgs& args);

    // Appends one entry; line breaks inside it (CR LF, lone CR or lone LF) show as several lines.
    void AddLine(std::wstring_view line);
    void Clear();
    // The memo's lines, including any that still wait for the timer.
    std::vector<std::wstring> Lines() const;
    // Hands the waiting lines to the window now.
    void Flush();

    static constexpr UINT kFlushIntervalMs = 100;

protected:
    TMemo() = default;
    HBRUSH ParentCtlColor(HDC dc) override;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void HandleCreated() override;

private:
    void StopFlushTimer();

    int FEntries = 0;
    // Text appended but not yet in the window (CR LF line breaks, with the separator before it).
    std::wstring FPending;
    bool FFlushTimerSet = false;
    ULONGLONG FLastFlushTick = 0;
    // Windowless: the lines as they would show.
    std::vector<std::wstring> FWindowlessLines;
};

}  // namespace ui
