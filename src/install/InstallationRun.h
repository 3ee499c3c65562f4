// The installation run: for every ticked version of the choices a new log with its header, the version's undo
// snapshot, the package project file, the removal of earlier installations, the library folder and path lists,
// the uniGUI folder copy, the compile and the install; after a failed version, the question about the log and
// the offer to undo it (or, with RollbackOnFailure, its roll-back before the question). Everything it has to
// say goes to its observer; it touches no window. Its outcome is in CountErros, InstacaoConcluida and the logs;
// an error raised by a step ends it, is written with its place into the version's log and reaches the caller.
//
// The run object lives as long as the installations whose compilers it hooks (InstallCompilerHooks); a run
// works on the collection it is given and its target (the version in hand) stays readable after it.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "ide/IdeTypes.h"
#include "install/FailureCause.h"
#include "install/InstallChoices.h"
#include "install/RunObserver.h"
#include "install/TargetPaths.h"
#include "rtl/StringList.h"

class TBorRADToolInstallation;
class TBorRADToolInstallations;
class TBorlandCommandLineTool;
class TSnapshotRecorder;

struct TInstallRunSettings {
    // A version that fails is put back as it was before the run, without asking, and the log says what was put
    // back (for runs that nobody watches).
    bool RollbackOnFailure = false;
};

class TInstallationRun {
public:
    TInstallationRun(IInstallRunObserver& Observer, TInstallRunSettings Settings = {});
    ~TInstallationRun();
    TInstallationRun(const TInstallationRun&) = delete;
    TInstallationRun& operator=(const TInstallationRun&) = delete;

    // Works through the ticked versions of the choices on the collection's installations. A call made while a run
    // is under way (from a message that the run let through) does nothing.
    void RunInstallation(TBorRADToolInstallations& Installations, const TInstallChoices& Choices);
    bool RunUnderWay() const { return FRunning; }

    // Puts CompilerBeforeExecute on the installation's Delphi compilers and CompilerOutput on the installation as
    // its output callback. Raises "dcc32.exe not found" when the compiler is missing.
    void InstallCompilerHooks(TBorRADToolInstallation& Installation);
    // Replaces the options the tool prepared with the wizard's own for the version being worked on
    // (FillWizardCompilerOptions); it runs right before every compile of a run, installs included.
    void CompilerBeforeExecute(TBorlandCommandLineTool& Sender);

    // One line of the run's log: to the observer and the version's log file, then pending window messages run.
    void AddLog(const std::wstring& Line);
    // A line of the compiler or the IDE layer: to the version's log file only.
    void CompilerOutput(const std::wstring& Output);

    int CountErros() const { return FCountErros; }
    bool InstacaoConcluida() const { return FInstacaoConcluida; }
    // The version in hand, or the last one of the last run (vLogGenerator is empty before the first).
    const TVersionTarget& Target() const { return FTarget; }
    // The run the snapshots of the last run carry; empty before the first run.
    const std::wstring& RunId() const { return FRunId; }

    // The package project files of a product line for an IDE version, in build order.
    // UniGui: "TUniTarvex<version>.dpk"; Cloud: "TCloudTarvex.dpk"; None: no entry.
    static std::unique_ptr<TStringList> BuildPackageList(TTipoInstalacao Kind, int VersionNumber);
    // The five-line header of a version's log, joined by CR LF; the last line (80 "=") has no line break.
    static std::wstring HeaderBlock(const TInstallChoices& Choices, const TVersionTarget& Target);

private:
    class TWorkScope;
    class TVersionSnapshotScope;
    enum class TVersionOutcome { voNextVersion, voEndRun };
    enum class TPackageStep { psCompile, psInstall };

    void WorkOnVersions(TWorkScope& Work);
    TVersionOutcome WorkOnVersion(const TChosenVersion& Chosen, int Version, TWorkScope& Work);
    void BeginVersion(const TChosenVersion& Chosen, TWorkScope& Work);
    void ShowRunInfo();
    void GeneratePackageFile();
    void RemoveEarlierInstallations();
    void RemoveOldInstallations(TTipoInstalacao Kind);
    void RemoveProductPaths();
    void PrepareLibraryFolder();
    void AddLibraryPaths();
    [[nodiscard]] bool CopyUniGuiFolder();
    void PrepareUniGuiForWin64();
    void BuildPackages(const TStringList& Packages, TPackageStep Step);
    void InstallPackagesOrSayWhyNot(const TStringList& Packages);
    TVersionOutcome CloseVersion();
    // The IDE's facts into the version's library folder, after a version that did not fail (InstalledIdeFacts).
    void RecordIdeFacts();
    // The likely cause of a failure, told from the known messages in the version's log file.
    std::optional<TFailureCause> LikelyCauseInLog() const;
    void CloseRun();
    // The error that ends the version, with its place (and code), into the version's log file, once.
    void LogStoppingError(std::exception_ptr Error) noexcept;
    TBorRADToolInstallation& CurrentInstallation();

    // The version's snapshot (InstallationRunUndo.cpp).
    void BeginVersionSnapshot();
    void FinishVersionSnapshot();
    void EndVersionSnapshot(bool EndedByError) noexcept;
    bool VersionFailed() const;
    void RollBackFailedVersion();
    void OfferUndoOfFailedVersion();
    void UndoVersion(bool Ask);
    bool IdeRefusesUndo(bool Ask);
    bool GoOnDespiteConflicts(const TSnapshotUndo& Undo, bool Ask);

    IInstallRunObserver& FObserver;
    TInstallRunSettings FSettings;
    bool FRunning = false;
    TBorRADToolInstallations* FRadToolInstall = nullptr;
    TInstallChoices FChoices;
    TVersionTarget FTarget;
    int FCountErros = 0;
    bool FInstacaoConcluida = false;
    std::wstring FRunId;
    std::unique_ptr<TSnapshotRecorder> FVersionSnapshot;
    int FErrorsBeforeVersion = 0;
    // The version's log is named (its paths are derived), and its stopping error is in it.
    bool FLogReady = false;
    bool FStopLogged = false;
};
