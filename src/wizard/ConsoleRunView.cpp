#include "wizard/ConsoleRunView.h"

#include "install/RunMessages.h"
#include "ui/Application.h"

void TConsoleRunView::RunInfo(const std::vector<std::wstring>& Lines) {
    for (const std::wstring& line : Lines) FConsole.WriteLine(line);
}

void TConsoleRunView::LogLine(const std::wstring& Line) { FConsole.WriteLine(Line); }

bool TConsoleRunView::AskViewLog(const std::wstring&, const std::optional<TFailureCause>& Cause) {
    return FDialogs.ShowMessageBox(nullptr, ViewLogQuestion(Cause), kViewLogCaption, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

bool TConsoleRunView::AskUndoVersion(const std::wstring& DisplayName) {
    return FDialogs.ShowMessageBox(nullptr, UndoVersionQuestion(DisplayName), kUndoCaption, MB_ICONQUESTION | MB_YESNO) ==
           IDYES;
}

void TConsoleRunView::UndoRefusedWhileIdeRuns() {
    FDialogs.ShowMessageBox(nullptr, kUndoRefusedWhileIdeRuns, ui::ApplicationTitle(), MB_ICONERROR);
}

bool TConsoleRunView::AskUndoDespiteConflicts(const std::vector<TUndoConflict>& Conflicts) {
    return FDialogs.ShowMessageBox(nullptr, UndoConflictsQuestion(Conflicts), kUndoCaption, MB_ICONWARNING | MB_YESNO) ==
           IDYES;
}

void TConsoleRunView::RunSucceeded() { ui::ShowMessage(FDialogs, nullptr, kRunSucceeded); }
