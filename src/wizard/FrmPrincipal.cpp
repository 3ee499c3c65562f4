// TfrmPrincipal: construction, layout of the controls, start-up (FormCreate) and close.
#include "wizard/FrmPrincipal.h"

#include <algorithm>
#include <vector>

#include "BuildSettings.h"
#include "common/QZSistema.h"
#include "ide/IdeReleaseTable.h"
#include "install/InstallKind.h"
#include "install/RunMessages.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipalRunView.h"

using namespace ui;

namespace {
constexpr TColor Blue = RGB(9, 110, 169);
constexpr TColor Green = RGB(0, 128, 0);

// The window's client size and the band heights of the layout, in logical pixels.
constexpr int ClientWidth = 818;
constexpr int ClientHeight = 459;
constexpr int HeaderHeight = 65;
constexpr int RouteMapWidth = 177;
constexpr int ButtonBarHeight = 42;
// The Installation page's controls were placed for a page of this size; its anchored controls keep their
// distance to the bottom edge of the real page, which the button bar makes 40 pixels lower.
constexpr SIZE InstallationPageDesignSize{ClientWidth - RouteMapWidth, 392};
// On a work area too low for the window (a small screen at a high DPI), the window gets lower, down to this
// client height: the pages lose height, taken from the log, the version list and the space below the
// Finalization page's texts.
constexpr int MinClientHeight = ClientHeight - 30;

TControlArgs At(int left, int top, int width = 0, int height = 0) {
    TControlArgs a;
    a.Bounds = {left, top, width, height};
    return a;
}
// A control at its place, held to the given edges of its page (it follows them on a small screen).
TControlArgs At(int left, int top, int width, int height, TAnchors anchors) {
    TControlArgs a = At(left, top, width, height);
    a.Anchors = anchors;
    return a;
}
TControlArgs At(int left, int top, const TFontSpec& font) {
    TControlArgs a = At(left, top);
    a.Font = font;
    return a;
}
}  // namespace

// Bundles the dialogs, the folder browser and the shell launcher that the form reaches through
// FServices, so that whoever builds the form can hand in other implementations.
TfrmPrincipalServices TfrmPrincipalServices::System() {
    return {std::make_shared<TSystemMessageDialogs>(), std::make_shared<TShellFolderBrowser>(),
            std::make_shared<TSystemShellLauncher>()};
}

TfrmPrincipal::TfrmPrincipal(TfrmPrincipalArgs args)
    : FServices(std::move(args.Services)),
      FRunInstallationStandIn(std::move(args.RunInstallationStandIn)),
      FOnRunLine(std::move(args.OnRunLine)),
      FRunView(std::make_unique<TRunView>(*this)),
      FRun(std::make_unique<TInstallationRun>(*FRunView, TInstallRunSettings{args.RollbackOnFailure})) {
    // The installations are looked for while the window and its controls are made; FormCreate takes them.
    FFindingInstallations = std::make_unique<TBackgroundWork>(
        [this] { FFoundInstallations = std::make_unique<TBorRADToolInstallations>(); });
    TFormArgs form;
    form.Caption = L"";
    form.ClientWidth = ClientWidth;
    form.ClientHeight = ClientHeight;
    form.Color = clWhite;
    form.Font = TFontSpec{};  // Tahoma, 11 pixels, window text
    form.MainForm = args.MainForm;
    form.MinClientHeight = MinClientHeight;
    CreateForm(form);
    SetIconPicture(TPictureKind::pkLogo);
    OnException = [this](std::exception_ptr error) { ShowException(*FServices.Dialogs, Handle(), error); };
    OnCloseQuery = [this](bool& CanClose) { FormCloseQuery(CanClose); };
    OnClose = [this](TCloseAction& Action) { FormClose(Action); };
    CreateControls();
    ConnectEvents();
    Wizard->SetActivePage(wzPageWelcome);
    SetActiveControl(Wizard->Button(TWizardButtonKind::bkNext));
    try {
        FormCreate(*this);
    } catch (...) {
        // As the toolkit does with an error in the creation handler: shown, and the window still opens.
        HandleException(std::current_exception());
    }
}

TfrmPrincipal::~TfrmPrincipal() {
    // The window goes first, while every member its handlers use still exists.
    DestroyHandle();
}

void TfrmPrincipal::CreateControls() {
    const TFontSpec white = Font().WithColor(clWhite);
    TPanelArgs top;
    top.Common = At(0, 0, ClientWidth, HeaderHeight);
    top.Common.Anchors = akLeft | akTop | akRight;
    top.Common.Font = white;
    top.Color = Blue;
    pnlTop = TPanel::Create(*this, top);
    lblDesc = TLabel::Create(
        *pnlTop, {.Common = At(16, 8, white.WithHeight(19)), .Caption = L"Assistente de instalação dos componentes da Tarvexon"});
    lblSite = TLinkLabel::Create(
        *pnlTop, {.Common = At(16, 37), .Caption = BuildSettings::StoreWebAddress, .Hint = L"Site Tarvex Store"});
    imgLogo = TImage::Create(*pnlTop, {.Common = At(747, 3, 60, 60), .Picture = TPictureKind::pkLogo});
    TLabelArgs version;
    version.Common = At(660, 49, 80, 11);
    version.Common.Font = white.WithHeight(9);
    version.Alignment = TAlignment::taRightJustify;
    version.AutoSize = false;
    lblVersion = TLabel::Create(*pnlTop, version);

    TWizardArgs wizard;
    wizard.Common = At(0, HeaderHeight, ClientWidth, ClientHeight - HeaderHeight);
    wizard.Common.Anchors = akLeft | akTop | akRight | akBottom;
    wizard.RouteMapWidth = RouteMapWidth;
    wizard.RouteMapColor = Blue;
    wizard.RouteMapTextColor = clWhite;
    wizard.ButtonBarHeight = ButtonBarHeight;
    wizard.ButtonCaptions = {L"&Start", L"&Last", L"< &Back", L"&Next >", L"&Finish", L"Cancel", L"&Help"};
    Wizard = TWizard::Create(*this, wizard);

    CreateWelcomePage();
    CreateConfigurationPage();
    CreateInstallationPage();
    CreateFinalizationPage();
    CreateDiagnosisPage();
}

void TfrmPrincipal::CreateWelcomePage() {
    using K = TWizardButtonKind;
    wzPageWelcome = Wizard->AddPage({.Title = L"Welcome", .VisibleButtons = {K::bkNext, K::bkCancel}});
    TContainer& page = *wzPageWelcome;
    const TFontSpec blue = Font().WithColor(Blue);
    const TFontSpec green = Font().WithColor(Green).WithBold();
    lbl1 = TLabel::Create(page, {.Common = At(24, 24, blue.WithHeight(13)),
                                 .Caption = L"Esse instalador irá auxiliar na instalação dos componentes desenvolvidos pela Tarvexon."});
    lbl2 = TLabel::Create(page, {.Common = At(24, 80, green), .Caption = L"Para suporte entre em contato:"});
    lbl3 = TLabel::Create(page, {.Common = At(24, 102, blue), .Caption = BuildSettings::SupportEmailAddress});
    lbl4 = TLabel::Create(page, {.Common = At(24, 144, green), .Caption = L"Site da Tarvexon:"});
    lbl5 = TLinkLabel::Create(page, {.Common = At(24, 166, blue), .Caption = BuildSettings::WebSiteAddress});
    lbl6 = TLabel::Create(page, {.Common = At(24, 212, green),
                                 .Caption = L"Para se manter atualizado ou adiquirir novos componentes acesse:"});
    lbl7 = TLinkLabel::Create(page, {.Common = At(24, 234, blue), .Caption = BuildSettings::StoreWebAddress});
    btnDiagnostico = TButton::Create(
        page, {.Common = At(24, 290, 157, 25, akLeft | akBottom), .Caption = L"Diagnóstico", .Accelerator = L'D'});
}

void TfrmPrincipal::CreateConfigurationPage() {
    using K = TWizardButtonKind;
    wzPageConfiguration =
        Wizard->AddPage({.Title = L"Configuração", .VisibleButtons = {K::bkBack, K::bkNext, K::bkCancel}});
    TContainer& page = *wzPageConfiguration;
    // Every caption of this page is blue unless said otherwise; the page's children take its font.
    page.SetFont(Font().WithColor(Blue));

    lblOrigem = TLabel::Create(page, {.Common = At(24, 24), .Caption = L"Diretório raiz dos packages e sources"});
    edtDiretorio = TEdit::Create(page, {.Common = At(24, 39, 529, 21)});
    wzPageConfiguration->SetActiveControl(edtDiretorio);  // the page's first field
    btnSearch1 = TButton::Create(page, {.Common = At(557, 37, 26, 25), .Caption = L"..."});

    TPanelArgs uniGui;
    uniGui.Common = At(19, 66, 569, 39);
    uniGui.Common.Visible = false;
    uniGui.ParentColor = true;
    pnlUniGui = TPanel::Create(page, uniGui);
    lbl9 = TLabel::Create(*pnlUniGui,
                          {.Common = At(5, 0), .Caption = L"Instalação UniGui (será realizada a copia da pasta tarvex)"});
    edtDirUnigui = TEdit::Create(
        *pnlUniGui, {.Common = At(5, 15, 529, 21), .TextHint = L"Ex: C:\\Program Files (x86)\\FMSoft\\Framework\\uniGUI\\uni-XXX"});
    btnSearch = TButton::Create(*pnlUniGui, {.Common = At(538, 13, 26, 25), .Caption = L"..."});

    lbl10 = TLabel::Create(page, {.Common = At(24, 110), .Caption = L"Versões do Delphi"});
    TControlArgs versions = At(24, 124, 201, 220);
    versions.Anchors = akLeft | akTop | akBottom;  // loses height on a small screen
    chkDelphiVersion = TCheckListBox::Create(page, {.Common = versions});
    lbl11 = TLabel::Create(page, {.Common = At(240, 110), .Caption = L"Plataforma"});
    cmbPlatform = TComboBox::Create(page, {.Common = At(240, 124, 313, 21),
                                           .Style = TComboBoxStyle::csDropDownList,
                                           .Items = {L"Win32", L"Win64"},
                                           .ItemIndex = 0});
    ckbRemoverArquivosAntigos = TCheckBox::Create(
        page, {.Common = At(240, 158, 313, 22), .Caption = L"Remover arquivos antigos do disco;", .Checked = true});
    lbl12 = TLabel::Create(page, {.Common = At(256, 179, Font().WithHeight(9)),
                                  .Caption = L"Recomendado para quem já possui os componentes da Tarvexon."});

    // The group keeps the page's right margin (the page is 641 pixels wide).
    TGroupBoxArgs group;
    group.Common = At(240, 248, 343, 96);
    group.Common.Anchors = akLeft | akBottom;
    group.Common.Visible = false;
    group.Caption = L"Registro do uniGUI";
    grpRegisterUnigui = TGroupBox::Create(page, group);
    // The detected product's name can be longer than the group is wide: it ends in "..." and shows whole as a
    // tool-tip (DetectUniGui).
    lbluniGUI = TLabel::Create(*grpRegisterUnigui, {.Common = At(16, 28, group.Common.Bounds.Width - 16 - 12, 14),
                                                    .Caption = L"FMSoft uniGUI",
                                                    .AutoSize = false,
                                                    .EndEllipsis = true});
    lblUniGuiWeb = TLabel::Create(*grpRegisterUnigui, {.Common = At(16, 49), .Caption = L"uniGUI Web"});
    lblUniGuiMobile = TLabel::Create(*grpRegisterUnigui, {.Common = At(16, 69), .Caption = L"uniGUI Mobile"});
    // The marks stand at 85 pixels unless a label's text reaches further in the font at hand.
    int markLeft = 85;
    for (TLabel* label : {lblUniGuiWeb, lblUniGuiMobile}) {
        RECT r = label->ClientBoundsInParent();
        markLeft = std::max(markLeft, MulDiv(static_cast<int>(r.right), 96, static_cast<int>(Dpi())) + 6);
    }
    auto mark = [this](int left, int top, TPictureKind kind, bool visible) {
        TImageArgs a;
        a.Common = At(left, top, 16, 16);
        a.Common.Visible = visible;
        a.Picture = kind;
        return TImage::Create(*grpRegisterUnigui, a);
    };
    imgUniGuiWebYes = mark(markLeft, 47, TPictureKind::pkTick, false);
    imgUniGuiWebNo = mark(markLeft, 47, TPictureKind::pkCross, true);
    imgUniGuiMobileYes = mark(markLeft, 68, TPictureKind::pkTick, false);
    imgUniGuiMobileNo = mark(markLeft, 68, TPictureKind::pkCross, true);

    // The hidden version selector: never shown, its selected line names the installation worked on. It needs no
    // window (a drop-down list's window is among the dearest controls to create).
    TComboBoxArgs selector;
    selector.Common = At(24, 0, 201, 21);
    selector.Common.Visible = false;
    selector.Common.Windowless = true;
    selector.Style = TComboBoxStyle::csDropDownList;
    cmbDelphiVersion = TComboBox::Create(page, selector);
}

void TfrmPrincipal::CreateInstallationPage() {
    using K = TWizardButtonKind;
    wzPageInstalation =
        Wizard->AddPage({.Title = L"Instalação", .VisibleButtons = {K::bkBack, K::bkNext, K::bkCancel}});
    wzPageInstalation->SetDesignSize(InstallationPageDesignSize);
    TContainer& page = *wzPageInstalation;

    TPanelArgs info;
    info.Common = At(11, 15, 621, 51);
    info.Common.Anchors = akLeft | akTop | akRight;
    info.ParentColor = true;
    info.Bevel = TBevel::bvLowered;
    pnlInfoCompilador = TPanel::Create(page, info);
    TListBoxArgs list;
    list.Common.Align = TAlign::alClient;
    list.Common.Font = Font().WithName(L"Courier New");
    list.Border = false;
    list.ItemHeight = 14;
    list.ShortenLongLines = true;  // long paths end in "...", whole in the tool-tip
    lbInfo = TListBox::Create(*pnlInfoCompilador, list);

    TMemoArgs memo;
    memo.Common = At(11, 72, 621, 228);
    memo.Common.Anchors = akLeft | akTop | akRight | akBottom;
    mmoLog = TMemo::Create(page, memo);

    // Between the log and the buttons: the step under way, then the bar.
    TLabelArgs step;
    step.Common = At(11, 306, 621, 14);
    step.Common.Anchors = akLeft | akRight | akBottom;
    step.Common.Font = Font().WithColor(RGB(9, 110, 169));
    step.AutoSize = false;
    step.EndEllipsis = true;
    lblProgresso = TLabel::Create(page, step);
    TProgressBarArgs bar;
    bar.Common = At(11, 324, 621, 18);
    bar.Common.Anchors = akLeft | akRight | akBottom;
    pbProgresso = TProgressBar::Create(page, bar);
    FProgress = std::make_unique<TRunProgress>(*pbProgresso, *lblProgresso);

    const TAnchors left = akLeft | akBottom, right = akRight | akBottom;
    btnVisualizarLog = TButton::Create(page, {.Common = At(12, 355, 157, 25, left), .Caption = L"Visualizar Log"});
    // Alt+I, for "Instalar" and "Compilar" alike.
    btnInstalar = TButton::Create(page, {.Common = At(397, 355, 235, 25, right), .Caption = L"Instalar", .Accelerator = L'I'});
    btnSuporte = TButton::Create(page, {.Common = At(175, 355, 105, 25, left), .Caption = L"Suporte", .Accelerator = L'S'});
    TControlArgs failed = At(286, 355, 105, 25, left);
    failed.Visible = false;  // shown after a failed run
    btnDiagnosticoFalha = TButton::Create(page, {.Common = failed, .Caption = L"Diagnóstico", .Accelerator = L'D'});
    // Entering the page puts the focus on the run button, which Enter presses.
    wzPageInstalation->SetActiveControl(btnInstalar);
    wzPageInstalation->SetDefaultButton(btnInstalar);
}

void TfrmPrincipal::CreateFinalizationPage() {
    using K = TWizardButtonKind;
    wzPageFinalization = Wizard->AddPage(
        {.Title = L"Fim", .VisibleButtons = {K::bkFinish}, .EnabledButtons = {K::bkBack, K::bkFinish}});
    TContainer& page = *wzPageFinalization;
    const TFontSpec blue = Font().WithColor(Blue);
    const TFontSpec green = Font().WithColor(Green);
    lbl13 = TLabel::Create(page, {.Common = At(40, 37, green.WithHeight(16)), .Caption = L"Instalação efetuada com sucesso!"});
    lbl20 = TLabel::Create(page, {.Common = At(40, 58, green.WithHeight(13)),
                                  .Caption = L"Obrigado por escolher os produtos da Tarvexon."});
    lbl14 = TLabel::Create(page, {.Common = At(40, 112, green.WithBold()), .Caption = L"Para suporte entre em contato:"});
    lbl15 = TLabel::Create(page, {.Common = At(40, 134, blue), .Caption = BuildSettings::SupportEmailAddress});
    lbl16 = TLabel::Create(page, {.Common = At(40, 176, green.WithBold()), .Caption = L"Site da Tarvexon:"});
    lbl17 = TLinkLabel::Create(page, {.Common = At(40, 198, blue), .Caption = BuildSettings::WebSiteAddress});
    lbl18 = TLabel::Create(page, {.Common = At(40, 244, green.WithBold()),
                                  .Caption = L"Para se manter atualizado ou adiquirir novos componentes acesse:"});
    lbl19 = TLinkLabel::Create(page, {.Common = At(40, 266, blue), .Caption = BuildSettings::StoreWebAddress});
    // Held to the bottom: it moves up into the free space on a small screen.
    btnDesfazer = TButton::Create(page, {.Common = At(40, 310, 157, 25, akLeft | akBottom), .Caption = L"Desfazer"});
}

void TfrmPrincipal::CreateDiagnosisPage() {
    using K = TWizardButtonKind;
    wzPageDiagnostico = Wizard->AddPage({.Title = L"Diagnóstico", .VisibleButtons = {K::bkCancel}, .OffRoute = true});
    wzPageDiagnostico->SetDesignSize(InstallationPageDesignSize);
    TContainer& page = *wzPageDiagnostico;
    lblDiagnostico = TLabel::Create(
        page, {.Common = At(11, 15, Font().WithColor(Blue)),
               .Caption = L"Problemas encontrados nos pacotes da Tarvexon (marque os que devem ser corrigidos):"});
    chkAchados = TCheckListBox::Create(page, {.Common = At(11, 33, 621, 130, akLeft | akTop | akRight)});
    mmoDiagnostico = TMemo::Create(page, {.Common = At(11, 169, 621, 178, akLeft | akTop | akRight | akBottom)});
    btnVoltarDiagnostico =
        TButton::Create(page, {.Common = At(12, 355, 157, 25, akLeft | akBottom), .Caption = L"Voltar", .Accelerator = L'V'});
    btnCorrigir =
        TButton::Create(page, {.Common = At(397, 355, 235, 25, akRight | akBottom), .Caption = L"Corrigir", .Accelerator = L'C'});
    wzPageDiagnostico->SetActiveControl(chkAchados);
    wzPageDiagnostico->SetDefaultButton(btnCorrigir);
}

void TfrmPrincipal::ConnectEvents() {
    wzPageWelcome->OnNextButtonClick = [this](TWizardPage& s, bool& Stop) { wzPageWelcomeNextButtonClick(s, Stop); };
    wzPageConfiguration->OnNextButtonClick = [this](TWizardPage& s, bool& Stop) {
        wzPageConfigurationNextButtonClick(s, Stop);
    };
    wzPageInstalation->OnEnterPage = [this](TWizardPage& s, TWizardPage* from) { wzPageInstalationEnterPage(s, from); };
    wzPageInstalation->OnNextButtonClick = [this](TWizardPage& s, bool& Stop) {
        wzPageInstalationNextButtonClick(s, Stop);
    };
    btnInstalar->OnClick = [this](TButton& s) { btnInstalarClick(s); };
    btnVisualizarLog->OnClick = [this](TButton& s) { btn1Click(s); };
    btnDesfazer->OnClick = [this](TButton& s) { btnDesfazerClick(s); };
    btnSuporte->OnClick = [this](TButton& s) { btnSuporteClick(s); };
    for (TButton* button : {btnDiagnostico, btnDiagnosticoFalha})
        button->OnClick = [this](TButton& s) { btnDiagnosticoClick(s); };
    btnCorrigir->OnClick = [this](TButton& s) { btnCorrigirClick(s); };
    btnVoltarDiagnostico->OnClick = [this](TButton& s) { btnVoltarDiagnosticoClick(s); };
    chkAchados->OnClickCheck = [this](TCheckListBox& s, int index) { chkAchadosClickCheck(s, index); };
    for (TLinkLabel* link : {lblSite, lbl5, lbl7, lbl17, lbl19})
        link->OnClick = [this](TLinkLabel& s) { lblSiteClick(s); };
    btnSearch1->OnClick = [this](TButton& s) { btnSearch1Click(s); };
    btnSearch->OnClick = [this](TButton& s) { btnSearchClick(s); };
    Wizard->OnCancelButtonClick = [this](TWizard& s) { WizardCancelButtonClick(s); };
    Wizard->OnFinishButtonClick = [this](TWizard& s) { WizardFinishButtonClick(s); };
}

void TfrmPrincipal::FormCreate(TForm&) {
    lblVersion->SetCaption(TSistema::GetVersao());
    FRadToolInstall = FoundInstallations();
    std::vector<int> named;
    for (int i = 0; i < FRadToolInstall->Count(); ++i) {
        TBorRADToolInstallation& installation = FRadToolInstall->Installations(i);
        // A release the wizard does not offer (C++Builder, Delphi 8, a key no release uses) gets no line.
        if (!installation.Release().DisplayName.empty()) named.push_back(i);
        FRun->InstallCompilerHooks(installation);
    }
    // The lines go from the oldest release to the newest, whatever order the registry gave the installations
    // in; each line still names its own installation.
    auto release = [this](int i) -> const TIdeRelease& { return FRadToolInstall->Installations(i).Release(); };
    std::stable_sort(named.begin(), named.end(),
                     [&](int a, int b) { return IdeReleaseTable::ReleasedBefore(release(a), release(b)); });
    for (int i : named) cmbDelphiVersion->Add(release(i).DisplayName, i);
    for (int line = 0; line < cmbDelphiVersion->Count(); ++line)
        chkDelphiVersion->Add(cmbDelphiVersion->Item(line), cmbDelphiVersion->ItemData(line));
    if (cmbDelphiVersion->Count() > 0) cmbDelphiVersion->SetItemIndex(0);
    FTipoInstalacao = ReadInstallKind();
    ApplyInstallKind(FTipoInstalacao);
    edtDiretorio->SetText(Text::ExtractFilePath(FileSystem::ModuleFileName()));
}

// The first call uses up the background search; a later call finds the member empty and builds a
// new collection on the spot.
std::unique_ptr<TBorRADToolInstallations> TfrmPrincipal::FoundInstallations() {
    if (!FFindingInstallations) return std::make_unique<TBorRADToolInstallations>();
    // Moving the worker into a local empties the member even when Wait throws, so a call after a
    // failed search starts over instead of waiting on the old one.
    const std::unique_ptr<TBackgroundWork> search = std::move(FFindingInstallations);
    search->Wait();  // raises what the search raised, where creating the collection here would have
    // Read only after Wait has returned, since the background work writes this member.
    return std::move(FFoundInstallations);
}

// A line outside the list, which includes a negative index when nothing is selected, gives -1, so
// callers have to test for that before using the result as an index.
int TfrmPrincipal::InstallationOfLine(int line) const {
    if (line < 0 || line >= cmbDelphiVersion->Count()) return -1;
    return static_cast<int>(cmbDelphiVersion->ItemData(line));
}

TTipoInstalacao TfrmPrincipal::ReadInstallKind() {
    const std::optional<TTipoInstalacao> kind = ReadConfigIniKind(ConfigIniPath());
    if (!kind) FServices.Dialogs->ShowMessageBox(Handle(), kConfigIniMissing, kConfigIniMissingCaption, MB_ICONWARNING);
    return kind.value_or(TTipoInstalacao::None);
}

void TfrmPrincipal::FormCloseQuery(bool& CanClose) {
    if (FRunDepth > 0) {
        CanClose = false;
        MessageBeep(MB_ICONWARNING);
        // Said where the run shows its progress (a box would hold the run up until it is answered).
        lblProgresso->SetCaption(CloseRefusedDuringRun);
        return;
    }
    // The close box and Alt+F4 ask what Cancel asks, where Cancel is there to ask it.
    const TButton* cancel = Wizard->Button(TWizardButtonKind::bkCancel);
    if (!FCloseConfirmed && cancel->Showing() && cancel->Enabled() && !CancelConfirmed()) CanClose = false;
}

// The installations are released on closing, before the form itself is destroyed. FRadToolInstall
// is null from here on, so code that runs later must not dereference it.
void TfrmPrincipal::FormClose(TCloseAction&) { FRadToolInstall.reset(); }

// Marks a run for as long as the object lives. It is a count and not a flag so that scopes can
// nest: when an inner one ends, the depth goes from 2 to 1 and closing stays refused. FPump
// receives a callback that processes the waiting window messages.
TfrmPrincipal::TRunScope::TRunScope(TfrmPrincipal& form) : FForm(form), FPump([] { ui::ProcessMessages(); }) {
    ++FForm.FRunDepth;
}

// Also runs when an exception leaves the run, so the window can be closed again after a failure.
// The scope writes through its reference to the form and must therefore end before the form does.
TfrmPrincipal::TRunScope::~TRunScope() { --FForm.FRunDepth; }
