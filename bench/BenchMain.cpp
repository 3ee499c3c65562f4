// ./run bench: every benchmark, each against its floor (the work that must be done, written plainly here) and,
// where there was one, the older bare baseline; runs interleaved; one table at the end.
//   1. start-up to a window that answers, 1, 10 and 30 IDEs (QZInstaller.exe vs bench_themed_startup.exe, the
//      product's manifest, registry scan and first-page windows; the old bare window beside)
//   2. a 1 MB EnvOptions.proj: two evaluations, one path-list edit and the save (vs reading and writing the file)
//   3. one version's run against its fair floor (the same I/O and the same two compiler launches in straight
//      line, FairRun) with EnvOptions.proj of 0.1, 1 and 10 MB; the older rows with the compiler's time taken out
//   4. growth: the run with 0, 500 and 1,500 files of earlier runs in the library folder; 1 and 5 versions
//      installed unattended
//   5. the longest time the window does not answer during a run (4 s compiles, 1 MB EnvOptions.proj), and
//   6. the peak working set during a run (QZInstaller.exe driven from outside; the bare window beside), and
//   7. the size of the product executable
//   8. the undo's cost per place with 4,000 places against 1,000 (nothing in it may be worse than linear)
// Each row's progress lines say where its time goes: the counts of the Win32 calls of one counted run.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <optional>

#include "BareIo.h"
#include "BenchMachine.h"
#include "CallCounter.h"
#include "FairRun.h"
#include "ProductRun.h"
#include "BenchTable.h"
#include "OutsideWindow.h"
#include "TestSupport.h"
#include "WizardHarness.h"
#include "ide/BDSInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/InstallationSnapshot.h"
#include "ide/SnapshotUndo.h"
#include "platform/Registry.h"
#include "packaging/DCC32.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace Bench;

namespace {

std::wstring BareStartup() { return BinFolder() + L"\\bench_bare_startup.exe"; }
std::wstring ThemedStartup() { return BinFolder() + L"\\bench_themed_startup.exe"; }

// 1.
void StartUp(int ides, std::vector<TRow>& rows) {
    TMachine machine(TMachineOptions{.Ides = ides});
    const std::wstring product = machine.CopyInstaller();
    TestSupport::TempFolder folder(L"bench startup");
    const std::wstring treeFile = folder / L"windows.txt";

    // The floor makes the windows the product shows on its first page.
    std::wstring tree;
    {
        TOutsideProgram program(product);
        (void)program.WaitUntilAnswering(program.StartedAt());
        tree = VisibleWindowTree(program.MainWindow());
    }
    FileSystem::WriteAllBytes(treeFile, Text::ToUtf8(tree));
    {
        TOutsideProgram floor(ThemedStartup(), L"\"" + treeFile + L"\"");
        (void)floor.WaitUntilAnswering(floor.StartedAt());
        const std::wstring productShape = TreeShape(tree), floorShape = TreeShape(VisibleWindowTree(floor.MainWindow()));
        size_t windows = 0;
        for (wchar_t c : tree) windows += c == L'\n';
        Say(L"  first page: " + std::to_wstring(windows) + L" windows (" + productShape + L")");
        if (productShape != floorShape) throw Exception(L"the floor's windows differ from the product's: " + floorShape);
    }
    // Where the product's discovery goes: the same scan in this process, counted.
    {
        TCallCounter counter;
        TBorRADToolInstallations installations;
        Say(L"  discovery of " + std::to_wstring(installations.Count()) + L" installations (" + std::to_wstring(ides) +
            L" version keys): RegOpenKeyExW " + std::to_wstring(counter.Count(L"RegOpenKeyExW")) + L" (" +
            Fixed(static_cast<double>(counter.Count(L"RegOpenKeyExW")) / ides) + L" per IDE), RegCreateKeyExW " +
            std::to_wstring(counter.Count(L"RegCreateKeyExW")) + L"; " + counter.Summary(ides));
    }
    {
        TestSupport::ConfigIniBesideExecutable ini(std::string("[TIPO]\r\nPACOTE=Cloud\r\n"));
        TCallCounter counter;
        TestSupport::WizardHarness harness;
        const std::unique_ptr<TfrmPrincipal> frm = harness.Open();
        Say(L"  the window's creation, discovery included: RegOpenKeyExW " + std::to_wstring(counter.Count(L"RegOpenKeyExW")) +
            L" (" + Fixed(static_cast<double>(counter.Count(L"RegOpenKeyExW")) / ides) + L" per IDE); " +
            counter.Summary(ides));
    }

    auto timed = [](const std::wstring& exe, const std::wstring& arguments) {
        TOutsideProgram program(exe, arguments);
        return program.WaitUntilAnswering(program.StartedAt());
    };
    const auto figures = InterleaveAll(7, {[&] { return timed(product, L""); },
                                           [&] { return timed(ThemedStartup(), L"\"" + treeFile + L"\""); },
                                           [&] { return timed(BareStartup(), L""); }});
    const std::wstring name = L"start-up, " + std::to_wstring(ides) + (ides == 1 ? L" IDE" : L" IDEs") + L", to a window that answers";
    rows.push_back(RatioRow(name + L" (vs the themed first page)", PairsOf(figures, 0, 1), 1.1));
    rows.push_back(InformationalRow(name + L" (vs the old bare window)", PairsOf(figures, 0, 2)));
}

// 2.
TRow EnvOptionsWork() {
    TMachine machine(true);
    TestSupport::TempFolder folder(L"bench envoptions");
    // The baseline gets its own copy of the same bytes, so neither side edits the file the other
    // is working on.
    const std::wstring copy = folder / L"EnvOptions.proj";
    FileSystem::WriteAllBytes(copy, FileSystem::ReadAllBytes(machine.Rio().EnvOptionsPath()));
    TBDSInstallation installation(machine.Rio().ConfigDataLocation());
    // Must equal kMarker in BareIo.cpp, so that both sides make the same edit. Each call adds the
    // entry if it is absent and removes it if present: the warm-up adds it, the first round
    // removes it, the second adds it again, and the list stays the same length to within one
    // entry.
    const std::wstring added = L";C:\\Bench\\Lib";
    // The result of the first read is dropped; it is there for its time, as one of the two
    // evaluations in the row's name.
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

// 3. The older rows: the run without the compiler's time, against the registry writes, EnvOptions.proj rewrites
// and log lines alone (no snapshot, no compiler launches).
TRow OneVersionRun(bool big) {
    TMachine machine(big);
    TProductRun product(machine);
    auto program = [&] { return product.Run() - product.CompilerMs(); };
    (void)program();  // the first run tells how many lines the run itself writes

    TestSupport::TempFolder folder(L"bench run");
    BareIo::TRunWrites writes;
    writes.UserKey = L"Software\\QZBench\\Run";
    writes.EnvOptionsPath = folder / L"EnvOptions.proj";
    writes.LogPath = folder / L"run.log";
    // The earlier installation's folder leaves the search and browsing paths; the library folder joins the
    // browsing, search and debug paths and the Sources folder the search path.
    writes.PathListWrites = 6;
    writes.LogLines = product.RunLines();
    FileSystem::WriteAllBytes(writes.EnvOptionsPath, EnvOptionsText(big));
    auto baseline = [&] {
        BareIo::PrepareRunWrites(writes);
        const double start = NowMs();
        BareIo::RunWrites(writes);
        return NowMs() - start;
    };
    const TPairs pairs = Interleave(7, program, baseline, false);
    BareIo::CleanRunWrites(writes);
    Say(L"  " + std::to_wstring(product.RunLines()) + L" log lines of the run's own, " +
        std::to_wstring(product.CompilerLines()) + L" of the compiler");
    return InformationalRow(big ? L"one version's run without the compiler, 1 MB EnvOptions.proj (vs the old bare writes)"
                                : L"one version's run without the compiler, sample EnvOptions.proj (vs the old bare writes)",
                            pairs);
}

std::wstring SizeText(size_t bytes) {
    return bytes >= kMegabyte ? Fixed(static_cast<double>(bytes) / kMegabyte, 0) + L" MB"
                              : Fixed(static_cast<double>(bytes) / kMegabyte, 1) + L" MB";
}

// One counted run of the product: its call counts (said, with what) and the fair floor's plan made from them.
TFairRunPlan CountedRun(TProductRun& product, const std::wstring& what) {
    std::optional<TCallCounter> counter;
    (void)product.Run([&] { counter.emplace(); });
    Say(L"  where the time goes (" + what + L", one counted run): " + counter->Summary(3));
    return PlanFromCounts(*counter, product.RunLines() + product.CompilerLines());
}

// The fair floor's plan for the product's run on this machine: what it counted, and the files that the run can
// change (EnvOptions.proj, the package project file, the compiler's outputs, as a run on a clean library folder
// leaves them).
TFairRunPlan FairPlan(TProductRun& product, size_t envBytes, const TestSupport::TempFolder& folder,
                      const std::vector<std::wstring>& outputs) {
    TFairRunPlan plan = CountedRun(product, L"the product");
    plan.UserKey = L"Software\\QZBench\\FairRun";
    plan.WorkFolder = folder.Path();
    plan.EnvOptionsPath = folder / L"EnvOptions.proj";
    FileSystem::WriteAllBytes(plan.EnvOptionsPath, EnvOptionsText(envBytes));
    plan.PackageText = FileSystem::ReadAllBytes(product.PackageFolder() + L"TCloudTarvex.dpk");
    plan.LibraryFolder = product.LibraryFolder();
    plan.SnapshotFiles = {plan.EnvOptionsPath, folder / L"Package.dpk"};
    for (const auto& output : outputs) plan.SnapshotFiles.push_back(output);
    Say(L"  fair floor: EnvOptions.proj " + std::to_wstring(plan.EnvOptionsReads) + L" reads, " +
        std::to_wstring(plan.EnvOptionsWrites) + L" rewrites and " + std::to_wstring(plan.EnvOptionsStamps) + L" stamps, " + std::to_wstring(plan.RegistryWrites) +
        L" registry writes and " + std::to_wstring(plan.RegistryDeletes) + L" deletes, " + std::to_wstring(plan.LogOpens) +
        L" log appends (" + std::to_wstring(plan.LogLines) + L" lines), " + std::to_wstring(plan.SnapshotFiles.size()) +
        L" files digested twice and copied, " + std::to_wstring(plan.Launches.size()) + L" compiler launches");
    return plan;
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> files;
    for (const auto& entry : FileSystem::ListEntries(folder + L"\\*"))
        if (!(entry.Attributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(folder + L"\\" + entry.Name);
    return files;
}

// 3. One version's run, compiler included, against its fair floor.
void FairVersionRun(size_t envBytes, double goal, std::vector<TRow>& rows) {
    TMachine machine(TMachineOptions{.EnvOptionsBytes = envBytes});
    TProductRun product(machine);
    (void)product.Run();  // the package project file and the compiler's outputs are there from now on
    const std::vector<std::wstring> outputs = FilesIn(product.LibraryFolder());
    TestSupport::TempFolder folder(L"bench fair run");
    const TFairRunPlan plan = FairPlan(product, envBytes, folder, outputs);
    auto floor = [&] {
        CleanFairRun(plan);
        const double start = NowMs();
        FairRun(plan);
        return NowMs() - start;
    };
    const TPairs pairs = Interleave(7, [&] { return product.Run(); }, floor);
    CleanFairRun(plan);
    rows.push_back(RatioRow(L"one version's run, " + SizeText(envBytes) + L" EnvOptions.proj (vs its fair floor)", pairs, goal));
}

// 4. The run with files of earlier runs in the library folder, which it cannot change: each count has a folder
// of its own, moved into the library folder's place for its runs (untimed).
void LeftoverFiles(std::vector<TRow>& rows) {
    TMachine machine(TMachineOptions{});
    TProductRun product(machine);
    (void)product.Run();
    const std::wstring library = product.LibraryFolder();
    const std::vector<std::wstring> outputs = FilesIn(library);
    const std::vector<int> counts = {0, 500, 1500};
    for (int n : counts) {
        const std::wstring stash = library + L"." + std::to_wstring(n);
        if (!FileSystem::ForceDirectories(stash)) throw Exception(L"cannot create " + stash);
        for (const auto& file : outputs)
            FileSystem::WriteAllBytes(stash + L"\\" + Text::ExtractFileName(file), FileSystem::ReadAllBytes(file));
        std::string contents(8192, 'x');
        for (int i = 0; i < n; ++i) {
            wchar_t name[32];
            swprintf(name, 32, i % 5 ? L"QZOld%04d.dcu" : L"QZOld%04d.bpl", i);
            FileSystem::WriteAllBytes(stash + L"\\" + name, contents);
        }
    }
    TestSupport::DeleteTree(library);
    auto move = [](const std::wstring& from, const std::wstring& to) {
        if (!MoveFileExW(from.c_str(), to.c_str(), 0)) throw Exception(L"cannot move " + from + L" to " + to);
    };
    auto runWith = [&](int n) {
        const std::wstring stash = library + L"." + std::to_wstring(n);
        move(stash, library);
        const double ms = product.Run();
        move(library, stash);
        return ms;
    };
    {
        const std::wstring stash = library + L".1500";
        move(stash, library);
        (void)CountedRun(product, L"1,500 files in the library folder");
        move(library, stash);
    }
    const auto figures = InterleaveAll(5, {[&] { return runWith(0); }, [&] { return runWith(500); }, [&] { return runWith(1500); }});
    for (int n : counts) TestSupport::DeleteTree(library + L"." + std::to_wstring(n));
    rows.push_back(InformationalRow(L"one version's run, 500 files of earlier runs in the library folder (vs none)",
                                    PairsOf(figures, 1, 0)));
    rows.push_back(RatioRow(L"one version's run, 1,500 files of earlier runs in the library folder (vs none)",
                            PairsOf(figures, 2, 0), 1.1));
}

// 4. Unattended installations (no window) of 1 and of 5 versions, from the program's start to its end.
void Unattended(std::vector<TRow>& rows) {
    TMachine machine(TMachineOptions{.CompilingIdes = 5});
    const std::wstring exe = machine.CopyInstaller();
    const std::vector<std::wstring>& tags = machine.CompilingTags();
    if (tags.size() < 5) throw Exception(L"only " + std::to_wstring(tags.size()) + L" IDEs with a compiler");
    std::wstring all;
    for (const auto& tag : tags) all += (all.empty() ? L"" : L",") + tag;
    const std::wstring root = Text::ExcludeTrailingPathDelimiter(machine.ProductRoot());
    auto install = [&](const std::wstring& versions) {
        machine.Reset();
        TOutsideProgram program(exe, L"/VERYSILENT /VERSIONS=" + versions + L" \"/DIR=" + root + L"\"",
                                TOutsideProgram::TOutput::Discarded);
        if (WaitForSingleObject(program.Process(), 300000) != WAIT_OBJECT_0) throw Exception(L"the installation did not end");
        const double ms = NowMs() - program.StartedAt();
        DWORD code = 1;
        GetExitCodeProcess(program.Process(), &code);
        if (code != 0) throw Exception(L"the unattended installation of " + versions + L" exited with " + std::to_wstring(code));
        return ms;
    };
    const TPairs pairs = Interleave(5, [&] { return install(all); }, [&] { return install(L"d26"); });
    TRow row = InformationalRow(L"unattended installation, 5 versions (vs 1 version)", pairs);
    rows.push_back(row);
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

// Takes the same two figures as DriveRun from a window that is left alone for the given time,
// which shows what the measuring and the system contribute by themselves.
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

void DrivenRuns(size_t envBytes, int compileDelayMs, int rounds, std::vector<TRow>& rows) {
    TMachine machine(TMachineOptions{.EnvOptionsBytes = envBytes, .CompileDelayMs = compileDelayMs});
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
    const std::wstring file = envBytes ? SizeText(envBytes) + L" EnvOptions.proj" : L"sample EnvOptions.proj";
    if (compileDelayMs > 0)
        rows.push_back(AbsoluteRow(L"longest time the window does not answer during a run (" +
                                       std::to_wstring(compileDelayMs / 1000) + L" s compiles, " + file + L")",
                                   latency, 50, L"ms"));
    // The program's own needs and, at most, the file once and a fifth.
    const double sizeMb = static_cast<double>(EnvOptionsText(envBytes).size()) / (1024.0 * 1024.0);
    TRow row = AbsoluteRow(L"peak working set during a run (" + file + L")", memory, 28 + 1.2 * sizeMb, L"MB");
    row.Goal = L"<= " + Fixed(28 + 1.2 * sizeMb, 1) + L" MB (28 + 1.2 x " + Fixed(sizeMb, 2) + L")";
    rows.push_back(row);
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

// 8. A run that registered n packages (values of "Known Packages" created by it), recorded and then undone; the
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

// QZ_BENCH_ONLY=<text> runs only the benchmarks whose name contains the text.
bool Selected(const wchar_t* name) {
    // An unset or empty variable selects everything. The match is case-sensitive and looks at the
    // names given to Try in wmain, not at the table's metric texts: "driven" selects two
    // benchmarks, "EnvOptions.proj" five.
    wchar_t only[256] = {};
    if (!GetEnvironmentVariableW(L"QZ_BENCH_ONLY", only, 256) || !*only) return true;
    return std::wstring(name).find(only) != std::wstring::npos;
}

// Runs one benchmark so that its failure does not stop the others. A failure becomes a row with
// Met false, which makes the exit code 1; a benchmark that is not selected leaves no row and so
// cannot fail. The message of an Exception goes into the table, that of another std::exception
// only into the progress lines.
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
    for (int ides : {1, 10, 30}) {
        const std::wstring name = L"start-up, " + std::to_wstring(ides) + L" IDEs";
        Try(name.c_str(), rows, [&] { StartUp(ides, rows); });
    }
    Try(L"EnvOptions.proj", rows, [&] { rows.push_back(EnvOptionsWork()); });
    Try(L"one version's run (sample EnvOptions.proj)", rows, [&] { rows.push_back(OneVersionRun(false)); });
    Try(L"one version's run (1 MB EnvOptions.proj)", rows, [&] { rows.push_back(OneVersionRun(true)); });
    Try(L"fair run (0.1 MB EnvOptions.proj)", rows, [&] { FairVersionRun(kMegabyte / 10, 1.25, rows); });
    Try(L"fair run (1 MB EnvOptions.proj)", rows, [&] { FairVersionRun(kMegabyte, 1.25, rows); });
    Try(L"fair run (10 MB EnvOptions.proj)", rows, [&] { FairVersionRun(10 * kMegabyte, 1.3, rows); });
    Try(L"growth: files in the library folder", rows, [&] { LeftoverFiles(rows); });
    Try(L"growth: unattended versions", rows, [&] { Unattended(rows); });
    Try(L"driven run (4 s compiles, 1 MB EnvOptions.proj)", rows, [&] { DrivenRuns(kMegabyte, 4000, 2, rows); });
    Try(L"driven run (sample EnvOptions.proj)", rows, [&] { DrivenRuns(0, 0, 2, rows); });
    Try(L"driven run (10 MB EnvOptions.proj)", rows, [&] { DrivenRuns(10 * kMegabyte, 0, 2, rows); });
    Try(L"executable size", rows, [&] { ExecutableSizes(rows); });
    Try(L"undo scaling", rows, [&] { rows.push_back(UndoScaling()); });
    PrintTable(rows);
    for (const auto& row : rows)
        if (!row.Met) return 1;
    return 0;
}
