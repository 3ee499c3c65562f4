/*
 * Runs the product's installation inside the bench process and splits its time and log lines
 * between the compiler and the rest. The constructor picks the installation and hangs two handlers
 * on its compiler tool; they add to the totals while Run is under way. Run resets the machine,
 * clears those totals, times the installation and raises when it did not succeed.
 */
#include "ProductRun.h"

#include "BenchTable.h"
#include "RecordingRunObserver.h"
#include "TestSupport.h"
#include "ide/BorRADToolInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "install/InstallationRun.h"
#include "packaging/DCC32.h"
#include "platform/FileSystem.h"

namespace Bench {

// The run object itself, as the window and the command line drive it, reporting to an observer that only
// records.
struct TProductRun::TState {
    TBorRADToolInstallations Installations;
    TestSupport::RecordingRunObserver Observer;
    // Run is built on a reference to Observer, so Observer has to be declared before it: it is
    // then created earlier and destroyed later.
    TInstallationRun Run{Observer};
    TInstallChoices Choices;
    double CompileStart = 0;
    int LinesAtStart = 0;
};

namespace {
int LinesOf(const std::wstring& path) {
    if (path.empty() || !FileSystem::FileExists(path)) return 0;
    const std::string text = FileSystem::ReadAllBytes(path);
    int n = 0;
    // Counts line ends, not lines: "a\r\nb" gives 1, because the unfinished last line is left out.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}
}  // namespace

TProductRun::TProductRun(const TMachine& machine) : FMachine(machine), F(std::make_unique<TState>()) {
    for (int i = 0; i < F->Installations.Count(); ++i) F->Run.InstallCompilerHooks(F->Installations.Installations(i));
    F->Choices.Kind = TTipoInstalacao::Cloud;
    F->Choices.RootFolder = machine.ProductRoot();
    F->Choices.RemoveOld = true;
    int found = -1;
    std::wstring seen;
    for (int i = 0; i < F->Installations.Count(); ++i) {
        const std::wstring& name = F->Installations.Installations(i).Release().DisplayName;
        if (name == L"Delphi 10.3 Rio") found = i;
        seen += L" [" + name + L"]";
    }
    // The names collected in the loop go into the message, to show what the machine does offer.
    if (found < 0) throw Exception(L"no Delphi 10.3 Rio installation:" + seen);
    F->Choices.Versions = {{found, L"Delphi 10.3 Rio"}};

    // The compiler's time, from the moment the tool starts it to the moment it has ended, and the log lines it
    // writes meanwhile.
    TDCC32& tool = F->Installations.Installations(found).DCC32();
    auto before = tool.OnBeforeExecute();
    // The handler that was already set is kept and called first, so its work falls outside the
    // compiler's measured time.
    tool.SetOnBeforeExecute([this, before](TBorlandCommandLineTool& sender) {
        if (before) before(sender);
        F->CompileStart = NowMs();
        F->LinesAtStart = LinesOf(LogFile());
    });
    tool.SetOnAfterExecute([this](TBorlandCommandLineTool&) {
        // Both figures are added up, since one run may start the compiler several times.
        FCompilerLines += LinesOf(LogFile()) - F->LinesAtStart;
        FCompilerMs += NowMs() - F->CompileStart;
    });
}

TProductRun::~TProductRun() = default;

double TProductRun::Run(const std::function<void()>& beforeStart) {
    FMachine.Reset();
    if (beforeStart) beforeStart();
    FCompilerMs = 0;
    FCompilerLines = 0;
    const double start = NowMs();
    F->Run.RunInstallation(F->Installations, F->Choices);
    const double total = NowMs() - start;
    if (F->Run.CountErros() != 0 || !F->Run.InstacaoConcluida()) throw Exception(L"the run failed; see " + LogFile());
    // With 120 lines in the log and 80 of them written during compiler runs, the run's own share
    // is 40.
    FRunLines = LinesOf(LogFile()) - FCompilerLines;
    return total;
}

std::wstring TProductRun::LibraryFolder() const { return F->Run.Target().vDirLibrary; }
std::wstring TProductRun::PackageFolder() const { return F->Run.Target().vDirPackage; }
std::wstring TProductRun::LogFile() const { return F->Run.Target().vLogGenerator; }

}  // namespace Bench
