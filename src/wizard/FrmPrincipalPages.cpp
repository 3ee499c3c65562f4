// TfrmPrincipal: the pages' handlers, the links, the folder pickers and the wizard's Cancel and Finish.
#include <shlobj.h>

#include "install/InstallChoices.h"
#include "install/RunMessages.h"
#include "install/RunningIde.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"

using namespace ui;

// Guards the way from page to page and turns button presses into runs, dialogs and closing. A Next
// handler keeps the wizard where it is by setting Stop and otherwise leaves Stop untouched.
// Configuration's Next checks the same TInstallChoices that a run later receives, and the
// Installation page starts that run from its button or from Next. Cancel and Finish both set
// FCloseConfirmed before Close, so the flag is already in place when the close request is handled.
void TfrmPrincipal::ApplyInstallKind(TTipoInstalacao Kind) {
    switch (Kind) {
        case TTipoInstalacao::UniGui:
            lblOrigem->SetCaption(L"Diretório raiz dos packages e sources [UniTarvex]");
            pnlUniGui->SetVisible(true);
            grpRegisterUnigui->SetVisible(true);
            break;
        case TTipoInstalacao::Cloud:
            lblOrigem->SetCaption(L"Diretório raiz dos packages e sources [CloudTarvex]");
            pnlUniGui->SetVisible(false);
            grpRegisterUnigui->SetVisible(false);
            break;
        case TTipoInstalacao::None:
            break;
    }
}

void TfrmPrincipal::wzPageWelcomeNextButtonClick(TWizardPage&, bool& Stop) {
    if (DelphiIdeIsRunning()) {
        Stop = true;
        FServices.Dialogs->ShowMessageBox(Handle(), kCloseIdeFirst, ApplicationTitle(), MB_ICONERROR);
    }
    // Fills the box before the Configuration page is reached; DetectUniGui also sets the mobile
    // flag that ConfigurationChoices reads.
    if (FTipoInstalacao == TTipoInstalacao::UniGui) edtDirUnigui->SetText(DetectUniGui());
}

void TfrmPrincipal::wzPageConfigurationNextButtonClick(TWizardPage&, bool& Stop) {
    // Each refusal gets its own box, with the focus moved first to the control it concerns; after
    // several, the focus is left on the last one. No refusal lets the wizard go on.
    for (const TChoiceRefusal& refusal : CheckChoices(ConfigurationChoices())) {
        // The casts give the branches one common type, which the conditional operator needs. A
        // field other than the first two leads to the platform box.
        TControl& control = refusal.Field == TChoiceField::cfVersions     ? static_cast<TControl&>(*chkDelphiVersion)
                            : refusal.Field == TChoiceField::cfRootFolder ? static_cast<TControl&>(*edtDiretorio)
                                                                          : static_cast<TControl&>(*cmbPlatform);
        Stop = true;
        control.SetFocus();
        FServices.Dialogs->ShowMessageBox(Handle(), refusal.Text, kChoiceRefusalCaption, MB_ICONERROR);
    }
}

void TfrmPrincipal::wzPageInstalationEnterPage(TWizardPage&, TWizardPage*) {
    // The index is -1 when nothing is selected, so it is tested before the item is read.
    const int platform = cmbPlatform->ItemIndex();
    const bool win64 = platform >= 0 && cmbPlatform->Item(platform) == L"Win64";
    // Win64 packages are installed only into a 64-bit IDE; without one among the ticked versions the run
    // compiles them and nothing more.
    bool installs = !win64;
    lbInfo->Clear();
    for (int i = 0; i < chkDelphiVersion->Count(); ++i) {
        if (!chkDelphiVersion->Checked(i)) continue;
        lbInfo->Add(L"Instalar : " + chkDelphiVersion->Item(i) + L" " + cmbPlatform->Text());
        // One ticked version with a 64-bit IDE is enough. With Win64 chosen and two versions
        // ticked, one of them having that IDE, the button reads "Instalar"; with neither,
        // "Compilar". Any other platform keeps "Instalar".
        if (win64 && FRadToolInstall->Installations(InstallationOfLine(i)).HasIdeFor(bpWin64)) installs = true;
    }
    btnInstalar->SetCaption(installs ? L"Instalar" : L"Compilar");
}

void TfrmPrincipal::wzPageInstalationNextButtonClick(TWizardPage&, bool& Stop) {
    if (!FRun->InstacaoConcluida()) {
        // A successful run moves the wizard on itself through RunSucceeded, so this press must not
        // move it as well; after a failed run the page has to stay. Once the run is concluded,
        // Next simply goes on.
        Stop = true;
        RunInstallation();
    }
}

void TfrmPrincipal::btnInstalarClick(TButton&) { RunInstallation(); }

void TfrmPrincipal::btn1Click(TButton&) {
    // The path is empty until a run has named its log, and then there is nothing to open. The run
    // view calls this handler too, when its question about the log is answered with Yes.
    const std::wstring& log = FRun->Target().vLogGenerator;
    if (!log.empty()) FServices.Shell->Open(Handle(), log);
}

// The caption is itself the address opened, so changing a link's visible text changes where it
// leads.
void TfrmPrincipal::lblSiteClick(TLinkLabel& Sender) { FServices.Shell->Open(Handle(), Sender.Caption()); }

void TfrmPrincipal::BrowseInto(TEdit& box, const std::wstring& text) {
    // The picker opens on the folder in the box.
    auto folder = FServices.FolderBrowser->BrowseForFolder(
        Handle(), text, BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_VALIDATE, box.Text());
    // A cancelled picker gives nothing and leaves the box as it was.
    if (folder) box.SetText(*folder + L"\\");
}

void TfrmPrincipal::btnSearch1Click(TButton&) { BrowseInto(*edtDiretorio, L"Selecione o diretório de instalação"); }

void TfrmPrincipal::btnSearchClick(TButton&) {
    BrowseInto(*edtDirUnigui, L"Selecione o diretório onde unigui está instalado");
}

bool TfrmPrincipal::CancelConfirmed() {
    // Only an explicit Yes confirms; every other result of the box keeps the window open.
    return FServices.Dialogs->ShowMessageBox(Handle(), L"Deseja realmente cancelar a instalação?", L"Fechar",
                                             MB_ICONQUESTION | MB_YESNO) == IDYES;
}

void TfrmPrincipal::WizardCancelButtonClick(TWizard&) {
    if (!CancelConfirmed()) return;
    FCloseConfirmed = true;  // asked once
    Close();
}

void TfrmPrincipal::WizardFinishButtonClick(TWizard&) {
    FCloseConfirmed = true;
    Close();
}
