/*
 * Carries out an installation run on the form it is given, whose fields hold the state: current
 * version, platform, paths and error count. Hooks hands out the entry points; RunInstallation
 * guards against a second run and lets WorkOnVersions take the ticked versions one after another
 * through generating, removing, adding paths, compiling and installing. DeriveTargetPaths has to
 * come first for each version, since the other steps read what it sets. FCountErros covers the
 * whole run and decides about installing, the Next button and the closing message.
 */
#include "wizard/InstallationRun.h"

#include "common/QZSistema.h"
#include "ide/BorRADToolInstallation.h"
#include "packaging/BorlandCommandLineTool.h"
#include "packaging/DCC32.h"
#include "packaging/Generator.h"
#include "packaging/PackageSource.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"
#include "ui/MessageDialogs.h"
#include "wizard/OldInstallationRemoval.h"
#include "wizard/UniGuiInstallation.h"

using ui::TWizardButtonKind;

// The run button and Back, Next and Cancel of the Installation page: disabled when the first version is taken
// up, enabled again (Next only without failures) when the loop over the versions is left, whatever way.
class TInstallationRun::TRunButtons {
public:
    // Touches no button yet: a run without a ticked version never calls Disable, and the
    // destructor then leaves the buttons as they were.
    explicit TRunButtons(TfrmPrincipal& form) : F(form) {}
    ~TRunButtons() {
        if (!FDisabled) return;
        F.btnInstalar->SetEnabled(true);
        ui::TWizardPage& page = *F.wzPageInstalation;
        page.SetButtonEnabled(TWizardButtonKind::bkBack, true);
        // The count is read when the loop is left, so an error in any version of the run keeps
        // Next disabled.
        page.SetButtonEnabled(TWizardButtonKind::bkNext, F.FCountErros == 0);
        page.SetButtonEnabled(TWizardButtonKind::bkCancel, true);
    }
    TRunButtons(const TRunButtons&) = delete;
    TRunButtons& operator=(const TRunButtons&) = delete;

    // Called for every version, but only the first call acts.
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
    // The form must outlive this object, which lives in a block inside RunInstallation.
    TfrmPrincipal& F;
    bool FDisabled = false;
};

// The lambdas capture nothing and get the form with each call, so the same set of hooks can serve
// more than one form.
TfrmPrincipalHooks TInstallationRun::Hooks() {
    TfrmPrincipalHooks hooks;
    hooks.InstallCompilerHooks = [](TfrmPrincipal& form, TBorRADToolInstallation& installation) {
        InstallCompilerHooks(form, installation);
    };
    hooks.RunInstallation = [](TfrmPrincipal& form) { RunInstallation(form); };
    hooks.DetectUniGui = [](TfrmPrincipal& form) { return DetectUniGui(form); };
    return hooks;
}

// Looked up by vVersion at each call, so it follows the version being worked on; a reference kept
// from one version does not move on to the next.
TBorRADToolInstallation& TInstallationRun::Installation(TfrmPrincipal& Form) {
    return Form.FRadToolInstall->Installations(Form.vVersion);
}

// Both handlers keep a pointer to the form, which therefore must outlive their use by the
// installation. They hold no platform or folder: those are read from the form when the compiler is
// about to run, so hooks set once stay right as the selection changes.
void TInstallationRun::InstallCompilerHooks(TfrmPrincipal& Form, TBorRADToolInstallation& Installation) {
    TfrmPrincipal* form = &Form;
    Installation.DCC32().SetOnBeforeExecute([form](TBorlandCommandLineTool& tool) { CompilerBeforeExecute(*form, tool); });
    Installation.SetOutputCallback([form](const std::wstring& text) { form->CompilerOutput(text); });
}

void TInstallationRun::CompilerBeforeExecute(TfrmPrincipal& Form, TBorlandCommandLineTool& Sender) {
    FillCompilerOptions(Sender, Installation(Form), Form.FPlatform, Form.vDirLibrary);
}

void TInstallationRun::FillCompilerOptions(TBorlandCommandLineTool& Tool, const TBorRADToolInstallation& Installation,
                                           TBDSPlatform Platform, const std::wstring& LibraryFolder) {
    TStringList& options = Tool.Options();
    // The tool is used again for further packages and platforms; without clearing, options of an
    // earlier call would pile up.
    options.Clear();
    // Keeps the compiler from reading its default configuration file, whose paths and switches
    // would mix with those set here. Only versions that know the switch get it.
    if (Installation.SupportsNoConfig()) options.Add(L"--no-config");
    // Builds all units with optimization and symbol reference information off, stack frames on,
    // hints and warnings silenced, and RELEASE defined.
    for (const wchar_t* option : {L"-B", L"-$O-", L"-$W+", L"-$Y-", L"-M", L"-Q", L"-H-", L"-W-", L"-DRELEASE"})
        options.Add(option);
    // Unit folders are searched in the order given: the IDE's own units first, then the library
    // search path, then the target folder.
    Tool.AddPathOption(L"U", Installation.GetLibFolderName(Platform));
    const std::wstring searchPath = Installation.GetLibrarySearchPath(Platform);
    Tool.AddPathOption(L"U", searchPath);
    Tool.AddPathOption(L"U", LibraryFolder);
    Tool.AddPathOption(L"I", searchPath);
    Tool.AddPathOption(L"R", searchPath);
    // Compiled units (N0), the package library (LE) and its DCP file (LN) all go to the one folder
    // that AddLibraryPaths makes known to the IDE.
    Tool.AddPathOption(L"N0", LibraryFolder);
    Tool.AddPathOption(L"LE", LibraryFolder);
    Tool.AddPathOption(L"LN", LibraryFolder);
    // Scope names let a source that uses SysUtils find System.SysUtils. Releases without them have
    // an empty text, and no bare -NS is passed.
    const std::wstring& scopeNames = Installation.Release().UnitScopeNames;
    if (!scopeNames.empty()) options.Add(L"-NS" + scopeNames);
}

// The uniGUI name carries the version, so 26 gives TUniTarvex26.dpk, while the Cloud name is the
// same for all versions. Another kind gives an empty list, with which the compile and install
// loops do nothing and count no error.
std::unique_ptr<TStringList> TInstallationRun::BuildPackageList(TTipoInstalacao Kind, int VersionNumber) {
    auto list = std::make_unique<TStringList>();
    switch (Kind) {
        case TTipoInstalacao::UniGui: list->Add(L"TUniTarvex" + std::to_wstring(VersionNumber) + L".dpk"); break;
        case TTipoInstalacao::Cloud: list->Add(L"TCloudTarvex.dpk"); break;
        default: break;
    }
    return list;
}

// Takes plain values instead of the form, so the text depends on its arguments alone. The numbers
// in brackets are the installation's index and the platform's enumeration value, not a Delphi
// version.
std::wstring TInstallationRun::HeaderBlock(const std::wstring& RootFolderText, const std::wstring& DisplayName,
                                           int VersionIndex, const std::wstring& PlatformText, TBDSPlatform Platform,
                                           const std::wstring& ProgramVersion) {
    return L"Caminho: " + RootFolderText + L"\r\n" +                                                       //
           L"Versão do delphi: " + DisplayName + L" (" + std::to_wstring(VersionIndex) + L")\r\n" +         //
           L"Plataforma: " + PlatformText + L"(" + std::to_wstring(static_cast<int>(Platform)) + L")\r\n" +  //
           L"Instalador: " + ProgramVersion + L"\r\n" + std::wstring(80, L'=');
}

// The library folder goes on the browsing, search and debug DCU paths, the Sources folder on the
// search path only. The results are dropped, so a path that could not be added does not count as
// an error of the run.
void TInstallationRun::AddLibraryPaths(TfrmPrincipal& Form) {
    TBorRADToolInstallation& installation = Installation(Form);
    const TBDSPlatform platform = Form.FPlatform;
    (void)installation.AddToLibraryBrowsingPath(Form.vDirLibrary, platform);
    (void)installation.AddToLibrarySearchPath(Form.vDirLibrary, platform);
    (void)installation.AddToLibrarySearchPath(Form.vDirRoot + L"Sources", platform);
    (void)installation.AddToDebugDCUPath(Form.vDirLibrary, platform);
}

// The platform is a parameter because the 64-bit uniGUI step names bpWin64 itself, while the other
// callers pass the form's platform.
void TInstallationRun::RemoveByFragment(TfrmPrincipal& Form, const std::wstring& Fragment, TBDSPlatform Platform) {
    OldInstallationRemoval::RemoveByFragment(Installation(Form), Fragment, Platform);
}

// Makes one full removal pass per fragment, in list order; an empty list removes nothing.
void TInstallationRun::RemoveOldInstallations(TfrmPrincipal& Form, TTipoInstalacao Kind) {
    for (const auto& fragment : OldInstallationRemoval::OldInstallationFragments(Kind))
        RemoveByFragment(Form, fragment, Form.FPlatform);
}

// Runs for each version taken up, whether or not the box for removing old files is ticked.
void TInstallationRun::RemoveProductPaths(TfrmPrincipal& Form) {
    RemoveByFragment(Form, OldInstallationRemoval::ProductFragment(Form.FTipoInstalacao), Form.FPlatform);
}

std::wstring TInstallationRun::DetectUniGui(TfrmPrincipal& Form) {
    const UniGuiInstallation::TDetection found = UniGuiInstallation::Detect();
    // Without an entry the controls keep their earlier state, and FMobile below is then taken from
    // the image as it stands.
    if (found.Entry) {
        const auto& entry = *found.Entry;
        Form.grpRegisterUnigui->SetCaption(L"Registro do uniGUI - " + entry.CodeFileName);
        Form.lbluniGUI->SetCaption(entry.DisplayName);
        Form.FDisplayUniGui = entry.DisplayName;
        Form.imgUniGuiWebYes->SetVisible(entry.WebPresent());
        Form.imgUniGuiWebNo->SetVisible(!entry.WebPresent());
        Form.imgUniGuiMobileYes->SetVisible(entry.MobilePresent());
        Form.imgUniGuiMobileNo->SetVisible(!entry.MobilePresent());
    }
    Form.FMobile = Form.imgUniGuiMobileYes->Visible();
    return found.Folder;
}

bool TInstallationRun::CopyUniGuiFolder(TfrmPrincipal& Form) {
    return UniGuiInstallation::CopyTarvexFolder(Form.edtDirUnigui->Text(), Form.edtDiretorio->Text(),
                                                [&Form](const std::wstring& line) { Form.AddLog(line); });
}

void TInstallationRun::RunInstallation(TfrmPrincipal& Form) {
    // The button and Next are disabled during a run; this also holds off a click that arrives while the
    // window lets pending messages run before they are.
    if (Form.RunUnderWay()) return;
    TfrmPrincipal::TRunScope scope(Form);
    // Reset only after the guard above, so a refused second call cannot clear the error count of
    // the run under way.
    Form.FCountErros = 0;
    Form.FInstacaoConcluida = false;
    {
        // The inner block ends the life of the buttons object before the closing step, so Back,
        // Next and Cancel are enabled again by the time the message is shown and the page changes.
        TRunButtons buttons(Form);
        WorkOnVersions(Form, buttons);
    }
    // Closing step.
    if (Form.FCountErros == 0) {
        ui::ShowMessage(Form.Dialogs(), Form.Handle(), L"Instalação efetuada com sucesso!\r---\rInstallation successful!");
        // Set before the page changes, so whatever reacts to the change already finds the run
        // marked as completed.
        Form.FInstacaoConcluida = true;
        Form.Wizard->SelectNextPage();
    }
}

// Takes the ticked versions in list order. Preparing uniGUI for 64 bits and a Yes to viewing the
// log both leave the function, so versions ticked further down are then not touched.
void TInstallationRun::WorkOnVersions(TfrmPrincipal& F, TRunButtons& Buttons) {
    const TTipoInstalacao kind = F.FTipoInstalacao;
    for (int line = 0; line < F.chkDelphiVersion->Count(); ++line) {
        if (!F.chkDelphiVersion->Checked(line)) continue;
        F.mmoLog->Clear();
        F.cmbDelphiVersion->SetItemIndex(line);
        F.cmbDelphiVersionChange(*F.cmbDelphiVersion);
        // Reads the version just selected. ShowRunInfo needs the library folder it sets, and the
        // first AddLog needs the log file name.
        F.DeriveTargetPaths();
        F.ShowRunInfo();
        Buttons.Disable();

        const std::wstring header = HeaderBlock(F.edtDiretorio->Text(), F.cmbDelphiVersion->Text(), F.vVersion,
                                                F.cmbPlatform->Text(), F.FPlatform, TSistema::GetVersao());
        F.mmoLog->Clear();
        F.AddLog(header);

        // The dpk files are written before BuildPackageList names them for the compiler.
        if (kind == TTipoInstalacao::UniGui || kind == TTipoInstalacao::Cloud) {
            F.AddLog(L"");
            F.AddLog(L"Criando os dpk da versão selecionada...");
            TGenerator::Dpk(kind, F.vDirRoot, F.vVersionNumber, F.FMobile);
        }
        if (F.ckbRemoverArquivosAntigos->Checked()) {
            F.AddLog(L"Removendo instalações antigas...");
            RemoveOldInstallations(F, kind);
        }
        F.AddLog(L"Removendo diretorios e pacotes antigos instalados...");
        RemoveProductPaths(F);
        F.AddLog(L"Criando diretórios de bibliotecas...");
        if (!FileSystem::DirectoryExists(F.vDirLibrary)) (void)FileSystem::ForceDirectories(F.vDirLibrary);
        F.AddLog(L"Adicionando library paths...");
        AddLibraryPaths(F);
        if (kind == TTipoInstalacao::UniGui) (void)CopyUniGuiFolder(F);
        if (kind == TTipoInstalacao::UniGui && F.cmbPlatform->ItemIndex() == 1) {
            // For 64 bits the uniGUI package is only prepared: the user opens it in the IDE.
            RemoveByFragment(F, L"UniTarvex", bpWin64);
            F.AddLog(L"Plataforma 64 Bits configurada com sucesso...");
            F.AddLog(L"Abra agora o pacote e instale: " + F.vDirPackage);
            return;
        }

        TBorRADToolInstallation& installation = Installation(F);
        const std::unique_ptr<TStringList> packages = BuildPackageList(kind, F.vVersionNumber);
        F.AddLog(L"");
        F.AddLog(L"COMPILANDO OS PACOTES...");
        // The first failure ends the loop, so compiling adds at most one error per version.
        for (const auto& entry : *packages) {
            if (!IsPackageSourceFile(entry)) continue;
            if (installation.CompilePackage(F.vDirPackage + entry, F.vDirLibrary, F.vDirLibrary)) {
                F.AddLog(L"Pacote \"" + entry + L"\" compilado com sucesso.");
            } else {
                ++F.FCountErros;
                F.AddLog(L"Erro ao compilar o pacote \"" + entry + L"\".");
                break;
            }
        }

        // The platform is tested first, so a 64-bit version with errors is still reported as
        // compile-only. For 32 bits the count includes earlier versions: if the first one failed,
        // a second that compiles well is not installed either.
        if (F.cmbPlatform->ItemIndex() != 0) {
            F.AddLog(L"");
            F.AddLog(L"Para a plataforma de 64 bits os pacotes são somente compilados.");
        } else if (F.FCountErros > 0) {
            F.AddLog(L"");
            F.AddLog(L"Abortando... Ocorreram erros na compilação dos pacotes.");
        } else {
            F.AddLog(L"");
            F.AddLog(L"INSTALANDO OS PACOTES...");
            for (const auto& entry : *packages) {
                if (!IsPackageSourceFile(entry)) continue;
                // A run-only package has no design-time part for the IDE, so it stays compiled
                // only.
                bool runOnly = false;
                ReadPackageSourceInfo(F.vDirPackage + entry, runOnly);
                if (runOnly) continue;
                if (installation.InstallPackage(F.vDirPackage + entry, F.vDirLibrary, F.vDirLibrary)) {
                    F.AddLog(L"Pacote \"" + entry + L"\" instalado com sucesso.");
                } else {
                    ++F.FCountErros;
                    F.AddLog(L"Ocorreu um erro ao instalar o pacote \"" + entry + L"\".");
                    break;
                }
            }
        }

        // The count covers the whole run, so after one failure the question comes back for each
        // later version. A No goes on with the next ticked version.
        if (F.FCountErros > 0) {
            const int answer = F.Dialogs().ShowMessageBox(
                F.Handle(),
                L"Ocorreram erros durante o processo de instalação, \r\npara maiores informações verifique o arquivo "
                L"de log gerado.\r\n\r\nDeseja visualizar o arquivo de log gerado?",
                L"Instalação", MB_ICONQUESTION | MB_YESNO);
            if (answer == IDYES) {
                F.btn1Click(*F.btnVisualizarLog);
                return;
            }
        }
        // Written only while the run has had no error so far, not merely when this version went
        // well.
        if (F.FCountErros == 0) {
            F.AddLog(L"");
            F.AddLog(L"Instalação efetuada com sucesso.");
        }
    }
}
