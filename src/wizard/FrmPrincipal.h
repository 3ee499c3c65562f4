// The wizard's main window: the IDE installations found, the installation kind, the four pages Welcome,
// Configuration, Installation and Finalization, and the view of the installation run. The run itself is a
// TInstallationRun (install/), which the window hands the choices of its Configuration page and which reports
// through the window's run view (memo, info list, progress bar, taskbar button, message boxes).
//
// Lines and installations: the two version lists (the hidden selector and the check list) show only the
// installations whose version tag has a display name. Every line carries, as its item data, the index of
// the installation it names, and that index is what a line stands for everywhere; a line's position is never
// taken as an installation index.
//
// Closing: FormClose releases the installation collection. While a run is under way (a TRunScope lives),
// a close request is refused with a warning beep and a line where the run shows its step, so the run never
// works on released objects; the window stays responsive and can be closed once the run has ended. Outside a
// run, the close box and Alt+F4 ask Cancel's question wherever Cancel is shown and enabled.
//
// The members are spread over files by concern: FrmPrincipal.cpp (layout, start-up, close),
// FrmPrincipalPages.cpp (page handlers), FrmPrincipalRun.cpp (the run started from the window and its view),
// FrmPrincipalUniGui.cpp (uniGUI detection), FrmPrincipalUndo.cpp ("Desfazer" on the last page) and
// FrmPrincipalDiagnosis.cpp ("Diagnóstico": the page off the route that the Welcome page and a failed run lead to)
// and FrmPrincipalSupport.cpp ("Suporte": the support archive).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doctor/DoctorFinding.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/IdeTypes.h"
#include "install/InstallChoices.h"
#include "install/InstallationRun.h"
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

// The desktop the window talks to: message boxes, the folder browser and the shell.
struct TfrmPrincipalServices {
    std::shared_ptr<ui::IMessageDialogs> Dialogs{};
    std::shared_ptr<ui::IFolderBrowser> FolderBrowser{};
    std::shared_ptr<ui::IShellLauncher> Shell{};
    // The real ones: MessageBoxW, the system's folder picker (ui::TShellFolderBrowser), ShellExecuteW.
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
    // Also handed every line the run shows in the Installation page's info list and log memo (an
    // unattended installation shown in the window writes them to the console).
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

    // Read access to the window's state and its run.
    const TBorRADToolInstallations* RadToolInstall() const { return FRadToolInstall.get(); }
    TTipoInstalacao TipoInstalacao() const { return FTipoInstalacao; }
    const TInstallationRun& Run() const { return *FRun; }
    int CountErros() const { return FRun->CountErros(); }
    bool InstacaoConcluida() const { return FRun->InstacaoConcluida(); }
    // The run's progress: steps done of all, the taskbar button's state.
    const TRunProgress& Progress() const { return *FProgress; }
    const std::wstring& DisplayUniGui() const { return FDisplayUniGui; }
    bool Mobile() const { return FMobile; }
    ui::IMessageDialogs& Dialogs() const { return *FServices.Dialogs; }
    ui::IShellLauncher& Shell() const { return *FServices.Shell; }

    // Start-up and close.
    void FormCreate(ui::TForm& Sender);
    void FormCloseQuery(bool& CanClose);
    void FormClose(ui::TCloseAction& Action);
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
    // The line shown while a run refuses to close the window.
    static constexpr const wchar_t* CloseRefusedDuringRun =
        L"A instalação está em andamento: aguarde o seu fim para fechar o instalador.";

    // What the Configuration page's controls say: the root folder, kind, platform, removal choice, uniGUI folder
    // and mobile flag, and the ticked lines in order.
    TInstallChoices ConfigurationChoices() const;
    // Puts choices into the Configuration page's controls (the lines of the chosen installations ticked, the
    // others not), as the user would have set them.
    void ShowChoices(const TInstallChoices& Choices);

    // The installation run of the Configuration page's choices, or of the choices given, shown on the
    // Installation page: it holds a TRunScope, and the run keeps the run button and Back, Next and Cancel of the
    // page disabled from its first version to its closing step, so no second run starts inside it. Its
    // questions and messages go through the window's dialogs, and opening the log through its shell; an error
    // raised by a step ends it and reaches the caller. With no failure the wizard moves to Finalization.
    void RunInstallation();
    void RunInstallation(const TInstallChoices& Choices);

    // Undo (FrmPrincipalUndo.cpp). "Desfazer" on the Finalization page puts back every version of the last run;
    // it is refused while the IDE runs, lists what changed since the run and goes on for the rest only when the
    // user says so.
    void btnDesfazerClick(ui::TButton& Sender);

    // Diagnosis (FrmPrincipalDiagnosis.cpp). "Diagnóstico" (on the Welcome page, and on the Installation page
    // after a failed run) diagnoses the maker's packages of the root folder in every IDE found and shows the
    // Diagnosis page: a line with a tick box per finding (those with a fix ticked, advice cannot be ticked) and
    // the findings in full in the page's log. "Corrigir" applies the ticked fixes (refused while an IDE runs;
    // "reparar" is the window's own run), writes each result to the page's log and to the fix's log file, and
    // lists what is left; "Voltar" returns to the page the diagnosis was started from.
    void btnDiagnosticoClick(ui::TButton& Sender);
    void btnCorrigirClick(ui::TButton& Sender);
    void btnVoltarDiagnosticoClick(ui::TButton& Sender);
    void chkAchadosClickCheck(ui::TCheckListBox& Sender, int Index);
    static const wchar_t FixRefusedWhileIdeRuns[];

    // Support (FrmPrincipalSupport.cpp). "Suporte", beside "Visualizar Log", writes the support archive of the
    // root folder (SupportArchive), says where it is and opens the folder that holds it.
    void btnSuporteClick(ui::TButton& Sender);
    // The support archive the last "Suporte" wrote; empty before.
    const std::wstring& SupportArchiveFile() const { return FSupportArchive; }
    // The findings the Diagnosis page lists (a line's item data is its index here).
    const std::vector<TDoctorFinding>& Findings() const { return FFindings; }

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

    ui::TButton* btnSuporte = nullptr;           // on the Installation page, beside the log button
    ui::TButton* btnDiagnostico = nullptr;       // on the Welcome page
    ui::TButton* btnDiagnosticoFalha = nullptr;  // on the Installation page, after a failed run
    ui::TWizardPage* wzPageDiagnostico = nullptr;
    ui::TLabel* lblDiagnostico = nullptr;
    ui::TCheckListBox* chkAchados = nullptr;
    ui::TMemo* mmoDiagnostico = nullptr;
    ui::TButton* btnVoltarDiagnostico = nullptr;
    ui::TButton* btnCorrigir = nullptr;

private:
    void CreateControls();
    // The search's result (waited for; its error raised here), or a search made now when none was started.
    std::unique_ptr<TBorRADToolInstallations> FoundInstallations();
    void CreateWelcomePage();
    void CreateConfigurationPage();
    void CreateInstallationPage();
    void CreateFinalizationPage();
    void CreateDiagnosisPage();
    // The diagnosis of FDiagnosisRoot, listed on the Diagnosis page.
    void Diagnose();
    void AddDiagnosisLine(const std::wstring& Line);
    // The root folder box's folder (the program's own when blank) in canonical form; when it does not exist, says
    // so in a box and gives nothing.
    std::optional<std::wstring> DiagnosisRootFolder() const;
    void ConnectEvents();
    void BrowseInto(ui::TEdit& box, const std::wstring& text);
    // Cancel's question; true on Yes.
    bool CancelConfirmed();

    // The run's view: the window's side of the run's observer (FrmPrincipalRun.cpp).
    class TRunView;

    // uniGUI (FrmPrincipalUniGui.cpp). Reads uniGUI's uninstall entries, shows them in the uniGUI group, sets
    // the mobile flag and returns the newest "uni-" version folder (with a backslash) or empty.
    std::wstring DetectUniGui();

    TfrmPrincipalServices FServices;
    std::function<void(TfrmPrincipal& Form)> FRunInstallationStandIn;
    std::function<void(const std::wstring& Line)> FOnRunLine;
    int FRunDepth = 0;
    // Closing was asked for and confirmed (Cancel's Yes) or needs no question (Finish).
    bool FCloseConfirmed = false;
    // The run's progress on the Installation page and the taskbar button.
    std::unique_ptr<TRunProgress> FProgress;
    // The run and its view, declared before the installations: the installations' compiler hooks call the run.
    std::unique_ptr<TRunView> FRunView;
    std::unique_ptr<TInstallationRun> FRun;

    std::unique_ptr<TBorRADToolInstallations> FRadToolInstall;
    // The search for the installations, started before the window is made so that it reads the IDEs' keys and
    // files while the window and its controls are (FormCreate takes its result), and what it found. Declared
    // in this order: the search is waited for before what it writes goes.
    std::unique_ptr<TBorRADToolInstallations> FFoundInstallations;
    std::unique_ptr<TBackgroundWork> FFindingInstallations;
    TTipoInstalacao FTipoInstalacao = TTipoInstalacao::None;
    std::wstring FDisplayUniGui;
    bool FMobile = false;
    std::vector<TDoctorFinding> FFindings;
    std::wstring FDiagnosisRoot;
    ui::TWizardPage* FDiagnosisReturnPage = nullptr;
    std::wstring FSupportArchive;
};
