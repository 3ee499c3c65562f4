// TfrmPrincipal: "Desfazer" on the Finalization page puts back every version of the run that just ended. The
// undo of a failed version during the run is the run's own (TInstallationRun).
#include "install/RunMessages.h"
#include "install/RunningIde.h"
#include "install/UndoLog.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/FrmPrincipalRunView.h"

void TfrmPrincipal::btnDesfazerClick(ui::TButton&) {
    if (DelphiIdeIsRunning()) {
        FRunView->UndoRefusedWhileIdeRuns();
        return;
    }
    const std::wstring& runId = FRun->RunId();
    std::vector<TSnapshotTarget> targets =
        runId.empty() ? std::vector<TSnapshotTarget>{} : TSnapshotUndo::OfRun(FRun->Target().vDirRoot + L"Log", runId);
    if (targets.empty()) {
        ui::ShowMessage(*FServices.Dialogs, Handle(),
                        L"Não há alterações desta instalação a desfazer.\r---\rThere is nothing of this installation to undo.");
        return;
    }
    TSnapshotUndo undo(targets);
    std::wstring ides;
    for (const std::wstring& ide : undo.Ides()) ides += L"\r\n  " + ide;
    if (FServices.Dialogs->ShowMessageBox(Handle(),
                                          L"Deseja desfazer a instalação em:" + ides +
                                              L"\r\n\r\nO Delphi volta a ficar como estava antes da instalação.\r---\r"
                                              L"Do you want to undo the installation in these Delphi versions?",
                                          kUndoCaption, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    if ((!undo.Conflicts().empty() || undo.Unverified()) && !FRunView->AskUndoDespiteConflicts(undo.Conflicts())) return;

    // Each version's log says what was put back.
    TUndoLogWriter log(targets);
    log.AddConflicts(undo.Conflicts());
    undo.Apply([&log](const TUndoStep& step) { log.AddStep(step); });
    log.Finish();
    btnDesfazer->SetEnabled(false);
    lbl13->SetCaption(kUndoDone);
    ui::ShowMessage(*FServices.Dialogs, Handle(), L"Instalação desfeita.\r---\rInstallation undone.");
}
