// The diagnosis and the failure causes where a run meets them: the compiler's own error text of a known
// failure gives the log and the failure question a likely cause; the window's "Diagnóstico" (from the Welcome
// page and after a failed run) lists the findings with a tick box each and fixes the ticked ones, refusing
// while an IDE runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "RunHarness.h"
#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "ide/SnapshotUndo.h"
#include "platform/Cabinet.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

using namespace TestSupport;
using namespace RunTests;
using K = ui::TWizardButtonKind;

namespace {

const char* const CloudIni = "[TIPO]\r\nPACOTE=Cloud\r\n";

bool Has(const std::vector<std::wstring>& lines, const std::wstring& part) {
    for (const auto& line : lines)
        if (line.find(part) != std::wstring::npos) return true;
    return false;
}

std::vector<std::wstring> AllLogLines(const ProductFolder& product) {
    std::vector<std::wstring> all;
    for (const auto& log : product.LogFiles())
        for (auto& line : ReadLog(log)) all.push_back(std::move(line));
    return all;
}

std::vector<std::wstring> CheckLines(const ui::TCheckListBox& list) {
    std::vector<std::wstring> lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Item(i) + (list.Checked(i) ? L" [x]" : L" [ ]"));
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Show(const std::vector<std::wstring>& lines) { return Text::ToUtf8(Text::Join(lines, L"\n")); }

}  // namespace

// The stand-in compiler fails with the text the real one prints; the line after the failure names the cause.
TEST(FailureCauseInTheRun, AKnownCompilerErrorNamesItsLikelyCauseInTheLogAndTheQuestion) {
    const struct {
        const char* Error;
        const wchar_t* Cause;  // the start of the Portuguese line; empty: none
        const wchar_t* English;
    } cases[] = {
        {"E2200 Package 'QZSkin' already contains unit 'QZ.Utils'", L"Provável causa: outro pacote já contém uma unidade",
         L"Likely cause: another package already contains a unit"},
        {"E2202 Required package 'designide' not found", L"Provável causa: o pacote de design \"designide\" não existe para Win64",
         L"Likely cause: the design package \"designide\""},
        {"E2202 Required package 'QZCoreLib' not found", L"Provável causa: um pacote exigido não foi encontrado",
         L"Likely cause: a required package was not found"},
        {"F2051 Unit QZ.Utils was compiled with a different version of System.SysUtils.TFormatSettings",
         L"Provável causa: há unidades compiladas por uma instalação anterior", L"Likely cause: units compiled by an earlier"},
        {"E2029 ';' expected but 'end' found", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Error);
        ProductFolder product;
        SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
        WriteStandInSwitches(product / L"Packages\\TCloudTarvex.dpk", std::string("fail-with=") + c.Error);
        Runner r(TTipoInstalacao::Cloud);
        r.Choose(product.Root(), {L"Delphi 10.3 Rio"}, bpWin32);
        r.Go();
        ASSERT_EQ(1, r.Run.CountErros());

        const std::vector<std::wstring> log = AllLogLines(product);
        EXPECT_TRUE(Has(log, Text::FromUtf8(c.Error))) << Show(log);
        ASSERT_EQ(1u, r.Observer.ViewLogCauses.size());
        const auto& asked = r.Observer.ViewLogCauses[0];
        if (!*c.Cause) {
            EXPECT_FALSE(asked.has_value());
            EXPECT_FALSE(Has(log, L"Provável causa: ")) << Show(log);
            continue;
        }
        ASSERT_TRUE(asked.has_value());
        EXPECT_TRUE(Text::StartsWith(asked->Pt, c.Cause)) << Text::ToUtf8(asked->Pt);
        EXPECT_TRUE(Text::StartsWith(asked->En, c.English)) << Text::ToUtf8(asked->En);
        // In the log right after the failure, and among the lines the run showed.
        const auto failed = std::find(log.begin(), log.end(), L"Erro ao compilar o pacote \"TCloudTarvex.dpk\".");
        ASSERT_NE(failed, log.end()) << Show(log);
        ASSERT_LT(failed + 2, log.end());
        EXPECT_EQ(*(failed + 1), asked->Pt);
        EXPECT_EQ(*(failed + 2), asked->En);
        EXPECT_TRUE(Has(r.Observer.LogLines, asked->Pt));
    }
}

// The window's failure question carries the cause between its text and its question.
TEST(FailureCauseInTheRun, TheWindowsFailureQuestionNamesTheCause) {
    ProductFolder product;
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
    WriteStandInSwitches(product / L"Packages\\TCloudTarvex.dpk", "fail-with=E2202 Required package 'designide' not found");
    Wizard w(CloudIni);
    w.ToInstallation(product.Root(), {0}, 0);
    EXPECT_FALSE(w.Frm->btnDiagnosticoFalha->Visible());
    w.Run();
    ASSERT_FALSE(w.Harness.Dialogs->Boxes.empty());
    const std::wstring& question = w.Harness.Dialogs->Boxes[0].Text;
    EXPECT_NE(question.find(L"de log gerado.\r\n\r\nProvável causa: o pacote de design \"designide\""), std::wstring::npos)
        << Text::ToUtf8(question);
    EXPECT_NE(question.find(L"\r\n---\r\nLikely cause: the design package"), std::wstring::npos) << Text::ToUtf8(question);
    EXPECT_TRUE(Text::EndsWith(question, L"\r\n\r\nDeseja visualizar o arquivo de log gerado?")) << Text::ToUtf8(question);

    // After the failed run the page offers the diagnosis, which comes back to the page.
    EXPECT_TRUE(w.Frm->btnDiagnosticoFalha->Showing());
    w.Frm->btnDiagnosticoFalha->Click();
    EXPECT_EQ(w.Frm->wzPageDiagnostico, w.Frm->Wizard->ActivePage());
    EXPECT_EQ(-1, w.Frm->Wizard->RouteMap()->MarkedIndex());
    w.Frm->btnVoltarDiagnostico->Click();
    EXPECT_EQ(w.Frm->wzPageInstalation, w.Frm->Wizard->ActivePage());
}

// From the Welcome page: the findings of the maker's packages, fixable ones ticked; the ticked fixes applied
// (an unticked one left), the results in the page's log and the fix's log file, and what is left listed
// again; the fixes undo as an installation does.
TEST(DiagnosisInTheWindow, ListsTheFindingsAndFixesTheTickedOnes) {
    ProductFolder product;
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
    const std::wstring key = rio.ConfigDataLocation().substr(1);
    RegKey::Create(HKEY_CURRENT_USER, key + L"\\Known Packages").WriteString(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ");
    RegKey::Create(HKEY_CURRENT_USER, key + L"\\Known Packages").WriteString(L"C:\\Antigo\\QZPayGate250.bpl", L"QZ");
    // Another vendor's dead entry is none of the diagnosis' business.
    RegKey::Create(HKEY_CURRENT_USER, key + L"\\Known Packages").WriteString(L"C:\\Antigo\\dclOther.bpl", L"Other");
    const auto before = UserValues(key + L"\\Known Packages");

    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    frm.edtDiretorio->SetText(product.Root());
    frm.btnDiagnostico->Click();
    ASSERT_EQ(frm.wzPageDiagnostico, frm.Wizard->ActivePage());
    EXPECT_EQ((std::vector<std::wstring>{L"Welcome", L"Configuração", L"Instalação", L"Fim"}),
              frm.Wizard->RouteMap()->Titles());
    ASSERT_EQ(2, frm.chkAchados->Count()) << Show(CheckLines(*frm.chkAchados));
    EXPECT_EQ((std::vector<std::wstring>{
                  L"Delphi 10.3 Rio (Win32): pacote registrado que não existe - C:\\Antigo\\QZPayGate250.bpl [x]",
                  L"Delphi 10.3 Rio (Win32): pacote registrado que não existe - C:\\Antigo\\TCloudTarvex250.bpl [x]"}),
              CheckLines(*frm.chkAchados));
    const std::vector<std::wstring> shown = frm.mmoDiagnostico->Lines();
    EXPECT_TRUE(Has(shown, L"1. A lista \"Known Packages\" do Delphi 10.3 Rio")) << Show(shown);
    EXPECT_TRUE(Has(shown, L"Correção: remover o registro.")) << Show(shown);
    EXPECT_TRUE(Has(shown, L"Relatório: " + product.Root() + L"Log\\")) << Show(shown);
    EXPECT_TRUE(frm.btnCorrigir->Enabled());

    for (int i = 0; i < frm.chkAchados->Count(); ++i)
        if (frm.chkAchados->Item(i).find(L"QZPayGate250") != std::wstring::npos) frm.chkAchados->SetChecked(i, false);
    frm.btnCorrigir->Click();
    const std::vector<std::wstring> after = frm.mmoDiagnostico->Lines();
    EXPECT_TRUE(Has(after, L"Corrigido: Delphi 10.3 Rio (Win32), Known Packages: C:\\Antigo\\TCloudTarvex250.bpl"))
        << Show(after);
    EXPECT_FALSE(Has(after, L"Corrigido: Delphi 10.3 Rio (Win32), Known Packages: C:\\Antigo\\QZPayGate250.bpl"))
        << Show(after);
    EXPECT_TRUE(Has(AllLogLines(product), L"Corrigido: Delphi 10.3 Rio (Win32), Known Packages: C:\\Antigo\\TCloudTarvex250.bpl"));
    EXPECT_EQ((std::vector<std::wstring>{
                  L"Delphi 10.3 Rio (Win32): pacote registrado que não existe - C:\\Antigo\\QZPayGate250.bpl [x]"}),
              CheckLines(*frm.chkAchados));
    EXPECT_TRUE(w.Harness.Dialogs->Boxes.empty());

    frm.btnVoltarDiagnostico->Click();
    EXPECT_EQ(frm.wzPageWelcome, frm.Wizard->ActivePage());
    const TUndoOutcome undone = UndoSnapshots(TSnapshotUndo::LatestRun(product / L"Log"), TUndoConflicts::ucStop);
    EXPECT_TRUE(undone.Applied);
    EXPECT_EQ(before, UserValues(key + L"\\Known Packages"));
}

TEST(DiagnosisInTheWindow, FixesAreRefusedWhileAnIdeRunsAndAdviceCannotBeTicked) {
    ProductFolder product;
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
    const std::wstring key = rio.ConfigDataLocation().substr(1);
    RegKey::Create(HKEY_CURRENT_USER, key + L"\\Known Packages").WriteString(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ");
    // An IDE PATH that drops the inherited one: advice, no fix.
    RegKey::Create(HKEY_CURRENT_USER, key + L"\\Environment Variables").WriteString(L"PATH", L"C:\\Tools");
    const auto before = UserValues(key + L"\\Known Packages");

    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    frm.edtDiretorio->SetText(product.Root());
    frm.btnDiagnostico->Click();
    ASSERT_EQ(2, frm.chkAchados->Count()) << Show(CheckLines(*frm.chkAchados));
    int advice = -1;
    for (int i = 0; i < frm.chkAchados->Count(); ++i)
        if (!frm.Findings()[static_cast<size_t>(frm.chkAchados->ItemData(i))].Fixable()) advice = i;
    ASSERT_GE(advice, 0);
    EXPECT_FALSE(frm.chkAchados->Checked(advice));
    // A click on its box (the space key toggles the focused line as a click does) leaves it unticked.
    frm.chkAchados->SetFocus();
    SendMessageW(frm.chkAchados->Handle(), LB_SETCURSEL, static_cast<WPARAM>(advice), 0);
    SendMessageW(frm.chkAchados->Handle(), WM_CHAR, L' ', 0);
    PumpMessages(20);
    EXPECT_FALSE(frm.chkAchados->Checked(advice));

    {
        TempFolder folder(L"bds");
        const std::wstring bds = folder / L"BDS.EXE";
        ASSERT_TRUE(CopyFileW(FixtureProgram(L"idle_process").c_str(), bds.c_str(), FALSE));
        RunningProgram ide(bds);
        frm.btnCorrigir->Click();
        ASSERT_EQ(1u, w.Harness.Dialogs->Boxes.size());
        EXPECT_EQ(std::wstring(TfrmPrincipal::FixRefusedWhileIdeRuns), w.Harness.Dialogs->Boxes[0].Text);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), w.Harness.Dialogs->Boxes[0].Flags);
        EXPECT_EQ(before, UserValues(key + L"\\Known Packages"));
        EXPECT_FALSE(Has(frm.mmoDiagnostico->Lines(), L"Corrigido: "));
        ide.Terminate();
    }
    frm.btnCorrigir->Click();
    EXPECT_TRUE(Has(frm.mmoDiagnostico->Lines(), L"Corrigido: "));
    EXPECT_NE(before, UserValues(key + L"\\Known Packages"));
}

// "Suporte" beside "Visualizar Log" after a run: the archive holds the run's log and snapshot, the window says
// where it is and opens its folder.
TEST(SupportInTheWindow, TheSupportButtonWritesTheArchiveAndOpensItsFolder) {
    ProductFolder product;
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
    Wizard w(CloudIni);
    TfrmPrincipal& frm = *w.Frm;
    w.ToInstallation(product.Root(), {0}, 0);
    w.Run();
    ASSERT_EQ(0, frm.CountErros());
    frm.Wizard->SetActivePage(frm.wzPageInstalation);
    const size_t boxes = w.Harness.Dialogs->Boxes.size();
    const size_t opened = w.Harness.Shell->Calls.size();
    frm.btnSuporte->Click();
    ASSERT_EQ(boxes + 1, w.Harness.Dialogs->Boxes.size());
    const std::wstring cab = frm.SupportArchiveFile();
    ASSERT_FALSE(cab.empty());
    EXPECT_NE(w.Harness.Dialogs->Boxes.back().Text.find(cab), std::wstring::npos);
    EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), w.Harness.Dialogs->Boxes.back().Flags);
    ASSERT_EQ(opened + 1, w.Harness.Shell->Calls.size());
    EXPECT_EQ(product.Root() + L"Log", w.Harness.Shell->Calls.back().Target);

    const auto files = Cabinet::ReadAll(cab);
    std::vector<std::wstring> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    const std::wstring log = L"Log\\" + Text::ExtractFileName(product.LogFiles().front());
    EXPECT_TRUE(Has(names, log)) << Show(names);
    EXPECT_TRUE(Has(names, L".undo.json")) << Show(names);
    EXPECT_TRUE(Has(names, L"doctor.txt")) << Show(names);
    EXPECT_TRUE(Has(names, L"list.txt")) << Show(names);
    for (const auto& [name, bytes] : files) {
        if (name != log) continue;
        EXPECT_EQ(ReadFileBytes(product.LogFiles().front()), bytes);
    }
}
