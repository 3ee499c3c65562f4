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

namespace {

const wchar_t kScopeNamesXE2[] =
    L"-NSData.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell;System;"
    L"Xml;Data;Datasnap;Web;Soap;Winapi;System.Win";
const wchar_t kScopeNamesXE3On[] =
    L"-NSWinapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;"
    L"Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell";

// "d17" to "d26", letter case ignored.
bool UsesXE3ScopeNames(const std::wstring& versionTag) {
    for (int v = 17; v <= 26; ++v)
        if (Text::SameText(versionTag, L"d" + std::to_wstring(v))) return true;
    return false;
}

}  // namespace

TfrmPrincipalHooks TInstallationRun::Hooks() {
    TfrmPrincipalHooks hooks;
    hooks.DetectUniGui = [](TfrmPrincipal& form) { return DetectUniGui(form); };
    return hooks;
}

TBorRADToolInstallation& TInstallationRun::Installation(TfrmPrincipal& Form) {
    return Form.FRadToolInstall->Installations(Form.vVersion);
}

void TInstallationRun::CompilerBeforeExecute(TfrmPrincipal& Form, TBorlandCommandLineTool& Sender) {
    FillCompilerOptions(Sender, Installation(Form), Form.FPlatform, Form.vDirLibrary);
}

void TInstallationRun::FillCompilerOptions(TBorlandCommandLineTool& Tool, const TBorRADToolInstallation& Installation,
                                           TBDSPlatform Platform, const std::wstring& LibraryFolder) {
    TStringList& options = Tool.Options();
    options.Clear();
    if (Installation.SupportsNoConfig()) options.Add(L"--no-config");
    for (const wchar_t* option : {L"-B", L"-$O-", L"-$W+", L"-$Y-", L"-M", L"-Q", L"-H-", L"-W-", L"-DRELEASE"})
        options.Add(option);
    Tool.AddPathOption(L"U", Installation.GetLibFolderName(Platform));
    const std::wstring searchPath = Installation.GetLibrarySearchPath(Platform);
    Tool.AddPathOption(L"U", searchPath);
    Tool.AddPathOption(L"U", LibraryFolder);
    Tool.AddPathOption(L"I", searchPath);
    Tool.AddPathOption(L"R", searchPath);
    Tool.AddPathOption(L"N0", LibraryFolder);
    Tool.AddPathOption(L"LE", LibraryFolder);
    Tool.AddPathOption(L"LN", LibraryFolder);
    const std::wstring& tag = Installation.IDEVersionNumberStr();
    if (tag == L"d16") options.Add(kScopeNamesXE2);
    if (UsesXE3ScopeNames(tag)) options.Add(kScopeNamesXE3On);
}

std::unique_ptr<TStringList> TInstallationRun::BuildPackageList(TTipoInstalacao Kind, int VersionNumber) {
    auto list = std::make_unique<TStringList>();
    switch (Kind) {
        case TTipoInstalacao::UniGui: list->Add(L"TUniTarvex" + std::to_wstring(VersionNumber) + L".dpk"); break;
        case TTipoInstalacao::Cloud: list->Add(L"TCloudTarvex.dpk"); break;
        default: break;
    }
    return list;
}

std::wstring TInstallationRun::HeaderBlock(const std::wstring& RootFolderText, const std::wstring& DisplayName,
                                           int VersionIndex, const std::wstring& PlatformText, TBDSPlatform Platform,
                                           const std::wstring& ProgramVersion) {
    return L"Caminho: " + RootFolderText + L"\r\n" +                                                       //
           L"Versão do delphi: " + DisplayName + L" (" + std::to_wstring(VersionIndex) + L")\r\n" +         //
           L"Plataforma: " + PlatformText + L"(" + std::to_wstring(static_cast<int>(Platform)) + L")\r\n" +  //
           L"Instalador: " + ProgramVersion + L"\r\n" + std::wstring(80, L'=');
}

void TInstallationRun::AddLibraryPaths(TfrmPrincipal& Form) {
    TBorRADToolInstallation& installation = Installation(Form);
    const TBDSPlatform platform = Form.FPlatform;
    (void)installation.AddToLibraryBrowsingPath(Form.vDirLibrary, platform);
    (void)installation.AddToLibrarySearchPath(Form.vDirLibrary, platform);
    (void)installation.AddToLibrarySearchPath(Form.vDirRoot + L"Sources", platform);
    (void)installation.AddToDebugDCUPath(Form.vDirLibrary, platform);
}

void TInstallationRun::RemoveByFragment(TfrmPrincipal& Form, const std::wstring& Fragment, TBDSPlatform Platform) {
    OldInstallationRemoval::RemoveByFragment(Installation(Form), Fragment, Platform);
}

void TInstallationRun::RemoveOldInstallations(TfrmPrincipal& Form, TTipoInstalacao Kind) {
    for (const auto& fragment : OldInstallationRemoval::OldInstallationFragments(Kind))
        RemoveByFragment(Form, fragment, Form.FPlatform);
}

void TInstallationRun::RemoveProductPaths(TfrmPrincipal& Form) {
    RemoveByFragment(Form, OldInstallationRemoval::ProductFragment(Form.FTipoInstalacao), Form.FPlatform);
}

std::wstring TInstallationRun::DetectUniGui(TfrmPrincipal& Form) {
    const UniGuiInstallation::TDetection found = UniGuiInstallation::Detect();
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

