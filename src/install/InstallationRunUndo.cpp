// TInstallationRun: the undo side of a run. Each version's snapshot is taken before the run's first change to
// it; a failed version is rolled back, or the observer is asked whether to undo it.
#include <exception>

#include "ide/BorRADToolInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/InstallationSnapshot.h"
#include "install/InstallationRun.h"
#include "install/InstalledIdeFacts.h"
#include "install/LibraryOutputs.h"
#include "install/RunningIde.h"
#include "install/UndoLog.h"
#include "platform/MessageWait.h"
#include "rtl/Text.h"

void TInstallationRun::BeginVersionSnapshot() {
    FErrorsBeforeVersion = FCountErros;
    const std::unique_ptr<TStringList> packages = BuildPackageList(FChoices.Kind, FTarget.vVersionNumber);
    TBorRADToolInstallation& installation = CurrentInstallation();
    // The package project files and, of the library folder, only what the run writes there (the compiler's
    // outputs and the IDE's facts): files of earlier runs that this run cannot change are neither read nor copied.
    std::vector<std::wstring> files;
    for (const auto& entry : *packages) files.push_back(FTarget.vDirPackage + entry);
    for (auto& output : LibraryOutputs(*packages, FTarget.vDirRoot, FTarget.vDirPackage, FTarget.vDirLibrary,
                                       installation.Release().LibSuffixAuto))
        files.push_back(std::move(output));
    files.push_back(Text::IncludeTrailingPathDelimiter(FTarget.vDirLibrary) + InstalledIdeFacts::kFileName);
    const TSnapshotHeader header{FRunId, FTarget.DisplayName, installation.IDEVersionNumberStr(), FChoices.PlatformText};
    // Raises before the run changes anything: a version that could not be undone is not installed.
    // Off the window's thread, which keeps answering while the IDE's files and keys are copied.
    MessageWait::RunWhilePumping([&] {
        FVersionSnapshot = std::make_unique<TSnapshotRecorder>(
            FTarget.vLogGenerator, header,
            TSnapshotScope::ForInstallation(installation, std::move(files), {}));
    });
}

// Records the state after the version's run; a failure is logged and leaves the snapshot as taken (an undo then
// asks before it puts back anything).
void TInstallationRun::FinishVersionSnapshot() {
    if (!FVersionSnapshot || FVersionSnapshot->Finished()) return;
    try {
        MessageWait::RunWhilePumping([&] { FVersionSnapshot->Finish(); });
    } catch (const Exception& e) {
        AddLog(L"Não foi possível registrar o estado do Delphi após a instalação (" + e.Message() +
               L"); desfazer esta versão pedirá confirmação.");
    }
}

void TInstallationRun::EndVersionSnapshot(bool EndedByError) noexcept {
    // Nothing may leave here: the error that ended the version, if any, is the one to report.
    try {
        FinishVersionSnapshot();
        if (EndedByError && FSettings.RollbackOnFailure) UndoVersion(false);
    } catch (...) {
        try {
            AddLog(L"Não foi possível desfazer esta versão: " + ExceptionText(std::current_exception()));
        } catch (...) {
        }
    }
    FVersionSnapshot.reset();
}

// Whether the version now ending is left half-done: a compile or install of its own failed, or on Win32 it was
// not installed because an earlier version failed.
bool TInstallationRun::VersionFailed() const {
    return FCountErros > FErrorsBeforeVersion || (FChoices.Platform == bpWin32 && FCountErros > 0);
}

void TInstallationRun::RollBackFailedVersion() {
    if (FSettings.RollbackOnFailure && VersionFailed()) UndoVersion(false);
}

void TInstallationRun::OfferUndoOfFailedVersion() {
    if (FSettings.RollbackOnFailure || !VersionFailed() || !FVersionSnapshot) return;
    if (FObserver.AskUndoVersion(FTarget.DisplayName)) UndoVersion(true);
}

// Puts the version's snapshot back, through the log; Ask: the user decides on conflicts, else they stop it.
void TInstallationRun::UndoVersion(bool Ask) {
    if (!FVersionSnapshot) return;
    AddLog(L"");
    AddLog(kUndoHeading);
    if (IdeRefusesUndo(Ask)) {
        AddLog(L"A IDE do Delphi está aberta: nada foi desfeito.");
        return;
    }
    TSnapshotUndo undo({{FVersionSnapshot->FileName(), FVersionSnapshot->Index(), FVersionSnapshot->Id()}});
    for (const TUndoConflict& conflict : undo.Conflicts()) AddLog(UndoConflictLine(conflict));
    if (undo.Unverified())
        AddLog(L"O estado em que a instalação deixou o Delphi não foi registrado: não é possível saber o que mudou "
               L"depois dela.");
    if (!GoOnDespiteConflicts(undo, Ask)) {
        AddLog(L"Nada foi desfeito.");
        return;
    }
    undo.Apply([this](const TUndoStep& step) { AddLog(UndoStepLine(step)); });
    AddLog(kUndoDone);
}

// An undo is refused while the IDE runs (told to the observer when Ask).
bool TInstallationRun::IdeRefusesUndo(bool Ask) {
    if (!DelphiIdeIsRunning()) return false;
    if (Ask) FObserver.UndoRefusedWhileIdeRuns();
    return true;
}

// With places changed since the run, or a snapshot that cannot tell, an undo goes on for the rest only if Ask
// and the observer says so.
bool TInstallationRun::GoOnDespiteConflicts(const TSnapshotUndo& Undo, bool Ask) {
    if (Undo.Conflicts().empty() && !Undo.Unverified()) return true;
    return Ask && FObserver.AskUndoDespiteConflicts(Undo.Conflicts());
}
