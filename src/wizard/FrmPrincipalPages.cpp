// TfrmPrincipal: the pages' handlers, the links, the folder pickers and the wizard's Cancel and Finish.
#include <shlobj.h>

#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/RunningIde.h"

using namespace ui;

// Only dresses the Configuration page for the given kind and does not store it in FTipoInstalacao.
// None leaves the caption and both uniGUI groups as they were.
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
        FServices.Dialogs->ShowMessageBox(
            Handle(), L"Feche a IDE do Delphi antes de continuar.\r---\rClose the IDE of Delphi beforing of continue.",
            ApplicationTitle(), MB_ICONERROR);
    }
    // Runs on each Next click for uniGUI, a stopped one included, so a folder typed in the box
    // earlier is replaced, with empty text when no version folder is found. The call also
    // refreshes the uniGUI group and the mobile flag.
    if (FTipoInstalacao == TTipoInstalacao::UniGui) edtDirUnigui->SetText(DetectUniGui());
}

// The three checks are independent: a click with several gaps shows one message for each, and the
// focus ends on the last control refused. Stop stays untouched when all pass.
void TfrmPrincipal::wzPageConfigurationNextButtonClick(TWizardPage&, bool& Stop) {
    auto refuse = [&](TControl& control, const wchar_t* text) {
        Stop = true;
        control.SetFocus();
        FServices.Dialogs->ShowMessageBox(Handle(), text, L"Erro.", MB_ICONERROR);
    };
    bool anyTicked = false;
    for (int i = 0; i < chkDelphiVersion->Count(); ++i) anyTicked = anyTicked || chkDelphiVersion->Checked(i);
    if (!anyTicked)
        refuse(*chkDelphiVersion,
               L"Para continuar escolha a versão do Delphi que deseja instalar.\r---\r"
               L"To continue choose the version of Delphi that you want to install.");
    if (Text::Trim(edtDiretorio->Text()).empty())
        refuse(*edtDiretorio, L"Diretório de instalação não informado.\r---\rDirectorie of intall not informed.");
    if (Text::Trim(cmbPlatform->Text()).empty())
        refuse(*cmbPlatform, L"Plataforma de compilação não informada.\r---\rPlatform of compilation not informed.");
}

// Rebuilds the list from the current ticks on each entry, so going back and changing them leaves
// no stale lines. With Win64 and two ticked versions, one 64-bit IDE between them is enough for
// the button to read "Instalar".
void TfrmPrincipal::wzPageInstalationEnterPage(TWizardPage&, TWizardPage*) {
    const int platform = cmbPlatform->ItemIndex();
    // ItemIndex is negative when nothing is selected, so the range test must come before Item.
    const bool win64 = platform >= 0 && cmbPlatform->Item(platform) == L"Win64";
    // Win64 packages are installed only into a 64-bit IDE; without one among the ticked versions the run
    // compiles them and nothing more.
    bool installs = !win64;
    lbInfo->Clear();
    for (int i = 0; i < chkDelphiVersion->Count(); ++i) {
        if (!chkDelphiVersion->Checked(i)) continue;
        lbInfo->Add(L"Instalar : " + chkDelphiVersion->Item(i) + L" " + cmbPlatform->Text());
        if (win64 && FRadToolInstall->Installations(InstallationOfLine(i)).HasIdeFor(bpWin64)) installs = true;
    }
    btnInstalar->SetCaption(installs ? L"Instalar" : L"Compilar");
}

// Until a run has completed, Next starts one instead of turning the page. Stop is set because a
// run without failures moves to the last page itself; after a failure the user stays here and Next
// runs again.
void TfrmPrincipal::wzPageInstalationNextButtonClick(TWizardPage&, bool& Stop) {
    if (!FInstacaoConcluida) {
        Stop = true;
        RunInstallation();
    }
}

void TfrmPrincipal::btnInstalarClick(TButton&) { RunInstallation(); }

void TfrmPrincipal::btn1Click(TButton&) {
    // The path stays empty until a version's paths have been derived, and the click then does
    // nothing.
    if (!vLogGenerator.empty()) FServices.Shell->Open(Handle(), vLogGenerator);
}

// The caption itself is what the shell opens, so a link label using this handler must show a
// complete, openable target.
void TfrmPrincipal::lblSiteClick(TLinkLabel& Sender) { FServices.Shell->Open(Handle(), Sender.Caption()); }

void TfrmPrincipal::BrowseInto(TEdit& box, const std::wstring& text) {
    auto folder = FServices.FolderBrowser->BrowseForFolder(Handle(), text,
                                                          BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_VALIDATE);
    // Without a chosen folder the box keeps its text. A choice such as C:\Comp is stored as
    // C:\Comp\.
    if (folder) box.SetText(*folder + L"\\");
}

void TfrmPrincipal::btnSearch1Click(TButton&) { BrowseInto(*edtDiretorio, L"Selecione o diretório de instalação"); }

void TfrmPrincipal::btnSearchClick(TButton&) {
    BrowseInto(*edtDirUnigui, L"Selecione o diretório onde unigui está instalado");
}

void TfrmPrincipal::WizardCancelButtonClick(TWizard&) {
    if (FServices.Dialogs->ShowMessageBox(Handle(), L"Deseja realmente cancelar a instalação?", L"Fechar",
                                          MB_ICONQUESTION | MB_YESNO) == IDYES)
        Close();
}

void TfrmPrincipal::WizardFinishButtonClick(TWizard&) { Close(); }
