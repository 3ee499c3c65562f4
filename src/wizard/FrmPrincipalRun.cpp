// TfrmPrincipal: the installation run, phase by phase, and the compiler hooks put on every installation.
#include "common/QZSistema.h"
#include "ide/BorRADToolInstallation.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "packaging/Generator.h"
#include "packaging/PackageSource.h"
#include "platform/FileSystem.h"
#include "platform/MessageWait.h"
#include "rtl/Text.h"
#include "wizard/FrmPrincipal.h"
#include "wizard/OldInstallationRemoval.h"
#include "wizard/WizardCompilerOptions.h"

using ui::TWizardButtonKind;

// The run button and Back, Next and Cancel of the Installation page: disabled when the first version is taken
// up, enabled again (Next only without failures) when the loop over the versions is left, whatever way.
class TfrmPrincipal::TRunButtons {
public:
    explicit TRunButtons(TfrmPrincipal& form) : F(form) {}
    ~TRunButtons() {
        if (!FDisabled) return;
        F.btnInstalar->SetEnabled(true);
        ui::TWizardPage& page = *F.wzPageInstalation;
        page.SetButtonEnabled(TWizardButtonKind::bkBack, true);
        page.SetButtonEnabled(TWizardButtonKind::bkNext, F.FCountErros == 0);
        page.SetButtonEnabled(TWizardButtonKind::bkCancel, true);
    }
    TRunButtons(const TRunButtons&) = delete;
    TRunButtons& operator=(const TRunButtons&) = delete;

    void Disable() {
        if (FDisabled) return;
        FDisabled = true;
        F.btnInstalar->SetEnabled(false);
        ui::TWizardPage& page = *F.wzPageInstalation;
        page.SetButtonEnabled(TWizardButtonKind::bkNext, false);
        page.SetButtonEnabled(TWizardButtonKind::bkBack, false);
        page.SetButtonEnabled(TWizardButtonKind::bkCancel, false);
    }

private:
    TfrmPrincipal& F;
    bool FDisabled = false;
};

void TfrmPrincipal::InstallCompilerHooks(TBorRADToolInstallation& Installation) {
    auto hook = [this](TBorlandCommandLineTool& tool) { CompilerBeforeExecute(tool); };
    // Set for the compilers when they are made, so start-up makes none (making one reads the IDE's settings).
    Installation.SetDelphiCompilerBeforeExecute(bpWin32, hook);
    // Win64 packages come from the Win64 compiler, with the same options made for the Win64 folders.
    if (Installation.CommandLineTools().Contains(clDcc64)) Installation.SetDelphiCompilerBeforeExecute(bpWin64, hook);
    Installation.SetOutputCallback([this](const std::wstring& text) { CompilerOutput(text); });
}

void TfrmPrincipal::CompilerBeforeExecute(TBorlandCommandLineTool& Sender) {
    FillWizardCompilerOptions(Sender, CurrentInstallation(), FPlatform, vDirLibrary);
}

TBorRADToolInstallation& TfrmPrincipal::CurrentInstallation() { return FRadToolInstall->Installations(vVersion); }

void TfrmPrincipal::RunInstallation() {
    if (FRunInstallationStandIn) {
        FRunInstallationStandIn(*this);
        return;
    }
    // The button and Next are disabled during a run; this also holds off a click that arrives while the
    // window lets pending messages run before they are.
    if (RunUnderWay()) return;
    TRunScope scope(*this);
    FCountErros = 0;
    FInstacaoConcluida = false;
    int versions = 0;
    for (int line = 0; line < chkDelphiVersion->Count(); ++line) versions += chkDelphiVersion->Checked(line) ? 1 : 0;
    FProgress->Start(versions, Handle());
    FRunId = NewSnapshotRunId();
    try {
        TRunButtons buttons(*this);
        WorkOnVersions(buttons);
    } catch (...) {
        FProgress->Finish(TRunEnd::reStoppedByError);
        throw;
    }
    FProgress->Finish(TRunEnd::reCompleted);
    CloseRun();
}

void TfrmPrincipal::WorkOnVersions(TRunButtons& Buttons) {
    int version = 0;
    for (int line = 0; line < chkDelphiVersion->Count(); ++line) {
        if (!chkDelphiVersion->Checked(line)) continue;
        if (WorkOnVersion(line, version++, Buttons) == TVersionOutcome::voEndRun) return;
    }
}

TfrmPrincipal::TVersionOutcome TfrmPrincipal::WorkOnVersion(int Line, int Version, TRunButtons& Buttons) {
    auto enter = [&, name = chkDelphiVersion->Item(Line)](TRunPhase phase) { FProgress->Enter(Version, name, phase); };
    enter(TRunPhase::rpPrepare);
    BeginVersion(Line, Buttons);
    TVersionSnapshotScope snapshot(*this);
    enter(TRunPhase::rpGenerate);
    GeneratePackageFile();
    enter(TRunPhase::rpRemove);
    RemoveEarlierInstallations();
    enter(TRunPhase::rpLibrary);
    PrepareLibraryFolder();
    if (FTipoInstalacao == TTipoInstalacao::UniGui) (void)CopyUniGuiFolder();
    if (FTipoInstalacao == TTipoInstalacao::UniGui && cmbPlatform->ItemIndex() == 1) {
        PrepareUniGuiForWin64();
        return TVersionOutcome::voEndRun;
    }
    const std::unique_ptr<TStringList> packages = BuildPackageList(FTipoInstalacao, vVersionNumber);
    enter(TRunPhase::rpCompile);
    BuildPackages(*packages, TPackageStep::psCompile);
    enter(TRunPhase::rpInstall);
    InstallPackagesOrSayWhyNot(*packages);
    // Before the question, so a failed version shows on the bar and the taskbar button while it is asked.
    FProgress->FinishVersion(Version);
    return CloseVersion();
}

void TfrmPrincipal::BeginVersion(int Line, TRunButtons& Buttons) {
    // Before anything lets pending messages run: a click waiting in the queue must find the buttons disabled.
    Buttons.Disable();
    mmoLog->Clear();
    cmbDelphiVersion->SetItemIndex(Line);
    cmbDelphiVersionChange(*cmbDelphiVersion);
    DeriveTargetPaths();
    ShowRunInfo();
    const std::wstring header = HeaderBlock();
    mmoLog->Clear();
    AddLog(header);
}

std::wstring TfrmPrincipal::HeaderBlock() const {
    return L"Caminho: " + edtDiretorio->Text() + L"\r\n" +                                                         //
           L"Versão do delphi: " + cmbDelphiVersion->Text() + L" (" + std::to_wstring(vVersion) + L")\r\n" +      //
           L"Plataforma: " + cmbPlatform->Text() + L"(" + std::to_wstring(static_cast<int>(FPlatform)) + L")\r\n" +  //
           L"Instalador: " + TSistema::GetVersao() + L"\r\n" + std::wstring(80, L'=');
}

void TfrmPrincipal::GeneratePackageFile() {
    if (FTipoInstalacao != TTipoInstalacao::UniGui && FTipoInstalacao != TTipoInstalacao::Cloud) return;
    AddLog(L"");
    AddLog(L"Criando os dpk da versão selecionada...");
    TGenerator::Dpk(FTipoInstalacao, vDirRoot, vVersionNumber, FMobile);
}

void TfrmPrincipal::RemoveEarlierInstallations() {
    if (ckbRemoverArquivosAntigos->Checked()) {
        AddLog(L"Removendo instalações antigas...");
        RemoveOldInstallations(FTipoInstalacao);
    }
    AddLog(L"Removendo diretorios e pacotes antigos instalados...");
    RemoveProductPaths();
}

void TfrmPrincipal::PrepareLibraryFolder() {
    AddLog(L"Criando diretórios de bibliotecas...");
    if (!FileSystem::DirectoryExists(vDirLibrary)) (void)FileSystem::ForceDirectories(vDirLibrary);
    AddLog(L"Adicionando library paths...");
    AddLibraryPaths();
}

void TfrmPrincipal::AddLibraryPaths() {
    TBorRADToolInstallation& installation = CurrentInstallation();
    // Off the window's thread, which keeps answering meanwhile.
    MessageWait::RunWhilePumping([&] {
        (void)installation.AddToLibraryBrowsingPath(vDirLibrary, FPlatform);
        (void)installation.AddToLibrarySearchPath(vDirLibrary, FPlatform);
        (void)installation.AddToLibrarySearchPath(vDirRoot + L"Sources", FPlatform);
        (void)installation.AddToDebugDCUPath(vDirLibrary, FPlatform);
    });
}

void TfrmPrincipal::PrepareUniGuiForWin64() {
    TBorRADToolInstallation& installation = CurrentInstallation();
    MessageWait::RunWhilePumping([&] { OldInstallationRemoval::RemoveByFragment(installation, L"UniTarvex", bpWin64); });
    AddLog(L"Plataforma 64 Bits configurada com sucesso...");
    AddLog(L"Abra agora o pacote e instale: " + vDirPackage);
}

std::unique_ptr<TStringList> TfrmPrincipal::BuildPackageList(TTipoInstalacao Kind, int VersionNumber) {
    auto list = std::make_unique<TStringList>();
    switch (Kind) {
        case TTipoInstalacao::UniGui: list->Add(L"TUniTarvex" + std::to_wstring(VersionNumber) + L".dpk"); break;
        case TTipoInstalacao::Cloud: list->Add(L"TCloudTarvex.dpk"); break;
        default: break;
    }
    return list;
}

void TfrmPrincipal::BuildPackages(const TStringList& Packages, TPackageStep Step) {
    struct TStepTexts {
        const wchar_t* Heading;
        const wchar_t* Done;
        const wchar_t* Failed;
    };
    const TStepTexts texts =
        Step == TPackageStep::psCompile
            ? TStepTexts{L"COMPILANDO OS PACOTES...", L"Pacote \"%ls\" compilado com sucesso.",
                         L"Erro ao compilar o pacote \"%ls\"."}
            : TStepTexts{FPlatform == bpWin64 ? L"INSTALANDO OS PACOTES NA IDE DE 64 BITS..." : L"INSTALANDO OS PACOTES...",
                         L"Pacote \"%ls\" instalado com sucesso.", L"Ocorreu um erro ao instalar o pacote \"%ls\"."};
    TBorRADToolInstallation& installation = CurrentInstallation();
    AddLog(L"");
    AddLog(texts.Heading);
    for (const auto& entry : Packages) {
        if (!IsPackageSourceFile(entry)) continue;
        const std::wstring package = vDirPackage + entry;
        if (Step == TPackageStep::psInstall) {
            // A run-only package has nothing to offer the IDE's designer: compiled, not installed.
            bool runOnly = false;
            ReadPackageSourceInfo(package, runOnly);
            if (runOnly) continue;
        }
        // Off the window's thread (making the compiler's options reads the IDE's settings, then it waits for the
        // compiler); its output goes only to the log file.
        bool ok = false;
        MessageWait::RunWhilePumping([&] {
            ok = Step == TPackageStep::psCompile ? installation.CompilePackage(package, vDirLibrary, vDirLibrary, FPlatform)
                                                 : installation.InstallPackage(package, vDirLibrary, vDirLibrary, FPlatform);
        });
        if (!ok) {
            ++FCountErros;
            AddLog(Text::Format(texts.Failed, entry.c_str()));
            break;
        }
        AddLog(Text::Format(texts.Done, entry.c_str()));
    }
}

void TfrmPrincipal::InstallPackagesOrSayWhyNot(const TStringList& Packages) {
    if (!CurrentInstallation().HasIdeFor(FPlatform)) {
        AddLog(L"");
        AddLog(L"Para a plataforma de 64 bits os pacotes são somente compilados.");
    } else if (FCountErros > 0) {
        AddLog(L"");
        AddLog(L"Abortando... Ocorreram erros na compilação dos pacotes.");
    } else {
        BuildPackages(Packages, TPackageStep::psInstall);
    }
}

TfrmPrincipal::TVersionOutcome TfrmPrincipal::CloseVersion() {
    FinishVersionSnapshot();
    if (FCountErros > 0) {
        // A roll-back comes first, so the log the question offers says what was put back.
        RollBackFailedVersion();
        const int answer = FServices.Dialogs->ShowMessageBox(
            Handle(),
            L"Ocorreram erros durante o processo de instalação, \r\npara maiores informações verifique o arquivo "
            L"de log gerado.\r\n\r\nDeseja visualizar o arquivo de log gerado?",
            L"Instalação", MB_ICONQUESTION | MB_YESNO);
        if (answer == IDYES) btn1Click(*btnVisualizarLog);
        OfferUndoOfFailedVersion();
        if (answer == IDYES) return TVersionOutcome::voEndRun;
    }
    if (FCountErros == 0) {
        AddLog(L"");
        AddLog(L"Instalação efetuada com sucesso.");
    }
    return TVersionOutcome::voNextVersion;
}

void TfrmPrincipal::CloseRun() {
    if (FCountErros != 0) return;
    ui::ShowMessage(*FServices.Dialogs, Handle(), L"Instalação efetuada com sucesso!\r---\rInstallation successful!");
    FInstacaoConcluida = true;
    Wizard->SelectNextPage();
}
