// Undo from the command line (/UNDO, /UNDO=<log>, /SKIP-CONFLICTS) and the roll-back of failed versions
// (/ROLLBACK-ON-FAILURE): the shipped installer started as a child process after real unattended runs on
// simulated IDEs. What a run may change is compared byte for byte: the IDEs' whole per-user keys, their
// EnvOptions.proj and the product folder (its logs, the installer and config.ini excepted).
#include <gtest/gtest.h>

#include <map>

#include "MachineDump.h"
#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "UnattendedHarness.h"
#include "ide/BorRADToolInstallations.h"
#include "platform/FileSystem.h"
#include "rtl/Text.h"

using namespace TestSupport;
using namespace UnattendedTests;

namespace {

// An IDE with what earlier installations leave behind, which a run removes and an undo must bring back.
SimulatedIde::Options Installed(SimulatedIde::Options o) {
    return o.WithTools({})
        .WithStandInCompiler()
        .WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib;C:\\Antigo\\TCloudTarvex\\Lib")
        .WithKnownPackage(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)")
        .WithPackageCacheEntry(L"TCloudTarvex.bpl");
}

using TState = TMachineState;

void ExpectSame(const TState& expected, const TState& actual) { ExpectSameMachineState(expected, actual); }

bool LogSaysUndone(const std::wstring& log) {
    const std::wstring text = Text::FromAnsi(ReadFileBytes(log));
    return Has(text, L"\r\nDESFAZENDO A INSTALAÇÃO...\r\n") && Has(text, L"\r\nRestaurado: ") &&
           Text::EndsWith(text, L"\r\nInstalação desfeita.\r\n");
}

}  // namespace

// Two runs, one version each: /UNDO=<log> takes back the run of that log, /UNDO the latest run left; then the
// machine is as before both, and nothing is left to undo.
TEST(UnattendedUndo, UndoTakesBackTheRunOfALogOrTheLatestRunByteForByte) {
    ShippedProduct product(CloudIni);
    SimulatedIde d7(Installed(SimulatedIde::Delphi(7))), rio(Installed(SimulatedIde::Bds(20)));
    const std::vector<const SimulatedIde*> ides{&d7, &rio};
    const TState before = CaptureRunState(ides, product);

    const TProgramRun first = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7");
    ASSERT_EQ(0u, first.ExitCode) << Show(first);
    const std::wstring d7Log = product.LogFiles().at(0);
    const TState d7Installed = CaptureRunState(ides, product);
    Sleep(1100);  // the second run's log is named by a later second
    const TProgramRun second = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d26");
    ASSERT_EQ(0u, second.ExitCode) << Show(second);
    ASSERT_EQ(2u, product.LogFiles().size());
    const std::wstring rioLog = product.LogFiles().at(1) == d7Log ? product.LogFiles().at(0) : product.LogFiles().at(1);

    // The later run by its log, with the root folder given.
    const TProgramRun undoRio = RunProgram(product.Installer(), L"/UNDO=" + StampOf(rioLog) + L".LOG /DIR=\"" + product.Root() + L"\"");
    EXPECT_EQ(0u, undoRio.ExitCode) << Show(undoRio);
    EXPECT_TRUE(Has(undoRio.Output, L"Undoing the installation in: Delphi 10.3 Rio.")) << Show(undoRio);
    EXPECT_TRUE(Has(undoRio.Output, L"Delphi 10.3 Rio: Restaurado: ")) << Show(undoRio);
    EXPECT_EQ(L"", undoRio.Errors);
    ExpectSame(d7Installed, CaptureRunState(ides, product));
    EXPECT_TRUE(LogSaysUndone(rioLog));
    EXPECT_FALSE(LogSaysUndone(d7Log));

    // The latest run left, in the program's own folder.
    const TProgramRun undoLatest = RunProgram(product.Installer(), L"/VERYSILENT /UNDO");
    EXPECT_EQ(0u, undoLatest.ExitCode) << Show(undoLatest);
    EXPECT_TRUE(Has(undoLatest.Output, L"Undoing the installation in: Delphi 7.")) << Show(undoLatest);
    ExpectSame(before, CaptureRunState(ides, product));
    EXPECT_TRUE(LogSaysUndone(d7Log));

    const TProgramRun nothing = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(3u, nothing.ExitCode) << Show(nothing);
    EXPECT_TRUE(Has(nothing.Errors, L"Nothing to undo")) << Show(nothing);
    ExpectSame(before, CaptureRunState(ides, product));
}

// What the undo refuses changes nothing: bad arguments exit with 2; a running IDE, a place changed since the run
// (until /SKIP-CONFLICTS) and nothing left to undo with 3; a damaged snapshot file is passed over by the plain
// /UNDO, and fails with 1 when named.
TEST(UnattendedUndo, UndoRefusesWhatIsUnsafeAndChangesNothing) {
    ShippedProduct product(CloudIni);
    SimulatedIde rio(Installed(SimulatedIde::Bds(20)));
    const std::vector<const SimulatedIde*> ides{&rio};
    const TState before = CaptureRunState(ides, product);
    const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d26");
    ASSERT_EQ(0u, run.ExitCode) << Show(run);
    const TState installed = CaptureRunState(ides, product);
    const std::wstring log = product.LogFiles().at(0);
    const std::string logBefore = ReadFileBytes(log);

    const struct {
        std::wstring Arguments;
        DWORD ExitCode;
        std::wstring Error;
    } refusals[] = {
        {L"/UNDO=01012019000000", 2, L"There is no log \"01012019000000\" in " + product.Root() + L"Log"},
        {L"/UNDO=..\\" + StampOf(log), 2, L"There is no log"},
        {L"/UNDO=", 2, L"/UNDO has nothing after \"=\""},
        {L"/UNDO /VERSIONS=d26", 2, L"/VERSIONS does not go with /UNDO."},
        {L"/UNDO /SILENT", 2, L"/SILENT does not go with /UNDO."},
        {L"/UNDO /DIR=\"" + product.Root() + L"não existe\"", 2, L"The root folder \"" + product.Root() + L"não existe\\\" does not exist."},
        {L"/VERYSILENT /VERSIONS=d26 /SKIP-CONFLICTS", 2, L"/SKIP-CONFLICTS is not used for an installation."},
    };
    for (const auto& c : refusals) {
        const TProgramRun refused = RunProgram(product.Installer(), c.Arguments);
        EXPECT_EQ(c.ExitCode, refused.ExitCode) << Text::ToUtf8(c.Arguments) << "\n" << Show(refused);
        EXPECT_TRUE(Has(refused.Errors, c.Error)) << Text::ToUtf8(c.Arguments) << "\n" << Show(refused);
    }
    {
        TempFolder folder(L"bds");
        const std::wstring bds = folder / L"BDS.EXE";
        ASSERT_TRUE(CopyFileW(FixtureProgram(L"idle_process").c_str(), bds.c_str(), FALSE));
        RunningProgram ide(bds);
        const TProgramRun refused = RunProgram(product.Installer(), L"/UNDO");
        EXPECT_EQ(3u, refused.ExitCode) << Show(refused);
        EXPECT_TRUE(Has(refused.Errors, L"Feche a IDE do Delphi antes de desfazer a instalação.")) << Show(refused);
    }
    ExpectSame(installed, CaptureRunState(ides, product));
    EXPECT_EQ(logBefore, ReadFileBytes(log));

    // Another installation adds its folder to the search path after the run.
    {
        TBorRADToolInstallations all;
        TBorRADToolInstallation& installation = all.Installations(0);
        installation.SetRawLibrarySearchPath(bpWin32,
                                             installation.GetRawLibrarySearchPath(bpWin32) + L";C:\\Outro\\Componente\\Lib");
    }
    const TState changed = CaptureRunState(ides, product);
    std::wstring key = rio.ConfigDataLocation();
    if (Text::StartsWith(key, L"\\")) key.erase(0, 1);
    const std::wstring valuePlace = L"registry value HKEY_CURRENT_USER\\" + key + L"\\Library\\Win32 [Search Path]";
    const TProgramRun conflict = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(3u, conflict.ExitCode) << Show(conflict);
    EXPECT_TRUE(Has(conflict.Errors, L"Changed since the run: Delphi 10.3 Rio: " + valuePlace)) << Show(conflict);
    EXPECT_TRUE(Has(conflict.Errors, L"Changed since the run: Delphi 10.3 Rio: file " + rio.EnvOptionsPath())) << Show(conflict);
    EXPECT_TRUE(Has(conflict.Errors, L"Refused: nothing was changed.")) << Show(conflict);
    ExpectSame(changed, CaptureRunState(ides, product));
    EXPECT_EQ(logBefore, ReadFileBytes(log));

    const TProgramRun rest = RunProgram(product.Installer(), L"/UNDO=" + StampOf(log) + L" /SKIP-CONFLICTS");
    EXPECT_EQ(0u, rest.ExitCode) << Show(rest);
    // Back as before, but for the outside change, which stays whole: the search path (with the key that holds
    // it, which the run made) and EnvOptions.proj.
    TState expected = before;
    const std::wstring searchPath = L"\\Library\\Win32|Search Path";
    ASSERT_EQ(1u, changed.Keys[0].count(searchPath));
    expected.Keys[0][searchPath] = changed.Keys[0].at(searchPath);
    expected.Keys[0][L"\\Library\\Win32\\"] = L"key";
    expected.EnvOptions = changed.EnvOptions;
    ExpectSame(expected, CaptureRunState(ides, product));
    const std::wstring logText = Text::FromAnsi(ReadFileBytes(log));
    EXPECT_TRUE(Has(logText, L"\r\nMantido como está, alterado depois da instalação: " + valuePlace + L"\r\n"));
    EXPECT_TRUE(LogSaysUndone(log));

    const TProgramRun nothing = RunProgram(product.Installer(), L"/UNDO=" + StampOf(log));
    EXPECT_EQ(3u, nothing.ExitCode) << Show(nothing);
    EXPECT_TRUE(Has(nothing.Errors, L"Nothing to undo")) << Show(nothing);

    // A damaged snapshot file: passed over, and named, by the plain /UNDO; asked for by its log, a failure.
    WriteFileBytes(product.Root() + L"Log\\01012019000000.undo.json", "{\"format\": \"something else\"}");
    const TProgramRun passedOver = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(3u, passedOver.ExitCode) << Show(passedOver);
    EXPECT_TRUE(Has(passedOver.Errors, L"Passed over: The undo snapshot " + product.Root() + L"Log\\01012019000000.undo.json"))
        << Show(passedOver);
    EXPECT_TRUE(Has(passedOver.Errors, L"Nothing to undo")) << Show(passedOver);
    WriteFileBytes(product.Root() + L"Log\\01012019000000.log", "");
    const TProgramRun damaged = RunProgram(product.Installer(), L"/UNDO=01012019000000");
    EXPECT_EQ(1u, damaged.ExitCode) << Show(damaged);
    EXPECT_TRUE(Has(damaged.Errors, L"01012019000000.undo.json")) << Show(damaged);
}

// A compile that fails with /ROLLBACK-ON-FAILURE: the failed version, and the one after it that is therefore
// not installed, are put back without a question; the logs say what was put back; nothing is left to undo.
TEST(UnattendedUndo, RollbackOnFailurePutsTheFailedVersionsBackAsTheyWere) {
    ShippedProduct product(CloudIni);
    SimulatedIde d7(Installed(SimulatedIde::Delphi(7))), rio(Installed(SimulatedIde::Bds(20)));
    const std::vector<const SimulatedIde*> ides{&d7, &rio};
    WriteStandInSwitches(product.Root() + L"Packages\\TCloudTarvex.dpk", "fail");
    const TState before = CaptureRunState(ides, product);

    const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7,d26 /ROLLBACK-ON-FAILURE");
    EXPECT_EQ(1u, run.ExitCode) << Show(run);
    EXPECT_TRUE(Has(run.Output, L"Erro ao compilar o pacote \"TCloudTarvex.dpk\".")) << Show(run);
    EXPECT_TRUE(Has(run.Output, L"DESFAZENDO A INSTALAÇÃO...")) << Show(run);
    EXPECT_TRUE(Has(run.Output, L"Removido: folder " + product.Root() + L"Lib\\Delphi\\LibD7")) << Show(run);
    EXPECT_TRUE(Has(run.Errors, L"/ROLLBACK-ON-FAILURE: each failed version was put back")) << Show(run);
    // Only the question about the log, once per version: a roll-back asks nothing.
    EXPECT_TRUE(Has(run.Output, L"2 question(s) answered No.")) << Show(run);
    ExpectSame(before, CaptureRunState(ides, product));
    for (const std::wstring& log : product.LogFiles()) EXPECT_TRUE(LogSaysUndone(log)) << Text::ToUtf8(log);

    const TProgramRun nothing = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(3u, nothing.ExitCode) << Show(nothing);

    // A version ended by an error (Delphi 7 cannot build for Win64: the first path list refuses the platform,
    // after the package project file was written) is put back on the way out.
    const TProgramRun error = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7 /PLATFORM=Win64 /ROLLBACK-ON-FAILURE");
    EXPECT_EQ(1u, error.ExitCode) << Show(error);
    EXPECT_TRUE(Has(error.Errors, L"This installation cannot generate binaries for an unknown platform")) << Show(error);
    EXPECT_TRUE(Has(error.Output, L"Removido: file " + product.Root() + L"Packages\\TCloudTarvex.dpk")) << Show(error);
    ExpectSame(before, CaptureRunState(ides, product));
}
