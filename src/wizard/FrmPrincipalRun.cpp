// TfrmPrincipal: the installation run started from the window, and the window's view of it.
#include "install/RunMessages.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/FrmPrincipalRunView.h"

using ui::TWizardButtonKind;

// Carries choices from the Configuration page to FRun and the run's reports back to the controls.
// ConfigurationChoices and ShowChoices translate in opposite directions and have to agree on the
// platform order and on naming installations by item data. RunInstallation adds the guard and the
// scope around a run, and TRunView then answers the run's callbacks through F, the window:
// progress goes to FProgress, text to the list and the memo, questions to the dialogs.
TInstallChoices TfrmPrincipal::ConfigurationChoices() const {
    TInstallChoices choices;
    choices.RootFolder = edtDiretorio->Text();
    choices.Kind = FTipoInstalacao;
    choices.PlatformText = cmbPlatform->Text();
    // The position decides the platform, so the box must list Win32 first and Win64 second. With
    // no selection (-1) the platform stays empty.
    switch (cmbPlatform->ItemIndex()) {
        case 0: choices.Platform = bpWin32; break;
        case 1: choices.Platform = bpWin64; break;
        default: choices.Platform.reset(); break;
    }
    choices.RemoveOld = ckbRemoverArquivosAntigos->Checked();
    choices.UniGuiFolder = edtDirUnigui->Text();
    choices.Mobile = FMobile;
    for (int line = 0; line < chkDelphiVersion->Count(); ++line)
        if (chkDelphiVersion->Checked(line))
            choices.Versions.push_back({InstallationOfLine(line), chkDelphiVersion->Item(line)});
    return choices;
}

// The kind and the mobile flag are not put back: they are window state without a control here, and
// ConfigurationChoices reads them from FTipoInstalacao and FMobile.
void TfrmPrincipal::ShowChoices(const TInstallChoices& Choices) {
    for (int line = 0; line < chkDelphiVersion->Count(); ++line) {
        bool chosen = false;
        // Matches by installation index, not by display name; a chosen installation that has no
        // line is passed over.
        for (const TChosenVersion& version : Choices.Versions)
            chosen = chosen || version.Installation == InstallationOfLine(line);
        chkDelphiVersion->SetChecked(line, chosen);
    }
    edtDiretorio->SetText(Choices.RootFolder);
    // The inverse of the switch in ConfigurationChoices. An empty platform equals neither value
    // and gives -1, no selection.
    cmbPlatform->SetItemIndex(Choices.Platform == bpWin32 ? 0 : Choices.Platform == bpWin64 ? 1 : -1);
    ckbRemoverArquivosAntigos->SetChecked(Choices.RemoveOld);
    edtDirUnigui->SetText(Choices.UniGuiFolder);
}

void TfrmPrincipal::RunInstallation() { RunInstallation(ConfigurationChoices()); }

void TfrmPrincipal::RunInstallation(const TInstallChoices& Choices) {
    if (FRunInstallationStandIn) {
        FRunInstallationStandIn(*this);
        return;
    }
    // The button and Next are disabled during a run; this also holds off a click that arrives while the
    // window lets pending messages run before they are.
    if (RunUnderWay() || !FRadToolInstall) return;
    // Released on every way out, so an error thrown by the run still leaves a window that can be
    // closed.
    TRunScope scope(*this);
    FRun->RunInstallation(*FRadToolInstall, Choices);
}

void TfrmPrincipal::TRunView::RunStarted(int Versions) { F.FProgress->Start(Versions, F.Handle()); }

void TfrmPrincipal::TRunView::PhaseEntered(int Version, const std::wstring& DisplayName, TRunPhase Phase, int Failures) {
    F.FProgress->Enter(Version, DisplayName, Phase, Failures);
}

void TfrmPrincipal::TRunView::VersionFinished(int Version, int Failures) { F.FProgress->FinishVersion(Version, Failures); }

void TfrmPrincipal::TRunView::RunFinished(TRunEnd End, int Failures) { F.FProgress->Finish(End, Failures); }

// Messages keep being handled during the run, so each control that could start another run or
// leave the page is turned off first. The diagnosis button left by an earlier failed run is hidden
// as well.
void TfrmPrincipal::TRunView::WorkStarted() {
    F.btnInstalar->SetEnabled(false);
    F.btnDiagnosticoFalha->SetVisible(false);
    ui::TWizardPage& page = *F.wzPageInstalation;
    page.SetButtonEnabled(TWizardButtonKind::bkNext, false);
    page.SetButtonEnabled(TWizardButtonKind::bkBack, false);
    page.SetButtonEnabled(TWizardButtonKind::bkCancel, false);
}

void TfrmPrincipal::TRunView::WorkEnded(bool NoFailures) {
    F.btnInstalar->SetEnabled(true);
    // What kept the failed versions from installing may be found by the diagnosis.
    F.btnDiagnosticoFalha->SetVisible(!NoFailures);
    ui::TWizardPage& page = *F.wzPageInstalation;
    page.SetButtonEnabled(TWizardButtonKind::bkBack, true);
    // After a failure Next stays off: the ways on are the run button for another try, Back, Cancel
    // or the diagnosis.
    page.SetButtonEnabled(TWizardButtonKind::bkNext, NoFailures);
    page.SetButtonEnabled(TWizardButtonKind::bkCancel, true);
}

// InstallationOfLine takes only a position, so using it here relies on the hidden selector and the
// check list holding the same installations in the same order. Without a match the selection stays
// as it was.
void TfrmPrincipal::TRunView::VersionBegun(const TVersionTarget& Target) {
    // The hidden selector names the installation worked on.
    for (int line = 0; line < F.cmbDelphiVersion->Count(); ++line)
        if (F.InstallationOfLine(line) == Target.vVersion) F.cmbDelphiVersion->SetItemIndex(line);
}

void TfrmPrincipal::TRunView::LogCleared() { F.mmoLog->Clear(); }

void TfrmPrincipal::TRunView::RunInfo(const std::vector<std::wstring>& Lines) {
    // Replaces the preview that entering the page had put into the same list.
    F.lbInfo->Clear();
    for (const std::wstring& line : Lines) {
        F.lbInfo->Add(line);
        if (F.FOnRunLine) F.FOnRunLine(line);
    }
}

void TfrmPrincipal::TRunView::LogLine(const std::wstring& Line) {
    F.mmoLog->AddLine(Line);
    if (F.FOnRunLine) F.FOnRunLine(Line);
}

// The first argument is not used: the log opened is the one the run's current target names, by way
// of the log button's handler. The question's wording depends on the cause, if there is one.
bool TfrmPrincipal::TRunView::AskViewLog(const std::wstring&, const std::optional<TFailureCause>& Cause) {
    const bool yes = F.FServices.Dialogs->ShowMessageBox(F.Handle(), ViewLogQuestion(Cause), kViewLogCaption,
                                                         MB_ICONQUESTION | MB_YESNO) == IDYES;
    if (yes) F.btn1Click(*F.btnVisualizarLog);
    return yes;
}

bool TfrmPrincipal::TRunView::AskUndoVersion(const std::wstring& DisplayName) {
    return F.FServices.Dialogs->ShowMessageBox(F.Handle(), UndoVersionQuestion(DisplayName), kUndoCaption,
                                               MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void TfrmPrincipal::TRunView::UndoRefusedWhileIdeRuns() {
    F.FServices.Dialogs->ShowMessageBox(F.Handle(), kUndoRefusedWhileIdeRuns, ui::ApplicationTitle(), MB_ICONERROR);
}

// Goes on only on Yes; No or a dismissed box returns false.
bool TfrmPrincipal::TRunView::AskUndoDespiteConflicts(const std::vector<TUndoConflict>& Conflicts) {
    return F.FServices.Dialogs->ShowMessageBox(F.Handle(), UndoConflictsQuestion(Conflicts), kUndoCaption,
                                               MB_ICONWARNING | MB_YESNO) == IDYES;
}

void TfrmPrincipal::TRunView::RunSucceeded() {
    // The message comes first, so the Finalization page appears only after the user has closed the
    // box.
    ui::ShowMessage(*F.FServices.Dialogs, F.Handle(), kRunSucceeded);
    F.Wizard->SelectNextPage();
}
