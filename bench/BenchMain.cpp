// ./run bench: every benchmark, each against its bare baseline, runs interleaved; one table at the end.
//   1. start-up with 10 IDEs to a window that answers (QZInstaller.exe vs bench_bare_startup.exe, from outside)
//   2. a 1 MB EnvOptions.proj: two evaluations, one path-list edit and the save (vs reading and writing the file)
//   3. one version's run with the compiler's time taken out (vs the registry writes, EnvOptions.proj rewrites
//      and log lines the run must do), with the sample and with the 1 MB EnvOptions.proj
//   4. the longest time the window does not answer during a run (4 s compiles, 1 MB EnvOptions.proj), and
//   5. the peak working set during a run (QZInstaller.exe driven from outside; the bare window as baseline)
//   6. the size of the product executable
//   7. the undo's cost per place with 4,000 places against 1,000 (nothing in it may be worse than linear)
#include <windows.h>

#include <cstdio>
#include <functional>

#include "BareIo.h"
#include "BenchMachine.h"
#include "BenchTable.h"
#include "OutsideWindow.h"
#include "TestSupport.h"
#include "RecordingRunObserver.h"
#include "ide/BorRADToolInstallations.h"
#include "install/InstallationRun.h"
#include "ide/BDSInstallation.h"
#include "ide/InstallationSnapshot.h"
#include "ide/SnapshotUndo.h"
#include "platform/Registry.h"
#include "packaging/DCC32.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace Bench;

namespace {

std::wstring BareStartup() { return BinFolder() + L"\\bench_bare_startup.exe"; }

// 1.
TRow StartUp() {
    TMachine machine(false);
    const std::wstring product = machine.CopyInstaller();
    const std::wstring bare = BareStartup();
    auto timed = [](const std::wstring& exe) {
        TOutsideProgram program(exe);
        return program.WaitUntilAnswering(program.StartedAt());
    };
    const TPairs pairs = Interleave(7, [&] { return timed(product); }, [&] { return timed(bare); });
    return RatioRow(L"start-up, 10 IDEs, to a window that answers", pairs, 1.3);
}

// 2.
TRow EnvOptionsWork() {
    TMachine machine(true);
    TestSupport::TempFolder folder(L"bench envoptions");
    const std::wstring copy = folder / L"EnvOptions.proj";
    FileSystem::WriteAllBytes(copy, FileSystem::ReadAllBytes(machine.Rio().EnvOptionsPath()));
    TBDSInstallation installation(machine.Rio().ConfigDataLocation());
    const std::wstring added = L";C:\\Bench\\Lib";
    auto program = [&] {
        const double start = NowMs();
        (void)installation.ReadEnvOptionsProperty(L"DelphiLibraryPath", bpWin32, false);
        std::wstring browsing = installation.ReadEnvOptionsProperty(L"DelphiBrowsingPath", bpWin32, true);
        if (Text::EndsWith(browsing, added))
            browsing.resize(browsing.size() - added.size());
        else
            browsing += added;
        installation.WriteEnvOptionsProperty(L"DelphiBrowsingPath", browsing, bpWin32);
        return NowMs() - start;
    };
    auto baseline = [&] {
        const double start = NowMs();
        BareIo::ReadChangeAndReplace(copy);
        return NowMs() - start;
    };
    const TPairs pairs = Interleave(15, program, baseline);
    return RatioRow(L"1 MB EnvOptions.proj: 2 evaluations, 1 path-list edit, save", pairs, 2.0);
}

// 3.
TRow OneVersionRun(bool big) {
    TMachine machine(big);
    // The run object itself, as the window and the command line drive it, reporting to an observer that only
    // records.
    TBorRADToolInstallations installations;
    TestSupport::RecordingRunObserver observer;
    TInstallationRun run(observer);
    for (int i = 0; i < installations.Count(); ++i) run.InstallCompilerHooks(installations.Installations(i));
    TInstallChoices choices;
    choices.Kind = TTipoInstalacao::Cloud;
    choices.RootFolder = machine.ProductRoot();
    int found = -1;
    std::wstring seen;
    for (int i = 0; i < installations.Count(); ++i) {
        const std::wstring& name = installations.Installations(i).Release().DisplayName;
        if (name == L"Delphi 10.3 Rio") found = i;
        seen += L" [" + name + L"]";
    }
    if (found < 0) throw Exception(L"no Delphi 10.3 Rio installation:" + seen);
    choices.Versions = {{found, L"Delphi 10.3 Rio"}};
    // The compiler's time, from the moment the tool starts it to the moment it has ended, is taken out; so are
    // the log lines it writes meanwhile.
    TBorRADToolInstallation& installation = installations.Installations(found);
    TDCC32& tool = installation.DCC32();
    double compilerMs = 0, compileStart = 0;
    int compilerLines = 0, linesAtStart = 0;
    auto logLines = [&] {
        const std::wstring path = run.Target().vLogGenerator;
        if (!FileSystem::FileExists(path)) return 0;
        const std::string text = FileSystem::ReadAllBytes(path);
        int n = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
        return n;
    };
    auto before = tool.OnBeforeExecute();
    tool.SetOnBeforeExecute([&, before](TBorlandCommandLineTool& sender) {
        if (before) before(sender);
        compileStart = NowMs();
        linesAtStart = logLines();
    });
    tool.SetOnAfterExecute([&](TBorlandCommandLineTool&) {
        compilerLines += logLines() - linesAtStart;
        compilerMs += NowMs() - compileStart;
    });

    int runLines = 0;
    auto program = [&] {
        machine.Reset();
        compilerMs = 0;
        compilerLines = 0;
        const double start = NowMs();
        run.RunInstallation(installations, choices);
        const double total = NowMs() - start;
        if (run.CountErros() != 0 || !run.InstacaoConcluida()) throw Exception(L"the run failed; see " + run.Target().vLogGenerator);
        runLines = logLines() - compilerLines;
        return total - compilerMs;
    };
    (void)program();  // the first run tells how many lines the run itself writes

    TestSupport::TempFolder folder(L"bench run");
    BareIo::TRunWrites writes;
    writes.UserKey = L"Software\\QZBench\\Run";
    writes.EnvOptionsPath = folder / L"EnvOptions.proj";
    writes.LogPath = folder / L"run.log";
    // The earlier installation's folder leaves the search and browsing paths; the library folder joins the
    // browsing, search and debug paths and the Sources folder the search path.
    writes.PathListWrites = 6;
    writes.LogLines = runLines;
    FileSystem::WriteAllBytes(writes.EnvOptionsPath, EnvOptionsText(big));
    auto baseline = [&] {
        BareIo::PrepareRunWrites(writes);
        const double start = NowMs();
        BareIo::RunWrites(writes);
        return NowMs() - start;
    };
    const TPairs pairs = Interleave(7, program, baseline, false);
    BareIo::CleanRunWrites(writes);
    Say(L"  " + std::to_wstring(runLines) + L" log lines of the run's own, " + std::to_wstring(compilerLines) +
        L" of the compiler");
    return RatioRow(big ? L"one version's run without the compiler, 1 MB EnvOptions.proj"
                        : L"one version's run without the compiler, sample EnvOptions.proj",
                    pairs, 1.5);
}

// 4 and 5: the real installer driven from outside through one run of BDS 20.0 (the last line of the list).
struct TDrivenRun {
    double LongestWaitMs = 0;
    double PeakMb = 0;
};

TDrivenRun DriveRun(const TMachine& machine, const std::wstring& exe) {
    machine.Reset();
    TOutsideProgram program(exe);
    (void)program.WaitUntilAnswering(program.StartedAt());
    HWND main = program.MainWindow();
    HWND next = FindButton(main, L"&Next >");
    if (!next) throw Exception(L"no Next button");
    Click(next);
    if (!WaitFor([&] { return FindButton(main, L"...") != nullptr; }, 30000))
        throw Exception(L"the Configuration page did not open");
    HWND versions = FindChild(main, L"ListBox", [](const std::wstring&) { return true; });
    if (!versions) throw Exception(L"no version list");
    const int count = static_cast<int>(SendMessageW(versions, LB_GETCOUNT, 0, 0));
    SendMessageW(versions, LB_SETCURSEL, count - 1, 0);
    SendMessageW(versions, WM_CHAR, L' ', 0);
    Click(next);
    HWND run = nullptr;
    if (!WaitFor([&] { return (run = FindButton(main, L"Instalar")) != nullptr; }, 30000))
        throw Exception(L"the Installation page did not open");

    TDrivenRun result;
    {
        TAnswerWatcher watcher(main);
        Click(run);
        if (!WaitFor([&] { return program.MessageBoxWindow() != nullptr; }, 300000)) throw Exception(L"the run did not end");
        result.LongestWaitMs = watcher.Stop();
    }
    result.PeakMb = program.PeakWorkingSetMb();
    HWND box = program.MessageBoxWindow();
    std::wstring text;
    EnumChildWindows(
        box,
        [](HWND h, LPARAM p) CALLBACK -> BOOL {
            if (Text::SameText(ClassOf(h), L"Static")) *reinterpret_cast<std::wstring*>(p) += TextOf(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    if (text.find(L"Instalação efetuada com sucesso!") == std::wstring::npos)
        throw Exception(L"the run did not succeed: " + text);
    if (HWND ok = FindChild(box, L"Button", [](const std::wstring&) { return true; })) Click(ok);
    HWND finish = nullptr;
    if (WaitFor([&] { return (finish = FindButton(main, L"&Finish")) != nullptr; }, 30000)) Click(finish);
    WaitForSingleObject(program.Process(), 30000);
    return result;
}

struct TBareWindow {
    double LongestWaitMs = 0;
    double PeakMb = 0;
};

TBareWindow WatchBareWindow(DWORD milliseconds) {
    TOutsideProgram program(BareStartup());
    (void)program.WaitUntilAnswering(program.StartedAt());
    TBareWindow result;
    TAnswerWatcher watcher(program.MainWindow());
    Sleep(milliseconds);
    result.LongestWaitMs = watcher.Stop();
    result.PeakMb = program.PeakWorkingSetMb();
    return result;
}

void DrivenRuns(bool big, int compileDelayMs, int rounds, std::vector<TRow>& rows) {
    TMachine machine(big, compileDelayMs);
    const std::wstring exe = machine.CopyInstaller();
    TPairs latency, memory;
    for (int i = 0; i < rounds; ++i) {
        const TDrivenRun run = DriveRun(machine, exe);
        const TBareWindow bare = WatchBareWindow(2000);
        Say(L"  run " + std::to_wstring(i + 1) + L": longest wait " + Fixed(run.LongestWaitMs) + L" ms, peak " +
            Fixed(run.PeakMb) + L" MB (bare window: " + Fixed(bare.LongestWaitMs) + L" ms, " + Fixed(bare.PeakMb) + L" MB)");
        latency.Program.push_back(run.LongestWaitMs);
        latency.Baseline.push_back(bare.LongestWaitMs);
        memory.Program.push_back(run.PeakMb);
        memory.Baseline.push_back(bare.PeakMb);
        memory.Ratios.push_back(run.PeakMb / bare.PeakMb);
    }
    const std::wstring file = big ? L"1 MB EnvOptions.proj" : L"sample EnvOptions.proj";
    if (compileDelayMs > 0)
        rows.push_back(AbsoluteRow(L"longest time the window does not answer during a run (" +
                                       std::to_wstring(compileDelayMs / 1000) + L" s compiles, " + file + L")",
                                   latency, 100, L"ms"));
    rows.push_back(AbsoluteRow(L"peak working set during a run (" + file + L")", memory, 30, L"MB"));
}

// 6.
void ExecutableSizes(std::vector<TRow>& rows) {
    // Each tree's bench measures its own product.
    const std::wstring own = BinFolder() + L"\\QZInstaller.exe";
    for (const auto& [name, path] : {std::pair{sizeof(void*) == 8 ? L"x86_64" : L"i686", own}}) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) continue;
        const double mb = static_cast<double>(data.nFileSizeLow) / (1024.0 * 1024.0);
        TPairs size;
        size.Program.push_back(mb);
        TRow row = AbsoluteRow(std::wstring(L"product executable (") + name + L")", size, 2, L"MB");
        row.Program = Fixed(mb, 2) + L" MB";
        row.Baseline = L"-";
        rows.push_back(row);
    }
}

// QZ_BENCH_ONLY=<text> runs only the benchmarks whose name contains the text.
// 7. A run that registered n packages (values of "Known Packages" created by it), recorded and then undone; the
// undo alone is timed, per place.
double UndoMsPerPlace(const TMachine& machine, int n) {
    TestSupport::TempFolder root(L"bench undo");
    TBDSInstallation rio(machine.Rio().ConfigDataLocation());
    const std::wstring packages = machine.Rio().ConfigDataLocation() + L"\\Known Packages";
    TSnapshotRecorder recorder(root / L"Log\\14032019093015.log", {NewSnapshotRunId(), L"Delphi 10.3 Rio", L"d26", L"Win32"},
                               TSnapshotScope::ForInstallation(rio, {}, {root / L"Lib\\Delphi\\LibD26"}));
    {
        RegKey key = RegKey::Create(HKEY_CURRENT_USER, packages);
        for (int i = 0; i < n; ++i) key.WriteString(L"C:\\Bench\\P" + std::to_wstring(i) + L".bpl", L"bench package");
    }
    recorder.Finish();
    const double start = NowMs();
    const TUndoOutcome outcome = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
    const double ms = NowMs() - start;
    if (!outcome.Applied || outcome.Steps.size() < static_cast<size_t>(n)) throw Exception(L"the bench's undo did not apply");
    return ms / n;
}

TRow UndoScaling() {
    TMachine machine(false);
    const TPairs pairs = Interleave(3, [&] { return UndoMsPerPlace(machine, 4000); }, [&] { return UndoMsPerPlace(machine, 1000); });
    return RatioRow(L"undo, cost per place: 4,000 places against 1,000", pairs, 1.5, L"ms/place");
}

bool Selected(const wchar_t* name) {
    wchar_t only[256] = {};
    if (!GetEnvironmentVariableW(L"QZ_BENCH_ONLY", only, 256) || !*only) return true;
    return std::wstring(name).find(only) != std::wstring::npos;
}

void Try(const wchar_t* name, std::vector<TRow>& rows, const std::function<void()>& bench) {
    if (!Selected(name)) return;
    Say(std::wstring(L"== ") + name);
    try {
        bench();
    } catch (const Exception& e) {
        Say(L"  failed: " + e.Message());
        rows.push_back({name, L"failed: " + e.Message(), L"-", L"-", L"-", false});
    } catch (const std::exception& e) {
        Say(L"  failed: " + Text::FromUtf8(e.what()));
        rows.push_back({name, L"failed", L"-", L"-", L"-", false});
    }
}

}  // namespace

int wmain() {
    std::vector<TRow> rows;
    Try(L"start-up", rows, [&] { rows.push_back(StartUp()); });
    Try(L"EnvOptions.proj", rows, [&] { rows.push_back(EnvOptionsWork()); });
    Try(L"one version's run (sample EnvOptions.proj)", rows, [&] { rows.push_back(OneVersionRun(false)); });
    Try(L"one version's run (1 MB EnvOptions.proj)", rows, [&] { rows.push_back(OneVersionRun(true)); });
    Try(L"driven run (4 s compiles, 1 MB EnvOptions.proj)", rows, [&] { DrivenRuns(true, 4000, 2, rows); });
    Try(L"driven run (sample EnvOptions.proj)", rows, [&] { DrivenRuns(false, 0, 2, rows); });
    Try(L"executable size", rows, [&] { ExecutableSizes(rows); });
    Try(L"undo scaling", rows, [&] { rows.push_back(UndoScaling()); });
    PrintTable(rows);
    for (const auto& row : rows)
        if (!row.Met) return 1;
    return 0;
}
