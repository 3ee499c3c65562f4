// The window's view of an installation run (TfrmPrincipal's part of the run's observer): the memo and the info
// list of the Installation page, the progress bar and the taskbar button, the run's buttons, and the questions
// as message boxes. The lines also go to the form's OnRunLine.
#pragma once
#include "install/RunObserver.h"
#include "wizard/FrmPrincipal.h"

class TfrmPrincipal::TRunView final : public IInstallRunObserver {
public:
    explicit TRunView(TfrmPrincipal& form) : F(form) {}

    void RunStarted(int Versions) override;
    void PhaseEntered(int Version, const std::wstring& DisplayName, TRunPhase Phase, int Failures) override;
    void VersionFinished(int Version, int Failures) override;
    void RunFinished(TRunEnd End, int Failures) override;
    void WorkStarted() override;
    void WorkEnded(bool NoFailures) override;
    void VersionBegun(const TVersionTarget& Target) override;
    void LogCleared() override;
    void RunInfo(const std::vector<std::wstring>& Lines) override;
    void LogLine(const std::wstring& Line) override;
    bool AskViewLog(const std::wstring& LogFile, const std::optional<TFailureCause>& Cause) override;
    bool AskUndoVersion(const std::wstring& DisplayName) override;
    void UndoRefusedWhileIdeRuns() override;
    bool AskUndoDespiteConflicts(const std::vector<TUndoConflict>& Conflicts) override;
    void RunSucceeded() override;

private:
    TfrmPrincipal& F;
};
