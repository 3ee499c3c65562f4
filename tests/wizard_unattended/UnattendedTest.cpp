// Unattended installations: the shipped installer started from the command line as a build server starts
// it (a child process, output redirected, an input that never delivers), on simulated IDEs whose dcc32.exe is
// the stand-in compiler. Each exit code, the lines it writes, that it leaves the same registry entries, files
// and logs as a wizard run, and that /VERYSILENT creates no window at all.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>

#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "UnattendedHarness.h"
#include "WizardHarness.h"
#include "platform/ConsoleOutput.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "rtl/Text.h"
#include "wizard/UnattendedInstall.h"

using namespace TestSupport;
using namespace UnattendedTests;
using K = ui::TWizardButtonKind;

namespace {

SimulatedIde::Options D7() { return SimulatedIde::Delphi(7).WithTools({}).WithStandInCompiler(); }
// Bds(20) is the IDE that the switches call d26, the output calls Delphi 10.3 Rio, and whose
// packages go to LibD26.
SimulatedIde::Options Rio() { return SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler(); }

// Looks for a snapshot line such as "Known Packages\C:\x\TCloudTarvex.bpl=...". Including the "="
// makes the whole value name match, not just its beginning.
bool Registered(const SimulatedIde& ide, const std::wstring& bpl) {
    for (const std::wstring& line : UserRegistryTree(ide.ConfigDataLocation()))
        if (Text::StartsWithNoCase(line, L"Known Packages\\" + bpl + L"=")) return true;
    return false;
}

}  // namespace

// The two cases differ in spelling as well as in display: the second uses dashes, a colon, lower
// case and ALL, and must reach the same result as the first.
TEST(UnattendedInstall, EveryVersionInstalledExitsWith0InEitherDisplay) {
    const struct {
        const wchar_t* Arguments;
        bool Progress;
    } cases[] = {{L"/VERYSILENT /VERSIONS=d7,d26", false}, {L"-passive -versions:ALL -platform=win32 -removeold", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.Arguments));
        // Product and IDEs are built anew for each case, so the second cannot pass on packages the
        // first one registered.
        ShippedProduct product(CloudIni);
        SimulatedIde d7(D7()), rio(Rio());
        const TProgramRun run = RunProgram(product.Installer(), c.Arguments);
        EXPECT_EQ(0u, run.ExitCode) << Show(run);
        // The root folder is the program's own, as the wizard proposes.
        for (const wchar_t* line : {L"Instalar : Delphi 7 Win32", L"Instalar : Delphi 10.3 Rio Win32", L"Delphi 7 Win32",
                                    L"Dir. Instalação  : ", L"COMPILANDO OS PACOTES...",
                                    L"Pacote \"TCloudTarvex.dpk\" instalado com sucesso.", L"Instalação efetuada com sucesso.",
                                    L"Instalação efetuada com sucesso!\r\nInstallation successful!",
                                    L"Installation finished with no failure."})
            EXPECT_TRUE(Has(run.Output, line)) << Text::ToUtf8(line) << "\n" << Show(run);
        EXPECT_TRUE(Has(run.Output, L"Caminho: " + product.Root())) << Show(run);
        // A successful run writes nothing at all to standard error; even the closing summary
        // belongs to standard output.
        EXPECT_EQ(L"", run.Errors);
        EXPECT_TRUE(Registered(d7, product.Root() + L"Lib\\Delphi\\LibD7\\TCloudTarvex.bpl"));
        EXPECT_TRUE(Registered(rio, product.Root() + L"Lib\\Delphi\\LibD26\\TCloudTarvex.bpl"));
        EXPECT_FALSE(product.LogFiles().empty());
    }
}

TEST(UnattendedInstall, AFailedVersionIsAnsweredNoCountedAndExitsWith1) {
    ShippedProduct product(CloudIni);
    SimulatedIde d7(D7()), rio(Rio());
    // Both IDEs compile this one package file, so the switch makes both versions fail.
    WriteStandInSwitches(product.Root() + L"Packages\\TCloudTarvex.dpk", "fail");
    const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d26,d7 /KEEPOLD");
    EXPECT_EQ(1u, run.ExitCode) << Show(run);
    // The first version's failure is answered No, so the second is still worked on; it is compiled, not
    // installed, and asked about again.
    EXPECT_TRUE(Has(run.Output, L"Erro ao compilar o pacote \"TCloudTarvex.dpk\".")) << Show(run);
    EXPECT_TRUE(Has(run.Output, L"Abortando... Ocorreram erros na compilação dos pacotes.")) << Show(run);
    EXPECT_TRUE(Has(run.Output, L"Deseja visualizar o arquivo de log gerado?\r\n  -> answered No (unattended)")) << Show(run);
    // Each failed version is also offered to be undone, which is answered No as well.
    EXPECT_TRUE(Has(run.Output, L"Desfazer: Deseja desfazer as alterações que a instalação fez no Delphi 10.3 Rio?"))
        << Show(run);
    // Two failed versions with two questions each, viewing the log and undoing the changes: 2 x 2
    // = 4.
    EXPECT_TRUE(Has(run.Output, L"4 question(s) answered No.")) << Show(run);
    // /KEEPOLD was given, so the step that removes old installations must not even be announced.
    EXPECT_FALSE(Has(run.Output, L"Removendo instalações antigas...")) << Show(run);
    // Failures are counted by version, not by question, so this says 2 where the line above says
    // 4. It goes to standard error.
    EXPECT_TRUE(Has(run.Errors, L"Installation finished with 2 failure(s); the logs are in " + product.Root() + L"Log."))
        << Show(run);
    EXPECT_FALSE(Registered(d7, product.Root() + L"Lib\\Delphi\\LibD7\\TCloudTarvex.bpl"));
}

TEST(UnattendedInstall, BadArgumentsExitWith2AndChangeNothing) {
    ShippedProduct product(CloudIni);
    // The older library path gives the registry snapshot an entry that a run going too far could
    // alter.
    SimulatedIde d7(D7().WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib;C:\\Antigo\\TCloudTarvex\\Lib"));
    const std::vector<std::wstring> before = UserRegistryTree(d7.ConfigDataLocation());
    const struct {
        std::wstring Arguments;
        std::wstring Error;
    } cases[] = {
        {L"/VERYSILENT /VERSIONS=d7 /PLATFORM=OSX32", L"/PLATFORM takes Win32 or Win64, not \"OSX32\". (/? shows the usage.)"},
        {L"/VERYSILENT /VERSIONS=d7 /NOSUCH", L"Unknown switch \"/NOSUCH\""},
        {L"/VERSIONS=d7", L"needs /VERYSILENT (no window) or /SILENT"},
        {L"/VERYSILENT /SILENT /VERSIONS=d7", L"/VERYSILENT and /SILENT do not go together."},
        // The Configuration page's own checks.
        {L"/VERYSILENT /VERSIONS=d7 /DIR=\"  \"", L"Erro.: Diretório de instalação não informado.\r\nDirectorie of intall not informed."},
        {L"/VERYSILENT /VERSIONS=d7 /PLATFORM=", L"Erro.: Plataforma de compilação não informada."},
        {L"/VERYSILENT /VERSIONS=d7 /DIR=\"" + product.Root() + L"não existe\\\"",
         L"The root folder \"" + product.Root() + L"não existe\\\" does not exist."},
    };
    // The cases share one product and one IDE, which works because none of them may change
    // anything. The checks after the loop therefore cover all the runs together.
    for (const auto& c : cases) {
        const TProgramRun run = RunProgram(product.Installer(), c.Arguments);
        EXPECT_EQ(2u, run.ExitCode) << Text::ToUtf8(c.Arguments) << "\n" << Show(run);
        EXPECT_TRUE(Has(run.Errors, c.Error)) << Text::ToUtf8(c.Arguments) << "\n" << Show(run);
    }
    EXPECT_EQ(before, UserRegistryTree(d7.ConfigDataLocation()));
    // The absence of Log and Lib shows that the refusal came before any logging or compiling.
    EXPECT_FALSE(FileSystem::DirectoryExists(product.Root() + L"Log"));
    EXPECT_FALSE(FileSystem::DirectoryExists(product.Root() + L"Lib"));
}

// Three refusals on one product folder, in an order that matters: the first needs a machine
// without IDEs, so it runs before the simulated ones are made. The checks at the end cover all
// three.
TEST(UnattendedInstall, ARunningIdeOrNoMatchingIdeRefusesWithExitCode3) {
    ShippedProduct product(CloudIni);
    {
        // No IDE at all.
        const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=all");
        EXPECT_EQ(3u, run.ExitCode) << Show(run);
        EXPECT_TRUE(Has(run.Errors, L"No Delphi IDE that this installer knows was found on this machine.")) << Show(run);
    }
    SimulatedIde d7(D7()), rio(Rio());
    {
        const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7,d29,d37");
        EXPECT_EQ(3u, run.ExitCode) << Show(run);
        // Either order of the found IDEs is accepted. d7 was asked for and is present, yet the two
        // unmatched tags refuse the whole run, as the missing registration at the end confirms.
        EXPECT_TRUE(Has(run.Errors, L"No IDE found for d29, d37. The IDEs found: d7 (Delphi 7), d26 (Delphi 10.3 Rio).")
                    || Has(run.Errors, L"No IDE found for d29, d37. The IDEs found: d26 (Delphi 10.3 Rio), d7 (Delphi 7)."))
            << Show(run);
    }
    {
        TempFolder folder(L"bds");
        // The idle program runs under the name BDS.EXE from a folder of its own, while only d7 is
        // asked for. The refusal therefore does not depend on the running program lying in the
        // folder of the IDE to be installed.
        const std::wstring bds = folder / L"BDS.EXE";
        ASSERT_TRUE(CopyFileW(FixtureProgram(L"idle_process").c_str(), bds.c_str(), FALSE));
        // Declared after the folder, so it is destroyed before the folder that holds its
        // executable.
        RunningProgram ide(bds);
        const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7");
        EXPECT_EQ(3u, run.ExitCode) << Show(run);
        EXPECT_TRUE(Has(run.Errors, L"Feche a IDE do Delphi antes de continuar.\r\nClose the IDE of Delphi beforing of continue."))
            << Show(run);
        EXPECT_TRUE(Has(run.Errors, L"Refused: close the IDE")) << Show(run);
    }
    EXPECT_FALSE(FileSystem::DirectoryExists(product.Root() + L"Log"));
    EXPECT_FALSE(Registered(d7, product.Root() + L"Lib\\Delphi\\LibD7\\TCloudTarvex.bpl"));
}

TEST(UnattendedInstall, UsageListsTheSwitchesAndExitCodes) {
    // No config.ini here: the usage must be available without one.
    ShippedProduct product(nullptr);
    const TProgramRun run = RunProgram(product.Installer(), L"/?");
    EXPECT_EQ(0u, run.ExitCode) << Show(run);
    for (const wchar_t* part : {L"QZInstaller /VERYSILENT|/SILENT /VERSIONS=<tags>|all", L"/VERYSILENT, /QUIET, /QN",
                                L"Exit codes:", L"  0  every version was installed", L"  3  refused: "})
        EXPECT_TRUE(Has(run.Output, part)) << Text::ToUtf8(part) << "\n" << Show(run);
}

// A silent run leaves the IDEs' per-user keys, EnvOptions.proj, the product folder and the logs exactly as a
// wizard run does: both runs start from the same IDEs and product folder, rebuilt at the same paths.
TEST(UnattendedInstall, SilentRunLeavesWhatAWizardRunLeaves) {
    TempFolder base(L"same ides");
    TempFolder productBase(L"same product");
    const std::wstring productFolder = productBase / L"Componentes QZ";
    // Both IDEs start with traces of an older installation: a search path, a known package and a
    // package cache entry. The comparison thus covers what each run does with old entries, not
    // only what it adds.
    auto options = [&](SimulatedIde::Options o) {
        return o.InBaseFolder(base.Path())
            .WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib;C:\\Antigo\\TCloudTarvex\\Lib")
            .WithKnownPackage(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)")
            .WithPackageCacheEntry(L"TCloudTarvex.bpl");
    };
    struct TOutcome {
        std::vector<std::wstring> D7Keys, RioKeys, Files, Logs;
        std::wstring EnvOptions;
    };
    // Everything is copied into text here, because the IDEs and the product are gone by the time
    // the outcomes are compared. The file list leaves out config.ini, which only the silent run
    // has in its product folder, and Log, whose contents are gathered separately.
    auto outcome = [&](const SimulatedIde& d7, const SimulatedIde& rio, const ShippedProduct& product) {
        return TOutcome{UserRegistryTree(d7.ConfigDataLocation()), UserRegistryTree(rio.ConfigDataLocation()),
                        FileTree(product.Root(), {L"Log", L"QZInstaller.exe", L"config.ini"}), LogContents(product),
                        Text::FromUtf8(ReadFileBytes(rio.EnvOptionsPath()))};
    };

    TOutcome wizard;
    {
        SimulatedIde d7(options(D7())), rio(options(Rio()));
        ShippedProduct product(nullptr, productFolder);
        // The wizard runs inside the test process, so its settings belong beside the test
        // executable and the product folder gets none.
        ConfigIniBesideExecutable ini(std::string{CloudIni});
        WizardHarness harness;
        auto frm = harness.Open();
        frm->Wizard->Button(K::bkNext)->Click();
        ASSERT_EQ(frm->wzPageConfiguration, frm->Wizard->ActivePage());
        // The root folder proposed is the running program's own, which here is the test's, so the
        // product folder has to be entered by hand.
        frm->edtDiretorio->SetText(product.Root());
        // Ticks every version offered, to match /VERSIONS=d7,d26 in the silent run.
        for (int line = 0; line < frm->chkDelphiVersion->Count(); ++line) frm->chkDelphiVersion->SetChecked(line, true);
        frm->Wizard->Button(K::bkNext)->Click();
        ASSERT_EQ(frm->wzPageInstalation, frm->Wizard->ActivePage());
        frm->btnInstalar->Click();
        // Lets messages still queued after the click be handled before the result is checked.
        PumpMessages(50);
        ASSERT_TRUE(frm->InstacaoConcluida());
        // The form goes first, so this snapshot is taken after the wizard has closed, just as the
        // silent one is taken after its process has ended.
        frm.reset();
        wizard = outcome(d7, rio, product);
    }
    TOutcome silent;
    {
        // The first pair of IDEs and the first product were destroyed at the end of the block
        // above, which frees the same paths for this run.
        SimulatedIde d7(options(D7())), rio(options(Rio()));
        ShippedProduct product(CloudIni, productFolder);
        const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7,d26");
        ASSERT_EQ(0u, run.ExitCode) << Show(run);
        silent = outcome(d7, rio, product);
    }
    // The runs did change something: the new package is registered and compiled.
    EXPECT_TRUE(std::any_of(wizard.RioKeys.begin(), wizard.RioKeys.end(),
                            [](const std::wstring& l) { return Has(l, L"Known Packages\\") && Has(l, L"LibD26\\TCloudTarvex.bpl"); }));
    EXPECT_TRUE(std::any_of(wizard.Files.begin(), wizard.Files.end(),
                            [](const std::wstring& l) { return Text::StartsWith(l, L"Lib\\Delphi\\LibD7\\TCloudTarvex.bpl: "); }));
    // The registry lines are not sorted, so equality also requires the keys and values to be
    // listed in the same order.
    EXPECT_EQ(wizard.D7Keys, silent.D7Keys);
    EXPECT_EQ(wizard.RioKeys, silent.RioKeys);
    EXPECT_EQ(wizard.EnvOptions, silent.EnvOptions);
    // Each line holds the file's content too, so the compiled files must match as well as their
    // names.
    EXPECT_EQ(wizard.Files, silent.Files);
    // Two versions started within one second share a log file, so the logs are compared as one text.
    EXPECT_FALSE(wizard.Logs.empty());
    // Joining removes the file boundaries: logs "A" and "B" from one run equal a single log "AB"
    // from the other.
    EXPECT_EQ(Text::Join(wizard.Logs, L""), Text::Join(silent.Logs, L""));
}

namespace {

// The windows made on this thread while it lives, by class name.
class WindowCreationWatch {
public:
    // Current() is set before the hook exists, so the first call already finds its watch. It holds
    // a single pointer, so two watches must not live at the same time on this thread or any other.
    // The module handle is null because the hook procedure is in this process and the hook covers
    // only the calling thread.
    WindowCreationWatch() {
        Current() = this;
        FHook = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~WindowCreationWatch() {
        // Unhooked before Current() is cleared, the reverse of the constructor.
        if (FHook) UnhookWindowsHookEx(FHook);
        Current() = nullptr;
    }
    bool Hooked() const { return FHook != nullptr; }
    const std::vector<std::wstring>& Classes() const { return FClasses; }

private:
    // Windows passes no user data to a hook procedure, so the static Hook reaches the object
    // through this pointer.
    static WindowCreationWatch*& Current() {
        static WindowCreationWatch* current = nullptr;
        return current;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        // Sent when a window is about to be created, child windows included, so controls are
        // recorded along with forms.
        if (code == HCBT_CREATEWND && Current()) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
            const LPCWSTR name = create->lpcs->lpszClass;
            wchar_t atom[32];
            // The class may be given as an atom, a small number in place of a string pointer,
            // which must not be read as text. Atom 0x8002, for example, is recorded as "#32770".
            if (IS_INTRESOURCE(name)) wsprintfW(atom, L"#%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
            Current()->FClasses.push_back(IS_INTRESOURCE(name) ? atom : name);
        }
        // The result of the next hook is passed on, since a nonzero value for HCBT_CREATEWND would
        // prevent the window from being created.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK FHook = nullptr;
    std::vector<std::wstring> FClasses;
};

}  // namespace

// Calls the installation inside the test process instead of through RunProgram, because the watch
// sees only windows made on its own thread.
TEST(UnattendedInstall, SilentModeCreatesNoWindowAtAll) {
    ShippedProduct product(nullptr);
    SimulatedIde d7(D7());
    ConfigIniBesideExecutable ini(std::string{CloudIni});
    TConsoleOutput console;
    for (const TUnattendedDisplay display : {TUnattendedDisplay::udSilent, TUnattendedDisplay::udProgress}) {
        // /DIR is needed here because the program's own folder would be that of the test
        // executable.
        TCommandLineOptions options = ParseCommandLine(
            {display == TUnattendedDisplay::udSilent ? L"/VERYSILENT" : L"/SILENT", L"/VERSIONS=d7", L"/DIR=" + product.Root()});
        // A new watch for each display starts with an empty list, so windows of one run are not
        // counted for the other.
        WindowCreationWatch watch;
        // Without a hook the list would stay empty and the silent check below would pass without
        // having watched anything.
        ASSERT_TRUE(watch.Hooked());
        EXPECT_EQ(TExitCode::ecSuccess, TUnattendedInstall::Run(options, console));
        if (display == TUnattendedDisplay::udSilent) {
            EXPECT_EQ(std::vector<std::wstring>{}, watch.Classes());
        } else {
            // The watch does see windows: the progress display shows the wizard's own, with its progress bar.
            for (const wchar_t* cls : {L"QZForm", PROGRESS_CLASSW})
                EXPECT_NE(watch.Classes().end(), std::find(watch.Classes().begin(), watch.Classes().end(), cls))
                    << Text::ToUtf8(cls);
        }
    }
    EXPECT_TRUE(Registered(d7, product.Root() + L"Lib\\Delphi\\LibD7\\TCloudTarvex.bpl"));
}

TEST(UnattendedInstall, ListPrintsEveryIdeFoundWithItsTagPlatformsAnd64BitIde) {
    ShippedProduct product(nullptr);
    SimulatedIde d7(D7());
    // Rio builds for Win64 too, but this installation has no dcc64.exe.
    SimulatedIde rio(Rio());
    // Version 23 is listed as d29. The two compilers account for "Win32 Win64" in its line, and
    // With64BitIde for the last column.
    SimulatedIde athens(SimulatedIde::Of(IdeReleaseTable::ReleaseOf(brBorlandDevStudio, 23))
                            .WithTools({L"dcc32.exe", L"dcc64.exe"})
                            .With64BitIde());
    // C++Builder is not offered for installation, but the list must still show it, marked as such.
    SimulatedIde cpp(SimulatedIde::CppBuilder(6));
    const TProgramRun run = RunProgram(product.Installer(), L"/LIST");
    EXPECT_EQ(0u, run.ExitCode) << Show(run);
    std::vector<std::wstring> lines = Text::Split(run.Output, L'\n');
    // Splitting at the line feed leaves a carriage return on each line, which Trim removes. The
    // blank lines this produces, including the piece after the last line feed, are then erased.
    for (auto& l : lines) l = Text::Trim(l);
    lines.erase(std::remove(lines.begin(), lines.end(), L""), lines.end());
    // The order in which the IDEs are printed is left open. Sorted as text, d7 comes last, after
    // d26 and d29, because "7" follows "2".
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ((std::vector<std::wstring>{
                  L"c6\tC++Builder 6 (not offered)\t" + cpp.RootDir() + L"\tWin32\tno 64-bit IDE",
                  L"d26\tDelphi 10.3 Rio\t" + rio.RootDir() + L"\tWin32\tno 64-bit IDE",
                  L"d29\tDelphi 12 Athens\t" + athens.RootDir() + L"\tWin32 Win64\t64-bit IDE",
                  L"d7\tDelphi 7\t" + d7.RootDir() + L"\tWin32\tno 64-bit IDE",
              }),
              lines)
        << Show(run);
}

// The IDEs register in the 32-bit view, which on 64-bit Windows is HKLM\SOFTWARE\Wow6432Node as 64-bit programs
// see it: the 32-bit program reads it natively, the 64-bit one asks for it, and both find the same IDEs. A key of
// the same form in the 64-bit view only is not an IDE's.
TEST(UnattendedInstall, ListReadsTheIdeKeysOfThe32BitViewWhicheverBuildRuns) {
    ShippedProduct product(nullptr);
    SimulatedIde rio(Rio());
    auto open64 = [](const wchar_t* path, REGSAM access) {
        HKEY raw = nullptr;
        const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, access | KEY_WOW64_64KEY, &raw);
        return std::pair{unique_hkey(status == ERROR_SUCCESS ? raw : nullptr), status};
    };
    EXPECT_TRUE(open64(L"SOFTWARE\\Wow6432Node\\Embarcadero\\BDS\\20.0", KEY_READ).first)
        << "the simulated IDE's key is not where a 32-bit IDE's installer leaves it";

    // The same installation's key copied into the 64-bit view, under a version no other IDE of this test has.
    HKEY stray = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Embarcadero\\BDS\\22.0", 0, nullptr, 0,
                                             KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &stray, nullptr));
    unique_hkey strayKey(stray);
    {
        auto [source, status] = open64(L"SOFTWARE\\Wow6432Node\\Embarcadero\\BDS\\20.0", KEY_READ);
        ASSERT_EQ(ERROR_SUCCESS, status);
        ASSERT_EQ(ERROR_SUCCESS, RegCopyTreeW(source.get(), nullptr, strayKey.get()));
    }
    const TProgramRun run = RunProgram(product.Installer(), L"/LIST");
    RegDeleteTreeW(strayKey.get(), nullptr);
    strayKey.reset();
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Embarcadero\\BDS\\22.0", KEY_WOW64_64KEY, 0);
    EXPECT_EQ(0u, run.ExitCode) << Show(run);
    EXPECT_EQ(L"d26\tDelphi 10.3 Rio\t" + rio.RootDir() + L"\tWin32\tno 64-bit IDE", Text::Trim(run.Output)) << Show(run);
}
