// The wizard's main window: it owns every piece of state of the program's run (the IDE installations found,
// the installation kind, the paths of the version being worked on) and the four pages Welcome,
// Configuration, Installation and Finalization.
//
// Lines and installations: the two version lists (the hidden selector and the check list) show only the
// installations whose version tag has a display name. Every line carries, as its item data, the index of
// the installation it names, and that index is what a line stands for everywhere (vVersion included); a
// line's position is never taken as an installation index.
//
// Closing: FormClose releases the installation collection. While a run is under way (a TRunScope lives),
// a close request is refused with a warning beep, so the run never works on released objects; the window
// stays responsive and can be closed once the run has ended.
//
// Work that other parts of the program supply (the installation run, the uniGUI detection, the compiler
// hooks put on each installation at start) comes in through TfrmPrincipalHooks; a step without a hook does
// nothing (the uniGUI detection then finds nothing).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ide/BorRADToolInstallations.h"
#include "ide/IdeTypes.h"
#include "packaging/PackagingTypes.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/CheckListBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/FolderBrowser.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/LinkLabel.h"
#include "ui/ListBox.h"
#include "ui/Memo.h"
#include "ui/MessageDialogs.h"
#include "ui/Panel.h"
#include "ui/ShellLauncher.h"
#include "ui/Wizard.h"

class TfrmPrincipal;

// The desktop the window talks to: message boxes, the folder browser and the shell.
struct TfrmPrincipalServices {
    std::shared_ptr<ui::IMessageDialogs> Dialogs{};
    std::shared_ptr<ui::IFolderBrowser> FolderBrowser{};
    std::shared_ptr<ui::IShellLauncher> Shell{};
    // The real ones: MessageBoxW, SHBrowseForFolderW, ShellExecuteW.
    static TfrmPrincipalServices System();
};

// Steps supplied by the installation run and the uniGUI detection.
struct TfrmPrincipalHooks {
    // Puts the run's compiler option handler and the run log's output handler on one installation; run by
    // FormCreate for every installation in collection order. An error it raises ends FormCreate.
    std::function<void(TfrmPrincipal& Form, TBorRADToolInstallation& Installation)> InstallCompilerHooks{};
    // The installation run, started by the run button and by Next on the Installation page.
    std::function<void(TfrmPrincipal& Form)> RunInstallation{};
    // Detects the uniGUI installation, updates the uniGUI group and returns the proposed uniGUI folder
    // (ending in a backslash) or empty.
    std::function<std::wstring(TfrmPrincipal& Form)> DetectUniGui{};
};

struct TfrmPrincipalArgs {
    TfrmPrincipalServices Services = TfrmPrincipalServices::System();
    TfrmPrincipalHooks Hooks{};
    // The main form ends the message loop when it closes.
    bool MainForm = true;
};

class TfrmPrincipal : public ui::TForm {
public:
    // Builds the window and its controls, then runs FormCreate; the window is shown by the caller.
    explicit TfrmPrincipal(TfrmPrincipalArgs args = {});
    ~TfrmPrincipal() override;

    // Refuses closing while it lives: one per run.
    class TRunScope {
    public:
        explicit TRunScope(TfrmPrincipal& form);
        ~TRunScope();
        TRunScope(const TRunScope&) = delete;
        TRunScope& operator=(const TRunScope&) = delete;

    private:
        TfrmPrincipal& FForm;
    };
    bool RunUnderWay() const { return FRunDepth > 0; }

    // The installation a line of the version lists names (the line's item data).
    int InstallationOfLine(int line) const;

    // Read access to the run's state.
    const TBorRADToolInstallations* RadToolInstall() const { return FRadToolInstall.get(); }
    TBDSPlatform Platform() const { return FPlatform; }
    TTipoInstalacao TipoInstalacao() const { return FTipoInstalacao; }
    int CountErros() const { return FCountErros; }
    bool InstacaoConcluida() const { return FInstacaoConcluida; }
    const std::wstring& DisplayUniGui() const { return FDisplayUniGui; }
    bool Mobile() const { return FMobile; }
    int Version() const { return vVersion; }
    const std::wstring& DirRoot() const { return vDirRoot; }
    const std::wstring& DirLibrary() const { return vDirLibrary; }
    const std::wstring& DirPackage() const { return vDirPackage; }
    const std::wstring& LogGenerator() const { return vLogGenerator; }
    int VersionNumber() const { return vVersionNumber; }
    ui::IMessageDialogs& Dialogs() const { return *FServices.Dialogs; }
    ui::IShellLauncher& Shell() const { return *FServices.Shell; }

    // Start-up and close.
    void FormCreate(ui::TForm& Sender);
    void FormCloseQuery(bool& CanClose);
    void FormClose(ui::TCloseAction& Action);
    void cmbDelphiVersionChange(ui::TComboBox& Sender);
    TTipoInstalacao ReadInstallKind();

    // Pages and navigation.
    void ApplyInstallKind(TTipoInstalacao Kind);
    void wzPageWelcomeNextButtonClick(ui::TWizardPage& Sender, bool& Stop);
    void wzPageConfigurationNextButtonClick(ui::TWizardPage& Sender, bool& Stop);
    void wzPageInstalationEnterPage(ui::TWizardPage& Sender, ui::TWizardPage* FromPage);
    void wzPageInstalationNextButtonClick(ui::TWizardPage& Sender, bool& Stop);
    void btnInstalarClick(ui::TButton& Sender);
    void btn1Click(ui::TButton& Sender);
    void lblSiteClick(ui::TLinkLabel& Sender);
    void btnSearch1Click(ui::TButton& Sender);
    void btnSearchClick(ui::TButton& Sender);
    void WizardCancelButtonClick(ui::TWizard& Sender);
    void WizardFinishButtonClick(ui::TWizard& Sender);

    // Target paths and run log.
    void DeriveTargetPaths();
    void ShowRunInfo();
    void AddLog(const std::wstring& Line);
    void CompilerOutput(const std::wstring& Output);

    // The hooked steps.
    void InstallCompilerHooks(TBorRADToolInstallation& Installation);
    void RunInstallation();
    std::wstring DetectUniGui();

    // Controls, as the layout names them.
    ui::TPanel* pnlTop = nullptr;
    ui::TLabel* lblDesc = nullptr;
    ui::TLinkLabel* lblSite = nullptr;
    ui::TImage* imgLogo = nullptr;
    ui::TLabel* lblVersion = nullptr;
    ui::TWizard* Wizard = nullptr;

    ui::TWizardPage* wzPageWelcome = nullptr;
    ui::TLabel* lbl1 = nullptr;
    ui::TLabel* lbl2 = nullptr;
    ui::TLabel* lbl3 = nullptr;
    ui::TLabel* lbl4 = nullptr;
    ui::TLinkLabel* lbl5 = nullptr;
    ui::TLabel* lbl6 = nullptr;
    ui::TLinkLabel* lbl7 = nullptr;

    ui::TWizardPage* wzPageConfiguration = nullptr;
    ui::TLabel* lblOrigem = nullptr;
    ui::TEdit* edtDiretorio = nullptr;
    ui::TButton* btnSearch1 = nullptr;
    ui::TPanel* pnlUniGui = nullptr;
    ui::TLabel* lbl9 = nullptr;
    ui::TEdit* edtDirUnigui = nullptr;
    ui::TButton* btnSearch = nullptr;
    ui::TLabel* lbl10 = nullptr;
    ui::TCheckListBox* chkDelphiVersion = nullptr;
    ui::TLabel* lbl11 = nullptr;
    ui::TComboBox* cmbPlatform = nullptr;
    ui::TCheckBox* ckbRemoverArquivosAntigos = nullptr;
    ui::TLabel* lbl12 = nullptr;
    ui::TGroupBox* grpRegisterUnigui = nullptr;
    ui::TLabel* lbluniGUI = nullptr;
    ui::TLabel* lblUniGuiWeb = nullptr;
    ui::TLabel* lblUniGuiMobile = nullptr;
    ui::TImage* imgUniGuiWebYes = nullptr;
    ui::TImage* imgUniGuiWebNo = nullptr;
    ui::TImage* imgUniGuiMobileYes = nullptr;
    ui::TImage* imgUniGuiMobileNo = nullptr;
    ui::TComboBox* cmbDelphiVersion = nullptr;

    ui::TWizardPage* wzPageInstalation = nullptr;
    ui::TPanel* pnlInfoCompilador = nullptr;
    ui::TListBox* lbInfo = nullptr;
    ui::TMemo* mmoLog = nullptr;
    ui::TButton* btnVisualizarLog = nullptr;
    ui::TButton* btnInstalar = nullptr;

    ui::TWizardPage* wzPageFinalization = nullptr;
    ui::TLabel* lbl13 = nullptr;
    ui::TLabel* lbl20 = nullptr;
    ui::TLabel* lbl14 = nullptr;
    ui::TLabel* lbl15 = nullptr;
    ui::TLabel* lbl16 = nullptr;
    ui::TLinkLabel* lbl17 = nullptr;
    ui::TLabel* lbl18 = nullptr;
    ui::TLinkLabel* lbl19 = nullptr;

private:
    // The installation run works on the window's state and controls as the window's own code does.
    friend class TInstallationRun;

    void CreateControls();
    void CreateWelcomePage();
    void CreateConfigurationPage();
    void CreateInstallationPage();
    void CreateFinalizationPage();
    void ConnectEvents();
    void BrowseInto(ui::TEdit& box, const std::wstring& text);

    TfrmPrincipalServices FServices;
    TfrmPrincipalHooks FHooks;
    int FRunDepth = 0;

    std::unique_ptr<TBorRADToolInstallations> FRadToolInstall;
    TBDSPlatform FPlatform = bpWin32;
    TTipoInstalacao FTipoInstalacao = TTipoInstalacao::None;
    int FCountErros = 0;
    bool FInstacaoConcluida = false;
    std::wstring FDisplayUniGui;
    bool FMobile = false;
    int vVersion = -1;
    std::wstring vDirRoot;
    std::wstring vDirLibrary;
    std::wstring vDirPackage;
    std::wstring vLogGenerator;
    int vVersionNumber = 0;
};
