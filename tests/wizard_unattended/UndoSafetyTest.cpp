// What keeps an undo from the command line safe when things go wrong: a crafted snapshot file, values of /DIR
// that reach the wrong folder, a second installer started beside the first, a run killed half-way. The shipped
// installer runs as a child process after real unattended runs on simulated IDEs.
#include <gtest/gtest.h>

#include <future>

#include "MachineDump.h"
#include "OutsideWindows.h"
#include "SimulatedIde.h"
#include "StandInCompiler.h"
#include "TestSupport.h"
#include "UnattendedHarness.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/UniqueHandle.h"
#include "rtl/Text.h"
#include "wizard/RunLock.h"

using namespace TestSupport;
using namespace UnattendedTests;

namespace {

SimulatedIde::Options Installed(SimulatedIde::Options o) {
    return o.WithTools({})
        .WithStandInCompiler()
        .WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib;C:\\Antigo\\TCloudTarvex\\Lib")
        .WithKnownPackage(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)");
}

std::wstring JsonText(const std::wstring& text) { return L"\"" + Text::ReplaceAll(text, L"\\", L"\\\\") + L"\""; }

std::wstring Md5Hex(const std::string& bytes) {
    const Md5::Digest digest = Md5::Compute(bytes);
    static const wchar_t hex[] = L"0123456789abcdef";
    std::wstring text;
    for (const auto b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return text;
}

}  // namespace

// A snapshot file that whoever can write the Log folder put there, newer than the genuine run: the plain /UNDO
// takes it, refuses it whole with exit code 2 naming the place, and changes nothing; the genuine run is still
// undone by its log.
TEST(UndoSafety, ACraftedSnapshotIsRefusedWithExitCode2AndNothingChanges) {
    ShippedProduct product(CloudIni);
    SimulatedIde rio(Installed(SimulatedIde::Bds(20)));
    const std::vector<const SimulatedIde*> ides{&rio};
    const TMachineState before = CaptureRunState(ides, product);
    const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d26");
    ASSERT_EQ(0u, run.ExitCode) << Show(run);
    const std::wstring log = product.LogFiles().at(0);
    const TMachineState installed = CaptureRunState(ides, product);

    TempFolder victim(L"victim");
    WriteFileBytes(victim / L"secret.txt", "secret");
    const std::wstring crafted =
        L"{\"format\": \"QZInstaller undo snapshot\", \"version\": 1, \"log\": \"31122099235959.log\", \"snapshots\": [{"
        L"\"run\": \"2099-12-31T23:59:59.000\", \"taken\": \"2099-12-31T23:59:59.000\", \"status\": \"complete\", "
        L"\"ide\": {\"name\": \"Delphi 10.3 Rio\", \"version\": \"d26\", \"platform\": \"Win32\", "
        L"\"registryRoot\": \"HKEY_CURRENT_USER\", \"registryKey\": " + JsonText(rio.ConfigDataLocation()) + L"}, "
        L"\"scope\": {\"registrySections\": [\"Library\"], \"files\": [], \"folders\": []}, "
        L"\"copies\": \"31122099235959.undo\\\\1\", \"places\": [{\"kind\": \"file\", \"path\": " +
        JsonText(victim / L"secret.txt") + L", \"before\": null, \"after\": {\"size\": 6, \"md5\": \"" + Md5Hex("secret") +
        L"\"}}]}]}";
    WriteFileBytes(product.Root() + L"Log\\31122099235959.undo.json", Text::ToUtf8(crafted));

    for (const wchar_t* arguments : {L"/UNDO", L"/UNDO /SKIP-CONFLICTS", L"/UNDO=31122099235959"}) {
        const TProgramRun refused = RunProgram(product.Installer(), arguments);
        EXPECT_EQ(2u, refused.ExitCode) << Text::ToUtf8(arguments) << "\n" << Show(refused);
        EXPECT_TRUE(Has(refused.Errors, L"31122099235959.undo.json")) << Show(refused);
        EXPECT_TRUE(Has(refused.Errors, L"file " + victim / L"secret.txt")) << Show(refused);
        EXPECT_TRUE(Has(refused.Errors, L"Nothing was changed")) << Show(refused);
        EXPECT_EQ("secret", ReadFileBytes(victim / L"secret.txt"));
        ExpectSameMachineState(installed, CaptureRunState(ides, product));
    }
    const TProgramRun genuine = RunProgram(product.Installer(), L"/UNDO=" + StampOf(log));
    EXPECT_EQ(0u, genuine.ExitCode) << Show(genuine);
    ExpectSameMachineState(before, CaptureRunState(ides, product));
}

// /DIR that names no folder, or not the product's: refused with 2 before anything is read or written. A "\\?\"
// form is taken in its plain form, so no path list receives it.
TEST(UndoSafety, DirValuesThatReachTheWrongFolderAreRefusedWith2BeforeAnythingIsWritten) {
    ShippedProduct product(CloudIni);
    SimulatedIde d7(Installed(SimulatedIde::Delphi(7)));
    const std::vector<const SimulatedIde*> ides{&d7};
    const TMachineState before = CaptureRunState(ides, product);
    const TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7 /DIR=\"\\\\?\\" +
                                                                 Text::ExcludeTrailingPathDelimiter(product.Root()) + L"\"");
    ASSERT_EQ(0u, run.ExitCode) << Show(run);
    for (const auto& line : UserRegistryTree(d7.ConfigDataLocation()))
        EXPECT_FALSE(Has(line, L"\\\\?\\")) << Text::ToUtf8(line);
    const TMachineState installed = CaptureRunState(ides, product);

    // The program's folder is the product's, so an empty /DIR that fell back to it would undo its run.
    for (const wchar_t* arguments : {L"/UNDO /DIR=", L"/UNDO \"/DIR= \""}) {
        const TProgramRun refused = RunProgram(product.Installer(), arguments);
        EXPECT_EQ(2u, refused.ExitCode) << Text::ToUtf8(arguments) << "\n" << Show(refused);
        EXPECT_TRUE(Has(refused.Errors, L"/DIR is empty")) << Show(refused);
        ExpectSameMachineState(installed, CaptureRunState(ides, product));
    }

    TempFolder empty(L"not the product");
    const std::wstring sources = product.Root() + L"Sources";
    for (const std::wstring& folder : {empty.Path(), sources}) {
        const TProgramRun refused = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7 /DIR=\"" + folder + L"\"");
        EXPECT_EQ(2u, refused.ExitCode) << Text::ToUtf8(folder) << "\n" << Show(refused);
        EXPECT_TRUE(Has(refused.Errors, L"holds no Sources and Packages folders")) << Show(refused);
        EXPECT_FALSE(FileSystem::DirectoryExists(folder + L"\\Log")) << Text::ToUtf8(folder);
        ExpectSameMachineState(installed, CaptureRunState(ides, product));
    }
    const TProgramRun undo = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(0u, undo.ExitCode) << Show(undo);
    ExpectSameMachineState(before, CaptureRunState(ides, product));
}

// One installation or undo at a time for the user: while another holds the lock, a command line exits with 3 at
// once and writes nothing, and the wizard says so; two installations started together run one after the other's
// refusal, and the undo of the one that ran gives every IDE value back.
TEST(UndoSafety, OneInstallationOrUndoAtATimeForTheUser) {
    ShippedProduct product(CloudIni);
    SimulatedIde d7(Installed(SimulatedIde::Delphi(7))), rio(Installed(SimulatedIde::Bds(20)));
    const std::vector<const SimulatedIde*> ides{&d7, &rio};
    const TMachineState before = CaptureRunState(ides, product);
    {
        const auto held = TakeRunLock();
        ASSERT_TRUE(held);
        for (const wchar_t* arguments : {L"/VERYSILENT /VERSIONS=d7,d26", L"/UNDO"}) {
            const TProgramRun refused = RunProgram(product.Installer(), arguments);
            EXPECT_EQ(3u, refused.ExitCode) << Text::ToUtf8(arguments) << "\n" << Show(refused);
            EXPECT_TRUE(Has(refused.Errors, kRunLockHeldConsole)) << Show(refused);
            EXPECT_FALSE(FileSystem::DirectoryExists(product.Root() + L"Log"));
        }
        RunningProgram wizard(product.Installer());
        HWND box = nullptr;
        ASSERT_TRUE(OutsideWindows::WaitFor([&] { return (box = OutsideWindows::MessageBoxWindow(wizard.ProcessId())) != nullptr; },
                                            30000, 20));
        wchar_t text[1024] = L"";
        GetDlgItemTextW(box, 0xFFFF, text, static_cast<int>(std::size(text)));
        EXPECT_TRUE(Has(text, L"O instalador já está aberto")) << Text::ToUtf8(text);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        unique_handle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, wizard.ProcessId()));
        ASSERT_TRUE(process);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(process.get(), 30000));
        DWORD code = 0;
        GetExitCodeProcess(process.get(), &code);
        EXPECT_EQ(3u, code);
        ExpectSameMachineState(before, CaptureRunState(ides, product));
    }

    auto install = [&] { return RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d7,d26"); };
    auto first = std::async(std::launch::async, install), second = std::async(std::launch::async, install);
    const TProgramRun a = first.get(), b = second.get();
    const TProgramRun& ran = a.ExitCode == 0 ? a : b;
    const TProgramRun& refused = a.ExitCode == 0 ? b : a;
    EXPECT_EQ(0u, ran.ExitCode) << Show(a) << "\n" << Show(b);
    EXPECT_EQ(3u, refused.ExitCode) << Show(a) << "\n" << Show(b);
    EXPECT_TRUE(Has(refused.Errors, kRunLockHeldConsole)) << Show(refused);

    const TProgramRun undo = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(0u, undo.ExitCode) << Show(undo);
    ExpectSameMachineState(before, CaptureRunState(ides, product));
}

// A run killed while its package compiles leaves its snapshot recording: the undo asks for /SKIP-CONFLICTS (it
// cannot tell later changes from the run's), then puts everything back, and the snapshot it wrote reads again,
// so later undos of the folder go on working.
TEST(UndoSafety, ARunKilledHalfWayIsUndoneAndItsSnapshotStaysReadable) {
    ShippedProduct product(CloudIni);
    SimulatedIde rio(Installed(SimulatedIde::Bds(20)));
    const std::vector<const SimulatedIde*> ides{&rio};
    const TMachineState before = CaptureRunState(ides, product);
    TempFolder scratch(L"killed run");
    const std::wstring started = scratch / L"compiler.txt";
    WriteStandInSwitches(product.Root() + L"Packages\\TCloudTarvex.dpk",
                         "record-args=" + Text::ToUtf8(started) + "\nwait-for=" + Text::ToUtf8(scratch / L"never"));
    {
        RunningProgram installer(product.Installer(), L"/VERYSILENT /VERSIONS=d26");
        // The compiler has started (the paths are changed, the package project file written): end the run there,
        // and its compiler with it.
        std::wstring record;
        ASSERT_TRUE(OutsideWindows::WaitFor(
            [&] {
                record = FileSystem::FileExists(started) ? Text::FromUtf8(ReadFileBytes(started)) : L"";
                return Has(record, L"\r\narg=");
            },
            60000, 20));
        installer.Terminate();
        const size_t pid = record.find(L"pid=");
        ASSERT_NE(pid, std::wstring::npos);
        unique_handle compiler(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE,
                                           static_cast<DWORD>(std::stoul(record.substr(pid + 4)))));
        if (compiler) {
            TerminateProcess(compiler.get(), 1);
            WaitForSingleObject(compiler.get(), 10000);
        }
    }
    ASSERT_TRUE(DeleteFileW((product.Root() + L"Packages\\TCloudTarvex.stand-in").c_str()));
    const TMachineState killed = CaptureRunState(ides, product);
    ASSERT_NE(before.Keys, killed.Keys);

    const TProgramRun asks = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(3u, asks.ExitCode) << Show(asks);
    EXPECT_TRUE(Has(asks.Errors, L"did not record the state it left the IDE in")) << Show(asks);
    ExpectSameMachineState(killed, CaptureRunState(ides, product));

    const TProgramRun undone = RunProgram(product.Installer(), L"/UNDO /SKIP-CONFLICTS");
    EXPECT_EQ(0u, undone.ExitCode) << Show(undone);
    ExpectSameMachineState(before, CaptureRunState(ides, product));

    const TProgramRun nothing = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(3u, nothing.ExitCode) << Show(nothing);
    EXPECT_TRUE(Has(nothing.Errors, L"Nothing to undo")) << Show(nothing);
    EXPECT_FALSE(Has(nothing.Errors, L"cannot be read")) << Show(nothing);

    Sleep(1100);  // the next run's log is named by a later second
    const TProgramRun again = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d26");
    ASSERT_EQ(0u, again.ExitCode) << Show(again);
    const TProgramRun undoAgain = RunProgram(product.Installer(), L"/UNDO");
    EXPECT_EQ(0u, undoAgain.ExitCode) << Show(undoAgain);
    ExpectSameMachineState(before, CaptureRunState(ides, product));
}
