// The diagnosis from the command line (/DOCTOR, /DOCTOR /FIX): the shipped installer started as a child process
// on a simulated IDE with faults planted; the report, the exit codes, and /UNDO taking the fixes back.
#include <gtest/gtest.h>

#include "MachineDump.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "UnattendedHarness.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

using namespace TestSupport;
using namespace UnattendedTests;

namespace {

std::string Show(const TProgramRun& run) {
    return "exit code " + std::to_string(run.ExitCode) + "\n--- output:\n" + Text::ToUtf8(run.Output) + "--- errors:\n" +
           Text::ToUtf8(run.Errors);
}

std::vector<std::wstring> Reports(const ShippedProduct& product) {
    std::vector<std::wstring> reports;
    for (const auto& entry : FileSystem::ListEntries(product.Root() + L"Log\\*.doctor.txt"))
        reports.push_back(product.Root() + L"Log\\" + entry.Name);
    return reports;
}

std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (auto& line : Text::Split(Text::ReplaceAll(text, L"\r\n", L"\n"), L'\n'))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(UnattendedDoctor, ReportsFixesAndUndoesFromTheCommandLine) {
    ShippedProduct product(CloudIni);
    SimulatedIde ide(SimulatedIde::Bds(20));
    const std::wstring args = L"/DOCTOR /DIR=\"" + product.Root() + L"\"";

    TProgramRun run = RunProgram(product.Installer(), args);
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);
    EXPECT_TRUE(Lines(run.Output).empty()) << Show(run);
    ASSERT_EQ(Reports(product).size(), 1u);

    // Planted: a registration of a missing package and a library path entry of a missing folder, both the
    // maker's; and another vendor's dead entry, which is not looked at.
    RegKey::Create(HKEY_CURRENT_USER, ide.ConfigDataLocation().substr(1) + L"\\Known Packages")
        .WriteString(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)");
    RegKey::Create(HKEY_CURRENT_USER, ide.ConfigDataLocation().substr(1) + L"\\Known Packages")
        .WriteString(L"C:\\Antigo\\dclOther.bpl", L"Other");
    const TMachineState before = CaptureMachineState({&ide}, product.Root(), {L"Log", L"QZInstaller.exe", L"config.ini"});

    Sleep(1100);  // a new log stamp
    run = RunProgram(product.Installer(), args);
    EXPECT_EQ(run.ExitCode, 1u) << Show(run);
    const auto lines = Lines(run.Output);
    ASSERT_EQ(lines.size(), 1u) << Show(run);
    const auto fields = Text::Split(lines[0], L'\t');
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], L"d26");
    EXPECT_EQ(fields[1], L"Win32");
    EXPECT_EQ(fields[2], L"dead-package-entry");
    EXPECT_EQ(fields[4], L"C:\\Antigo\\TCloudTarvex250.bpl");
    EXPECT_EQ(fields[5], L"fix");
    ExpectSameMachineState(before, CaptureMachineState({&ide}, product.Root(), {L"Log", L"QZInstaller.exe", L"config.ini"}));
    ASSERT_EQ(Reports(product).size(), 2u);
    const std::wstring report = Text::FromUtf8(ReadFileBytes(Reports(product).back()).substr(3));
    EXPECT_TRUE(Text::StartsWith(report, L"# QZInstaller ")) << Text::ToUtf8(report);
    EXPECT_NE(report.find(lines[0]), std::wstring::npos);

    Sleep(1100);
    run = RunProgram(product.Installer(), args + L" /FIX");
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);
    EXPECT_NE(run.Output.find(L"Corrigido: "), std::wstring::npos) << Show(run);
    Sleep(1100);
    run = RunProgram(product.Installer(), args);
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);

    run = RunProgram(product.Installer(), L"/UNDO /DIR=\"" + product.Root() + L"\"");
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);
    ExpectSameMachineState(before, CaptureMachineState({&ide}, product.Root(), {L"Log", L"QZInstaller.exe", L"config.ini"}));
}

TEST(UnattendedDoctor, FixIsRefusedForAMissingRootFolderAndGoesOnlyWithDoctor) {
    ShippedProduct product(CloudIni);
    TProgramRun run = RunProgram(product.Installer(), L"/DOCTOR /FIX /DIR=\"" + product.Root() + L"Missing\"");
    EXPECT_EQ(run.ExitCode, 2u) << Show(run);
    run = RunProgram(product.Installer(), L"/FIX");
    EXPECT_EQ(run.ExitCode, 2u) << Show(run);
    run = RunProgram(product.Installer(), L"/DOCTOR /UNDO");
    EXPECT_EQ(run.ExitCode, 2u) << Show(run);
}
