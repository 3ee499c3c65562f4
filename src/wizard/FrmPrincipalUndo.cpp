// TfrmPrincipal: the undo of installation runs. Each version's snapshot is taken before the run's first change
// to it; a failed version is rolled back or the user is asked whether to undo it; "Desfazer" on the
// Finalization page puts back every version of the last run.
#include <exception>

#include "ide/InstallationSnapshot.h"
#include "platform/MessageWait.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/RunningIde.h"
#include "wizard/UndoLog.h"

namespace {

const wchar_t kUndoCaption[] = L"Desfazer";
// Places listed in a message box at most; the log lists them all.
const size_t kListedPlaces = 12;

// Each entry starts with its own line break, so the result can be appended straight to a sentence.
// With 15 conflicts it gives 12 entries and then "... e mais 3"; with none it is empty.
std::wstring PlaceList(const std::vector<TUndoConflict>& conflicts) {
    std::wstring list;
    for (size_t i = 0; i < conflicts.size() && i < kListedPlaces; ++i)
        list += L"\r\n  " + conflicts[i].Ide + L": " + conflicts[i].Place;
    if (conflicts.size() > kListedPlaces)
        list += L"\r\n  ... e mais " + std::to_wstring(conflicts.size() - kListedPlaces);
    return list;
}

}  // namespace

// Remembers how many exceptions are in flight at the start, for the destructor to compare with. If
// the snapshot cannot be taken, the constructor raises, the destructor does not run and there is
// nothing to end.
TfrmPrincipal::TVersionSnapshotScope::TVersionSnapshotScope(TfrmPrincipal& form)
    : F(form), FUncaught(std::uncaught_exceptions()) {
    F.BeginVersionSnapshot();
}

TfrmPrincipal::TVersionSnapshotScope::~TVersionSnapshotScope() {
    // A higher count than at the start means this scope is being left by an error. Comparing
    // counts, rather than testing for more than zero, stays right when the scope itself lives
    // inside an unwinding already under way.
    F.EndVersionSnapshot(std::uncaught_exceptions() > FUncaught);
}

void TfrmPrincipal::BeginVersionSnapshot() {
    // FCountErros runs over the whole run; this baseline lets VersionFailed tell which errors
    // belong to this version.
    FErrorsBeforeVersion = FCountErros;
    const std::unique_ptr<TStringList> packages = BuildPackageList(FTipoInstalacao, vVersionNumber);
    std::vector<std::wstring> files;
    for (const auto& entry : *packages) files.push_back(vDirPackage + entry);
    TBorRADToolInstallation& installation = CurrentInstallation();
    // The controls are read here, before the work leaves the window's thread.
    const TSnapshotHeader header{FRunId, cmbDelphiVersion->Text(), installation.IDEVersionNumberStr(), cmbPlatform->Text()};
    // Raises before the run changes anything: a version that could not be undone is not installed.
    // Off the window's thread, which keeps answering while the IDE's files and keys are copied.
    MessageWait::RunWhilePumping([&] {
        FVersionSnapshot = std::make_unique<TSnapshotRecorder>(
            vLogGenerator, header, TSnapshotScope::ForInstallation(installation, std::move(files), {vDirLibrary}));
    });
}

// May be called twice: CloseVersion finishes the snapshot before any undo, and the end of the
// scope calls again for versions that never got that far. A missing or finished snapshot makes it
// do nothing. A failure raised as Exception is only logged, so it does not fail the version.
void TfrmPrincipal::FinishVersionSnapshot() {
    if (!FVersionSnapshot || FVersionSnapshot->Finished()) return;
    try {
        MessageWait::RunWhilePumping([&] { FVersionSnapshot->Finish(); });
    } catch (const Exception& e) {
        AddLog(L"Não foi possível registrar o estado do Delphi após a instalação (" + e.Message() +
               L"); desfazer esta versão pedirá confirmação.");
    }
}

void TfrmPrincipal::EndVersionSnapshot(bool EndedByError) noexcept {
    // Nothing may leave here: the error that ended the version, if any, is the one to report.
    try {
        // The state after the installation is recorded before the undo, which compares against it
        // to find later changes. The undo runs without questions here, since an error is on its
        // way out.
        FinishVersionSnapshot();
        if (EndedByError && FRollbackOnFailure) UndoVersion(false);
    } catch (...) {
        // Logging can raise too, and an exception leaving a noexcept function would end the
        // program.
        try {
            AddLog(L"Não foi possível desfazer esta versão: " + ui::ExceptionMessage(std::current_exception()));
        } catch (...) {
        }
    }
    // Released last, because UndoVersion needs the snapshot's file name and index.
    FVersionSnapshot.reset();
}

// An error counted since the version began makes it failed. With the first platform selected, an
// error from an earlier version is enough as well, because the packages are then compiled but not
// installed: with one error before and still one now, the first test is false and the second true.
bool TfrmPrincipal::VersionFailed() const {
    return FCountErros > FErrorsBeforeVersion || (cmbPlatform->ItemIndex() == 0 && FCountErros > 0);
}

// FRollbackOnFailure decides between this silent roll-back and the question in
// OfferUndoOfFailedVersion; the two never both act on one version.
void TfrmPrincipal::RollBackFailedVersion() {
    if (FRollbackOnFailure && VersionFailed()) UndoVersion(false);
}

void TfrmPrincipal::OfferUndoOfFailedVersion() {
    if (FRollbackOnFailure || !VersionFailed() || !FVersionSnapshot) return;
    const int answer = FServices.Dialogs->ShowMessageBox(
        Handle(),
        L"Deseja desfazer as alterações que a instalação fez no " + cmbDelphiVersion->Text() +
            L"?\r\nO Delphi volta a ficar como estava antes desta versão ser instalada.\r---\r"
            L"Do you want to undo the changes the installation made to this Delphi version?",
        kUndoCaption, MB_ICONQUESTION | MB_YESNO);
    if (answer == IDYES) UndoVersion(true);
}

// Undoes the current version and logs what happens. Ask allows message boxes; without it an open
// IDE, a conflict or an unrecorded final state each mean that nothing is undone. The checks come
// before Apply, so a refusal leaves the installation as it is.
void TfrmPrincipal::UndoVersion(bool Ask) {
    if (!FVersionSnapshot) return;
    AddLog(L"");
    AddLog(kUndoHeading);
    if (IdeRefusesUndo(Ask)) {
        AddLog(L"A IDE do Delphi está aberta: nada foi desfeito.");
        return;
    }
    TSnapshotUndo undo({{FVersionSnapshot->FileName(), FVersionSnapshot->Index()}});
    // Logged before the decision, so the log names every conflict even when the undo is refused or
    // the message box shortens the list.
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

// True when an IDE is running, whether or not Ask is set; Ask only decides if the user is told in
// a message box.
bool TfrmPrincipal::IdeRefusesUndo(bool Ask) {
    if (!DelphiIdeIsRunning()) return false;
    if (Ask)
        FServices.Dialogs->ShowMessageBox(
            Handle(),
            L"Feche a IDE do Delphi antes de desfazer a instalação.\r---\rClose the IDE of Delphi before undoing the "
            L"installation.",
            ui::ApplicationTitle(), MB_ICONERROR);
    return true;
}

// No conflict and a recorded final state go on without a question. Otherwise Ask false refuses,
// and Ask true goes on only for a Yes. When there are conflicts, their list is shown even if the
// state is unverified too.
bool TfrmPrincipal::GoOnDespiteConflicts(const TSnapshotUndo& Undo, bool Ask) {
    const std::vector<TUndoConflict>& conflicts = Undo.Conflicts();
    if (conflicts.empty() && !Undo.Unverified()) return true;
    if (!Ask) return false;
    const std::wstring text =
        conflicts.empty()
            ? L"A instalação não chegou a registrar o estado em que deixou o Delphi, por isso não é possível saber "
              L"se algo o alterou depois dela.\r\n\r\nDeseja desfazer mesmo assim?\r---\r"
              L"The installation did not record the state it left the IDE in. Undo anyway?"
            : L"Depois da instalação, algo alterou:" + PlaceList(conflicts) +
                  L"\r\n\r\nDeseja desfazer o restante, deixando estes itens como estão?\r---\r"
                  L"These places changed since the installation. Undo the rest and leave them as they are?";
    return FServices.Dialogs->ShowMessageBox(Handle(), text, kUndoCaption, MB_ICONWARNING | MB_YESNO) == IDYES;
}

void TfrmPrincipal::btnDesfazerClick(ui::TButton&) {
    if (IdeRefusesUndo(true)) return;
    // An empty FRunId means no run has been started on this form, so the log folder is not
    // searched. The folder is the one DeriveTargetPaths puts the logs in.
    std::vector<TSnapshotTarget> targets =
        FRunId.empty() ? std::vector<TSnapshotTarget>{} : TSnapshotUndo::OfRun(vDirRoot + L"Log", FRunId);
    if (targets.empty()) {
        ui::ShowMessage(*FServices.Dialogs, Handle(),
                        L"Não há alterações desta instalação a desfazer.\r---\rThere is nothing of this installation to undo.");
        return;
    }
    // One undo covers all targets of the run, so the conflicts of all its versions are put to the
    // user in a single question.
    TSnapshotUndo undo(targets);
    std::wstring ides;
    for (const std::wstring& ide : undo.Ides()) ides += L"\r\n  " + ide;
    if (FServices.Dialogs->ShowMessageBox(Handle(),
                                          L"Deseja desfazer a instalação em:" + ides +
                                              L"\r\n\r\nO Delphi volta a ficar como estava antes da instalação.\r---\r"
                                              L"Do you want to undo the installation in these Delphi versions?",
                                          kUndoCaption, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    if (!GoOnDespiteConflicts(undo, true)) return;

    // Each version's log says what was put back.
    TUndoLogWriter log(targets);
    log.AddConflicts(undo.Conflicts());
    undo.Apply([&log](const TUndoStep& step) { log.AddStep(step); });
    log.Finish();
    // Reached only when the undo and its log went through; an exception before this leaves the
    // button enabled.
    btnDesfazer->SetEnabled(false);
    lbl13->SetCaption(kUndoDone);
    ui::ShowMessage(*FServices.Dialogs, Handle(), L"Instalação desfeita.\r---\rInstallation undone.");
}
