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
// The members are spread over files by concern: FrmPrincipal.cpp (layout, start-up, close),
// FrmPrincipalPages.cpp (page handlers), FrmPrincipalRunLog.cpp (target paths and run log),
// FrmPrincipalRun.cpp (the installation run and its compiler options), FrmPrincipalRemoval.cpp (removal of
// earlier installations), FrmPrincipalUniGui.cpp (uniGUI detection and folder copy) and FrmPrincipalUndo.cpp
// (snapshots of the versions and the undo of a run).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ide/BorRADToolInstallations.h"
#include "ide/IdeTypes.h"
#include "ide/SnapshotUndo.h"
#include "packaging/PackagingTypes.h"
#include "platform/BackgroundWork.h"
#include "platform/MessageWait.h"
#include "rtl/StringList.h"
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
#include "ui/ProgressBar.h"
#include "ui/ShellLauncher.h"
#include "ui/Wizard.h"
#include "wizard/RunProgress.h"

class TfrmPrincipal;
class TBorlandCommandLineTool;

// The desktop the window talks to: message boxes, the folder browser and the shell.
struct TfrmPrincipalServices {
    std::shared_ptr<ui::IMessageDialogs> Dialogs{};
    std::shared_ptr<ui::IFolderBrowser> FolderBrowser{};
    std::shared_ptr<ui::IShellLauncher> Shell{};
    // The real ones: MessageBoxW, SHBrowseForFolderW, ShellExecuteW.
    static TfrmPrincipalServices System();
};

struct TfrmPrincipalArgs {
    TfrmPrincipalServices Services = TfrmPrincipalServices::System();
    // Stands in for the installation run when set: tests of the window's own behaviour around a run (which
    // buttons start it, closing while it goes on) use it. Empty: the window's own run.
    std::function<void(TfrmPrincipal& Form)> RunInstallationStandIn{};
    // A version that fails is put back as it was before the run, without asking, and the log says what was
    // put back (for runs that nobody watches).
    bool RollbackOnFailure = false;
    // The main form ends the message loop when it closes.
    bool MainForm = true;
    // A window-free form for an installation without any window: the same controls, handlers and run, with
    // the controls' state kept in the objects (see ui::TControl).
    bool Windowless = false;
    // Also handed every line the run shows in the Installation page's info list and log memo (an
    // unattended installation writes them to the console).
    std::function<void(const std::wstring& Line)> OnRunLine{};
};

class TfrmPrincipal : public ui::TForm {
public:
    // Builds the window and its controls, then runs FormCreate; the window is shown by the caller.
    explicit TfrmPrincipal(TfrmPrincipalArgs args = {});
    ~TfrmPrincipal() override;

    // Refuses closing while it lives: one per run. Meanwhile waits for the compiler and long steps of the IDE
    // layer let the window's messages run (MessageWait), so the window answers throughout.
    class TRunScope {
    public:
        explicit TRunScope(TfrmPrincipal& form);
        ~TRunScope();
        TRunScope(const TRunScope&) = delete;
        TRunScope& operator=(const TRunScope&) = delete;

    private:
        TfrmPrincipal& FForm;
        MessageWait::TPumpScope FPump;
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
    // The run's progress: steps done of all, the taskbar button's state.
    const TRunProgress& Progress() const { return *FProgress; }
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

    // The installation run (FrmPrincipalRun.cpp): for every ticked version a new log with its header, the
    // version's undo snapshot, the package project file, the removal of earlier installations, the library folder
    // and path lists, the uniGUI folder copy, the compile and, on Win32, the install; after a failed version, the
    // question about the log and the offer to undo it (or, with RollbackOnFailure, its roll-back before the
    // question). Its outcome is in CountErros, InstacaoConcluida, the
    // logs and the page it ends on; an error raised by a step ends it and reaches the caller. It holds a
    // TRunScope and keeps the run button and Back, Next and Cancel of the Installation page disabled from its
    // first version to its closing step, so no second run starts inside it. Its questions and messages go
    // through the window's dialogs, and opening the log through its shell.
    void RunInstallation();
    // Puts CompilerBeforeExecute on the installation's DCC32 tool and CompilerOutput on the installation as its
    // output callback. Reading DCC32 raises "dcc32.exe not found" when the compiler is missing.
    void InstallCompilerHooks(TBorRADToolInstallation& Installation);
    // Replaces the options the tool prepared with the wizard's own for the version being worked on
    // (FillWizardCompilerOptions); it runs right before every compile of the wizard, installs included.
    void CompilerBeforeExecute(TBorlandCommandLineTool& Sender);

    // Undo (FrmPrincipalUndo.cpp). Every version of a run gets a snapshot beside its log before the run's first
    // change to it. "Desfazer" on the Finalization page puts back every version of the last run; it is refused
    // while the IDE runs, lists what changed since the run and goes on for the rest only when the user says so.
    void btnDesfazerClick(ui::TButton& Sender);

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
    // The run's progress: the step under way in words, and the steps done of all.
    ui::TLabel* lblProgresso = nullptr;
    ui::TProgressBar* pbProgresso = nullptr;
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
    ui::TButton* btnDesfazer = nullptr;

private:
    void CreateControls();
    // The search's result (waited for; its error raised here), or a search made now when none was started.
    std::unique_ptr<TBorRADToolInstallations> FoundInstallations();
    void CreateWelcomePage();
    void CreateConfigurationPage();
    void CreateInstallationPage();
    void CreateFinalizationPage();
    void ConnectEvents();
    void BrowseInto(ui::TEdit& box, const std::wstring& text);

    // The run's phases (FrmPrincipalRun.cpp), in the order a version goes through them.
    class TRunButtons;
    enum class TVersionOutcome { voNextVersion, voEndRun };
    enum class TPackageStep { psCompile, psInstall };
    // Returns when the loop over the ticked lines is over: all done, the 64-bit uniGUI preparation, or Yes to the
    // log question.
    void WorkOnVersions(TRunButtons& Buttons);
    // Version: the line's place among the ticked ones (0 for the first).
    TVersionOutcome WorkOnVersion(int Line, int Version, TRunButtons& Buttons);
    // The buttons disabled, the line selected, its paths derived, the info list and the log's header written.
    void BeginVersion(int Line, TRunButtons& Buttons);
    void GeneratePackageFile();
    void RemoveEarlierInstallations();
    // The library folder created and added, with the Sources folder, to the IDE's path lists.
    void PrepareLibraryFolder();
    void AddLibraryPaths();
    // uniGUI on Win64: the package is only prepared, for the user to install from the IDE.
    void PrepareUniGuiForWin64();
    // Compiles, or installs, each package source of the list in order; the first failure is counted and ends it.
    void BuildPackages(const TStringList& Packages, TPackageStep Step);
    // Installs into the IDE that loads the platform's packages (the 32-bit IDE for Win32, the 64-bit IDE for
    // Win64) when nothing failed; otherwise logs why not (Win64 without a 64-bit IDE is compiled only).
    void InstallPackagesOrSayWhyNot(const TStringList& Packages);
    // The question after failures (with the offer to undo the version, or its roll-back when the window was
    // made for that) and the version's success line.
    TVersionOutcome CloseVersion();
    // The success message, the completion flag and the move to the last page when nothing failed.
    void CloseRun();
    // Installation vVersion of the collection.
    TBorRADToolInstallation& CurrentInstallation();
    // The package project files of a product line for an IDE version, in build order.
    // UniGui: "TUniTarvex<version>.dpk"; Cloud: "TCloudTarvex.dpk"; None: no entry.
    static std::unique_ptr<TStringList> BuildPackageList(TTipoInstalacao Kind, int VersionNumber);
    // The five-line header of a version's log, joined by CR LF; the last line (80 "=") has no line break.
    std::wstring HeaderBlock() const;

    // Removal of earlier installations (FrmPrincipalRemoval.cpp), from installation vVersion for FPlatform:
    // each fragment of the product line's fixed list (nothing for None), and the product line's own fragment.
    void RemoveOldInstallations(TTipoInstalacao Kind);
    void RemoveProductPaths();

    // The version's snapshot (FrmPrincipalUndo.cpp): taken when the scope is made, after the log's header and
    // before the first change; finished (the state after the run recorded) when the version ends, whatever way.
    // A version ended by an error is rolled back on the way out when the window was made for that.
    class TVersionSnapshotScope {
    public:
        explicit TVersionSnapshotScope(TfrmPrincipal& form);
        ~TVersionSnapshotScope();
        TVersionSnapshotScope(const TVersionSnapshotScope&) = delete;
        TVersionSnapshotScope& operator=(const TVersionSnapshotScope&) = delete;

    private:
        TfrmPrincipal& F;
        int FUncaught;
    };
    void BeginVersionSnapshot();
    // Records the state after the version's run; a failure is logged and leaves the snapshot as taken (an undo
    // then asks before it puts back anything).
    void FinishVersionSnapshot();
    void EndVersionSnapshot(bool EndedByError) noexcept;
    // Whether the version now ending is left half-done: a compile or install of its own failed, or on Win32 it
    // was not installed because an earlier version failed.
    bool VersionFailed() const;
    // After a failed version, before the question: its roll-back, when the window was made for that.
    void RollBackFailedVersion();
    // After a failed version, after the question: whether to undo it, unless it was rolled back.
    void OfferUndoOfFailedVersion();
    // Puts the version's snapshot back, through the log; Ask: the user decides on conflicts, else they stop it.
    void UndoVersion(bool Ask);
    // An undo is refused while the IDE runs (in a message box when Ask).
    bool IdeRefusesUndo(bool Ask);
    // With places changed since the run, or a snapshot that cannot tell, an undo goes on for the rest only if
    // Ask and the user says so.
    bool GoOnDespiteConflicts(const TSnapshotUndo& Undo, bool Ask);

    // uniGUI (FrmPrincipalUniGui.cpp). Reads uniGUI's uninstall entries, shows them in the uniGUI group, sets
    // the mobile flag and returns the newest "uni-" version folder (with a backslash) or empty.
    std::wstring DetectUniGui();
    // Copies root\tarvex into the uniGUI folder box's folder (see UniGuiInstallation::CopyTarvexFolder); true
    // when copied. A refused destination or an old copy that cannot be deleted counts as a failure of the run.
    [[nodiscard]] bool CopyUniGuiFolder();

    TfrmPrincipalServices FServices;
    std::function<void(TfrmPrincipal& Form)> FRunInstallationStandIn;
    std::function<void(const std::wstring& Line)> FOnRunLine;
    int FRunDepth = 0;
    // The run's progress on the Installation page and the taskbar button.
    std::unique_ptr<TRunProgress> FProgress;
    bool FRollbackOnFailure = false;
    // The run the snapshots of the last run carry; the version's snapshot while it is worked on, and the errors
    // counted before it.
    std::wstring FRunId;
    std::unique_ptr<TSnapshotRecorder> FVersionSnapshot;
    int FErrorsBeforeVersion = 0;

    std::unique_ptr<TBorRADToolInstallations> FRadToolInstall;
    // The search for the installations, started before the window is made so that it reads the IDEs' keys and
    // files while the window and its controls are (FormCreate takes its result), and what it found. Declared
    // in this order: the search is waited for before what it writes goes.
    std::unique_ptr<TBorRADToolInstallations> FFoundInstallations;
    std::unique_ptr<TBackgroundWork> FFindingInstallations;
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
