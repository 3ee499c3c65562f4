// TfrmPrincipal: "Diagnóstico", the page off the wizard's route that lists what keeps the maker's packages from
// loading, one tick box per finding, and applies the ticked fixes with their progress and results in its log.
#include "doctor/Diagnosis.h"
#include "doctor/DoctorRepair.h"
#include "doctor/DoctorReport.h"
#include "doctor/RepairInstallation.h"
#include "install/LogFileName.h"
#include "install/RunningIde.h"
#include "platform/CanonicalPath.h"
#include "platform/FileSystem.h"
#include "platform/MessageWait.h"
#include "rtl/DateTime.h"
#include "rtl/Text.h"
#include "ui/Application.h"
#include "wizard/FrmPrincipal.h"

using namespace ui;

// Ties the findings to what the user ticks. btnDiagnosticoClick settles the root folder, Diagnose
// fills FFindings and the tick list together, and btnCorrigirClick maps ticked lines back to
// findings through their item data. After the fixes Diagnose runs again and replaces both, so an
// index into FFindings must not be kept across that call. Long work lets the window's messages
// run, so it is wrapped in a TRunScope, and the button handlers return at once while one lives.
const wchar_t TfrmPrincipal::FixRefusedWhileIdeRuns[] =
    L"Feche a IDE do Delphi antes de aplicar as correções.\r---\rClose the IDE of Delphi before applying the fixes.";

std::optional<std::wstring> TfrmPrincipal::DiagnosisRootFolder() const {
    // Trimming only decides whether the box counts as blank; any other text goes on as it was
    // typed.
    const std::wstring text = Text::Trim(edtDiretorio->Text()).empty() ? Text::ExtractFilePath(FileSystem::ModuleFileName())
                                                                       : edtDiretorio->Text();
    const std::optional<std::wstring> canonical = CanonicalPath::Of(text);
    if (!canonical || !FileSystem::DirectoryExists(*canonical)) {
        FServices.Dialogs->ShowMessageBox(Handle(),
                                          L"O diretório raiz dos packages e sources não existe.\r---\rThe root folder of "
                                          L"the packages and sources does not exist.",
                                          kChoiceRefusalCaption, MB_ICONERROR);
        return std::nullopt;
    }
    return Text::IncludeTrailingPathDelimiter(*canonical);
}

void TfrmPrincipal::btnDiagnosticoClick(TButton&) {
    if (RunUnderWay() || !FRadToolInstall) return;
    const std::optional<std::wstring> root = DiagnosisRootFolder();
    if (!root) return;
    // A diagnosis started while its own page is showing must not record that page, or "Voltar"
    // would lead back to where it already is.
    if (Wizard->ActivePage() != wzPageDiagnostico) FDiagnosisReturnPage = Wizard->ActivePage();
    // Kept apart from the edit box, so that later fixes work on the folder diagnosed even if the
    // box has changed since.
    FDiagnosisRoot = *root;
    // Cleared here and not in Diagnose, because the second diagnosis after "Corrigir" has to leave
    // the results of the fixes in the log.
    mmoDiagnostico->Clear();
    Wizard->SetActivePage(wzPageDiagnostico);
    Diagnose();
}

void TfrmPrincipal::Diagnose() {
    // The worker fills a local list. Handlers that run while messages are pumped still see the old
    // FFindings, which matches the lines on show until both are replaced below.
    std::vector<TDoctorFinding> findings;
    {
        // Holds off closing while the worker reads FRadToolInstall; it ends before the controls
        // are filled.
        TRunScope scope(*this);
        // Off the window's thread (it reads every IDE's keys and files and lists the PATH's folders).
        MessageWait::RunWhilePumping(
            [&] { findings = TDiagnosis::Run(*FRadToolInstall, {FTipoInstalacao, FDiagnosisRoot}); });
    }
    FFindings = std::move(findings);
    chkAchados->Clear();
    bool fixable = false;
    for (size_t i = 0; i < FFindings.size(); ++i) {
        // The item data is the index into FFindings, which chkAchadosClickCheck and
        // btnCorrigirClick read back instead of trusting the line's position.
        const int line = chkAchados->Add(FFindings[i].Summary(), static_cast<LPARAM>(i));
        chkAchados->SetChecked(line, FFindings[i].Fixable());
        fixable = fixable || FFindings[i].Fixable();
    }
    // This is also what turns "Corrigir" on again after a repair, and only when something fixable
    // is left.
    btnCorrigir->SetEnabled(fixable);
    AddDiagnosisLine(L"DIAGNÓSTICO DOS PACOTES DA TARVEXON (" + FDiagnosisRoot + L")");
    if (FFindings.empty())
        AddDiagnosisLine(L"Nenhum problema encontrado.\r\n---\r\nNothing found.");
    for (size_t i = 0; i < FFindings.size(); ++i)
        AddDiagnosisLine(std::to_wstring(i + 1) + L". " + FFindings[i].Message());
    // The report beside the logs, as /DOCTOR writes it (what a support archive takes along).
    try {
        const std::wstring logFolder = FDiagnosisRoot + L"Log";
        if (FileSystem::ForceDirectories(logFolder)) {
            const std::wstring report = DoctorReportFileFor(logFolder + L"\\" + LogFileName(DateTime::Now()));
            WriteDoctorReport(report, DoctorReportHeading(FDiagnosisRoot), FFindings);
            AddDiagnosisLine(L"Relatório: " + report);
        }
    } catch (const Exception& e) {
        // A report that cannot be written costs only this line; the findings stay listed and can
        // still be fixed.
        AddDiagnosisLine(L"O relatório não pôde ser gravado: " + e.Message());
    }
}

void TfrmPrincipal::AddDiagnosisLine(const std::wstring& Line) {
    mmoDiagnostico->AddLine(Line);
    // Calling an empty std::function throws, and OnRunLine is empty by default.
    if (FOnRunLine) FOnRunLine(Line);
}

void TfrmPrincipal::chkAchadosClickCheck(TCheckListBox& Sender, int Index) {
    // Advice only: nothing to tick.
    const auto finding = static_cast<size_t>(Sender.ItemData(Index));
    // The bound test comes first because it guards the indexing; a negative item data, cast to
    // size_t, becomes a huge number and fails it too.
    if (finding < FFindings.size() && !FFindings[finding].Fixable() && Sender.Checked(Index)) Sender.SetChecked(Index, false);
}

void TfrmPrincipal::btnCorrigirClick(TButton&) {
    if (RunUnderWay()) return;
    std::vector<TDoctorFinding> ticked;
    for (int line = 0; line < chkAchados->Count(); ++line) {
        const auto finding = static_cast<size_t>(chkAchados->ItemData(line));
        if (chkAchados->Checked(line) && finding < FFindings.size() && FFindings[finding].Fixable())
            ticked.push_back(FFindings[finding]);
    }
    if (ticked.empty()) return;
    // The IDE writes its settings back when it closes, which would take the fixes back.
    if (DelphiIdeIsRunning()) {
        FServices.Dialogs->ShowMessageBox(Handle(), FixRefusedWhileIdeRuns, ApplicationTitle(), MB_ICONERROR);
        return;
    }

    TInstallChoices base = ConfigurationChoices();
    // The other choices come from the Configuration page as it stands, but the folder must be the
    // one the findings belong to.
    base.RootFolder = FDiagnosisRoot;
    if (base.Kind == TTipoInstalacao::UniGui && Text::Trim(base.UniGuiFolder).empty()) base.UniGuiFolder = DetectUniGui();
    TRepairRequest request;
    request.LogFile = FDiagnosisRoot + L"Log\\" + LogFileName(DateTime::Now());
    request.IdeIsRunning = DelphiIdeIsRunning;
    // Messages run after each line so that the log is repainted between fixes, which is why the
    // two buttons are disabled below.
    request.OnLine = [this](const std::wstring& line) {
        AddDiagnosisLine(line);
        MessageWait::LetMessagesRun();
    };
    // "Reparar": the window's own run, shown on the Installation page's log as ever.
    request.Reinstall = [&](const TDoctorFinding& f) { return RunRepairInstallation(*FRun, *FRadToolInstall, f, base); };

    btnCorrigir->SetEnabled(false);
    btnVoltarDiagnostico->SetEnabled(false);
    {
        // The repair calls FRun directly; the window's own RunInstallation would return at once
        // under this scope.
        TRunScope scope(*this);
        AddDiagnosisLine(L"");
        try {
            (void)TDoctorRepair::Apply(*FRadToolInstall, ticked, request);
        } catch (const ERepairRefused& e) {
            FServices.Dialogs->ShowMessageBox(Handle(), e.Message(), ApplicationTitle(), MB_ICONERROR);
        }
        AddDiagnosisLine(L"Log: " + request.LogFile);
    }
    btnVoltarDiagnostico->SetEnabled(true);
    // What is left, found again.
    AddDiagnosisLine(L"");
    Diagnose();
}

void TfrmPrincipal::btnVoltarDiagnosticoClick(TButton&) {
    if (RunUnderWay()) return;
    // Falls back to the Welcome page when no return page was recorded.
    Wizard->SetActivePage(FDiagnosisReturnPage ? FDiagnosisReturnPage : wzPageWelcome);
}
