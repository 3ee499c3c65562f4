// Everything an installation run has to say, through one interface: the window shows it (memo, info list,
// progress bar, taskbar button, message boxes), the unattended installation writes it to the console and
// answers the questions No, and the tests record it. The run calls it on its own thread, in the order below
// for every version; a question's answer is the observer's.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ide/SnapshotUndo.h"
#include "install/FailureCause.h"
#include "install/TargetPaths.h"

// The phases every ticked version goes through, in order.
enum class TRunPhase {
    rpPrepare,   // the version's paths, the log's header
    rpGenerate,  // the package project file
    rpRemove,    // earlier installations and paths
    rpLibrary,   // the library folder, the IDE's path lists, the uniGUI folder copy
    rpCompile,
    rpInstall,
};
inline constexpr int RunPhaseCount = 6;

// How a run ended: it went through the versions it was to work on (failures counted or not), or an error
// raised by a step stopped it.
enum class TRunEnd { reCompleted, reStoppedByError };

class IInstallRunObserver {
public:
    virtual ~IInstallRunObserver() = default;

    // Progress. Failures: the run's failure count so far.
    virtual void RunStarted(int Versions) = 0;
    // Version: its place among the ticked ones (0 for the first).
    virtual void PhaseEntered(int Version, const std::wstring& DisplayName, TRunPhase Phase, int Failures) = 0;
    virtual void VersionFinished(int Version, int Failures) = 0;
    virtual void RunFinished(TRunEnd End, int Failures) = 0;

    // The run takes up its first version (nothing may start a second run or leave the run now), and leaves
    // the loop over the versions, whatever way; NoFailures: no failure was counted.
    virtual void WorkStarted() = 0;
    virtual void WorkEnded(bool NoFailures) = 0;

    // A version is taken up: its paths are derived. The log shown is cleared before the info lines and again
    // before the header.
    virtual void VersionBegun(const TVersionTarget& Target) = 0;
    virtual void LogCleared() = 0;
    // The three info lines of the version (display name and platform, root folder, library folder).
    virtual void RunInfo(const std::vector<std::wstring>& Lines) = 0;
    // One line of the run's own log (it may hold line breaks); the run has it written to the log file too.
    // The compiler's output and the IDE layer's lines go to the file alone and do not come here.
    virtual void LogLine(const std::wstring& Line) = 0;

    // After a failed version: whether to see the log (LogFile); Yes opens it and ends the run after the
    // version. Cause: the likely cause told from the version's log, when a known message is in it (the log
    // has its line already).
    virtual bool AskViewLog(const std::wstring& LogFile, const std::optional<TFailureCause>& Cause) = 0;
    // After the question above: whether to undo the failed version.
    virtual bool AskUndoVersion(const std::wstring& DisplayName) = 0;
    // An undo the user asked for is refused while the IDE runs.
    virtual void UndoRefusedWhileIdeRuns() = 0;
    // An undo the user asked for meets places changed since the run, or a run that did not record how it left
    // the IDE: whether to put back the rest.
    virtual bool AskUndoDespiteConflicts(const std::vector<TUndoConflict>& Conflicts) = 0;

    // The run ended with no failure (InstacaoConcluida is set).
    virtual void RunSucceeded() = 0;
};
