// The console's view of an installation run that nobody watches: the run's info and log lines are written to
// the console, its questions go to the unattended dialogs (written as lines and answered No), and the rest
// (progress, buttons) has nothing to show. It makes no window.
#pragma once
#include "install/RunObserver.h"
#include "platform/ConsoleOutput.h"
#include "wizard/UnattendedDialogs.h"

class TConsoleRunView final : public IInstallRunObserver {
public:
    TConsoleRunView(TConsoleOutput& Console, TUnattendedDialogs& Dialogs) : FConsole(Console), FDialogs(Dialogs) {}

    void RunStarted(int) override {}
    void PhaseEntered(int, const std::wstring&, TRunPhase, int) override {}
    void VersionFinished(int, int) override {}
    void RunFinished(TRunEnd, int) override {}
    void WorkStarted() override {}
    void WorkEnded(bool) override {}
    void VersionBegun(const TVersionTarget&) override {}
    void LogCleared() override {}
    void RunInfo(const std::vector<std::wstring>& Lines) override;
    void LogLine(const std::wstring& Line) override;
    bool AskViewLog(const std::wstring& LogFile, const std::optional<TFailureCause>& Cause) override;
    bool AskUndoVersion(const std::wstring& DisplayName) override;
    void UndoRefusedWhileIdeRuns() override;
    bool AskUndoDespiteConflicts(const std::vector<TUndoConflict>& Conflicts) override;
    void RunSucceeded() override;

private:
    TConsoleOutput& FConsole;
    TUnattendedDialogs& FDialogs;
};
