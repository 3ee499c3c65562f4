#include "ProductRun.h"

#include "BenchTable.h"
#include "TestSupport.h"
#include "WizardHarness.h"
#include "ide/BorRADToolInstallation.h"
#include "packaging/DCC32.h"
#include "platform/FileSystem.h"

namespace Bench {

struct TProductRun::TState {
    TestSupport::ConfigIniBesideExecutable Ini{std::string("[TIPO]\r\nPACOTE=Cloud\r\n")};
    TestSupport::WizardHarness Harness;
    std::unique_ptr<TfrmPrincipal> Form;
    double CompileStart = 0;
    int LinesAtStart = 0;
};

namespace {
int LinesOf(const std::wstring& path) {
    if (path.empty() || !FileSystem::FileExists(path)) return 0;
    const std::string text = FileSystem::ReadAllBytes(path);
    int n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}
}  // namespace

TProductRun::TProductRun(const TMachine& machine) : FMachine(machine), F(std::make_unique<TState>()) {
    F->Form = F->Harness.Open();
    TfrmPrincipal& frm = *F->Form;
    using K = ui::TWizardButtonKind;
    frm.Wizard->Button(K::bkNext)->Click();
    frm.edtDiretorio->SetText(machine.ProductRoot());
    int line = -1;
    for (int i = 0; i < frm.chkDelphiVersion->Count(); ++i)
        if (frm.chkDelphiVersion->Item(i) == L"Delphi 10.3 Rio") line = i;
    if (line < 0) {
        std::wstring seen;
        for (int i = 0; i < frm.chkDelphiVersion->Count(); ++i) seen += L" [" + frm.chkDelphiVersion->Item(i) + L"]";
        for (const auto& box : F->Harness.Dialogs->Boxes) seen += L" box: " + box.Text;
        throw Exception(L"no Delphi 10.3 Rio line:" + seen);
    }
    frm.chkDelphiVersion->SetChecked(line, true);
    frm.cmbPlatform->SetItemIndex(0);
    frm.ckbRemoverArquivosAntigos->SetChecked(true);
    frm.Wizard->Button(K::bkNext)->Click();
    if (frm.Wizard->ActivePage() != frm.wzPageInstalation) throw Exception(L"the Installation page did not open");

    // The compiler's time, from the moment the tool starts it to the moment it has ended, and the log lines it
    // writes meanwhile.
    TDCC32& tool = frm.RadToolInstall()->Installations(frm.InstallationOfLine(line)).DCC32();
    auto before = tool.OnBeforeExecute();
    tool.SetOnBeforeExecute([this, before](TBorlandCommandLineTool& sender) {
        if (before) before(sender);
        F->CompileStart = NowMs();
        F->LinesAtStart = LinesOf(F->Form->LogGenerator());
    });
    tool.SetOnAfterExecute([this](TBorlandCommandLineTool&) {
        FCompilerLines += LinesOf(F->Form->LogGenerator()) - F->LinesAtStart;
        FCompilerMs += NowMs() - F->CompileStart;
    });
}

TProductRun::~TProductRun() = default;

double TProductRun::Run(const std::function<void()>& beforeStart) {
    FMachine.Reset();
    if (beforeStart) beforeStart();
    FCompilerMs = 0;
    FCompilerLines = 0;
    TfrmPrincipal& frm = *F->Form;
    const double start = NowMs();
    frm.btnInstalar->Click();
    const double total = NowMs() - start;
    if (frm.CountErros() != 0 || !frm.InstacaoConcluida()) throw Exception(L"the run failed; see " + frm.LogGenerator());
    FRunLines = LinesOf(frm.LogGenerator()) - FCompilerLines;
    frm.Wizard->SetActivePage(frm.wzPageInstalation);
    return total;
}

std::wstring TProductRun::LibraryFolder() const { return F->Form->DirLibrary(); }
std::wstring TProductRun::PackageFolder() const { return F->Form->DirPackage(); }
std::wstring TProductRun::LogFile() const { return F->Form->LogGenerator(); }

}  // namespace Bench
