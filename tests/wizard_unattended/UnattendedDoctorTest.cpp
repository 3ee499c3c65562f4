// The diagnosis from the command line (/DOCTOR, /DOCTOR /FIX): the shipped installer started as a child process
// on a simulated IDE with faults planted; the report, the exit codes, and /UNDO taking the fixes back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "MachineDump.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "UnattendedHarness.h"
#include "platform/Cabinet.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

using namespace TestSupport;
using namespace UnattendedTests;

namespace {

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
    const TMachineState before = CaptureRunState({&ide}, product);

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
    ExpectSameMachineState(before, CaptureRunState({&ide}, product));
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
    ExpectSameMachineState(before, CaptureRunState({&ide}, product));
}

// The user's PATH of the machine the installer sees, put back as it was when the test ends.
class UserPathScope {
public:
    UserPathScope() {
        if (const auto key = RegKey::TryOpen(HKEY_CURRENT_USER, L"Environment", RegAccess::Read, RegView::ProcessOwn))
            FSaved = key->TryReadValue(L"Path");
    }
    ~UserPathScope() {
        RegKey key = RegKey::Create(HKEY_CURRENT_USER, L"Environment", RegView::ProcessOwn);
        if (FSaved)
            RegSetValueExW(key.Handle(), L"Path", 0, FSaved->Type, FSaved->Data.data(), static_cast<DWORD>(FSaved->Data.size()));
        else
            RegDeleteValueW(key.Handle(), L"Path");
    }
    void Set(const std::wstring& path) const {
        RegKey::Create(HKEY_CURRENT_USER, L"Environment", RegView::ProcessOwn).WriteString(L"Path", path);
    }

private:
    std::optional<RegValue> FSaved;
};

// Every kind of fix at once, by /DOCTOR /FIX in the shipped installer; /UNDO gives back every byte of the
// IDE's keys, its EnvOptions.proj, the product folder, the IDE's Bpl and Dcp folders and the PATH folder.
TEST(UnattendedDoctor, EveryFixIsUndoneByteForByteByUndo) {
    ShippedProduct product(CloudIni);
    SimulatedIde ide(SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe"}));
    TempFolder onPath(L"doctor-on-path");
    UserPathScope userPath;
    const std::wstring known = ide.ConfigDataLocation().substr(1) + L"\\Known Packages";
    const std::wstring library = product.Root() + L"Lib\\Delphi\\LibD26";
    // The IDE's common folder as the installer finds it (the machine's; emptied of Bpl and Dcp at the end).
    std::unique_ptr<TBDSInstallation> installation = std::make_unique<TBDSInstallation>(ide.ConfigDataLocation());
    const std::wstring common = installation->GetEnvironmentVariables().Values(L"BDSCOMMONDIR");
    struct CommonScope {
        std::wstring Common;
        ~CommonScope() {
            for (const wchar_t* folder : {L"\\Bpl", L"\\Dcp"}) DeleteTree(Common + folder);
        }
    } commonScope{common};
    // A dead registration, a 64-bit binary in the 32-bit IDE's list, a registered package disabled too, copies
    // of a registered package in Bpl, Dcp and on the PATH, and a dead library path entry: all the maker's.
    RegKey::Create(HKEY_CURRENT_USER, known).WriteString(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)");
    WriteFileBytes(library + L"x64\\QZPayGate.bpl", PeImageBytes(true, "pay gate"));
    RegKey::Create(HKEY_CURRENT_USER, known).WriteString(library + L"x64\\QZPayGate.bpl", L"QZ - PayGate");
    WriteFileBytes(library + L"\\QZLookups.bpl", PeImageBytes(false, "lookups"));
    RegKey::Create(HKEY_CURRENT_USER, known).WriteString(library + L"\\QZLookups.bpl", L"QZ - Lookups");
    RegKey::Create(HKEY_CURRENT_USER, ide.ConfigDataLocation().substr(1) + L"\\Disabled Packages")
        .WriteString(library + L"\\QZLookups.bpl", L"QZ - Lookups");
    WriteFileBytes(library + L"\\TCloudTarvex.bpl", PeImageBytes(false, "new"));
    WriteFileBytes(library + L"\\TCloudTarvex.dcp", "new dcp");
    RegKey::Create(HKEY_CURRENT_USER, known).WriteString(library + L"\\TCloudTarvex.bpl", L"QZ - Cloud");
    WriteFileBytes(common + L"\\Bpl\\TCloudTarvex.bpl", PeImageBytes(false, "old"));
    WriteFileBytes(common + L"\\Dcp\\TCloudTarvex.dcp", "old dcp");
    WriteFileBytes(onPath / L"TCloudTarvex.bpl", PeImageBytes(false, "older"));
    WriteFileBytes(onPath / L"dclOther.bpl", PeImageBytes(false, "another vendor's"));
    userPath.Set(onPath.Path());
    installation->SetRawLibrarySearchPath(bpWin32, installation->GetRawLibrarySearchPath(bpWin32) +
                                                       L";C:\\Antigo\\QZCoreLib\\Lib");
    installation.reset();

    const auto state = [&] {
        return std::tuple{CaptureRunState({&ide}, product),
                          DumpFolder(common), DumpFolder(onPath.Path())};
    };
    const auto before = state();
    const std::wstring args = L"/DOCTOR /DIR=\"" + product.Root() + L"\"";
    TProgramRun run = RunProgram(product.Installer(), args + L" /FIX");
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);
    for (const wchar_t* code : {L"\tdead-package-entry\t", L"\twrong-bitness\t", L"\tdisabled-package\t",
                                L"\tduplicate-package\t", L"\tdead-path-entry\t"})
        EXPECT_NE(run.Output.find(code), std::wstring::npos) << Text::ToUtf8(code) << "\n" << Show(run);
    size_t fixed = 0;
    for (const auto& line : Lines(run.Output)) fixed += Text::StartsWith(line, L"Corrigido: ") ? 1 : 0;
    EXPECT_EQ(fixed, 7u) << Show(run);  // three copies
    EXPECT_FALSE(FileSystem::FileExists(onPath / L"TCloudTarvex.bpl"));
    EXPECT_TRUE(FileSystem::FileExists(onPath / L"dclOther.bpl"));
    Sleep(1100);
    run = RunProgram(product.Installer(), args);
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);

    run = RunProgram(product.Installer(), L"/UNDO /DIR=\"" + product.Root() + L"\"");
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);
    const auto after = state();
    ExpectSameMachineState(std::get<0>(before), std::get<0>(after));
    EXPECT_EQ(std::get<1>(before), std::get<1>(after));
    EXPECT_EQ(std::get<2>(before), std::get<2>(after));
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

// An IDE updated since the installation: /DOCTOR /FIX runs the installation of that version again ("reparar"),
// which records the IDE as it is now.
TEST(UnattendedDoctor, AnUpdatedIdeIsRepairedByItsInstallationRunAgain) {
    ShippedProduct product(CloudIni);
    SimulatedIde ide(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
    WriteFileBytes(ide.AppPath(), ReadFileBytes(FixtureModule(L"ide_version_a")));
    TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d26");
    ASSERT_EQ(run.ExitCode, 0u) << Show(run);
    const std::wstring args = L"/DOCTOR /DIR=\"" + product.Root() + L"\"";
    run = RunProgram(product.Installer(), args);
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);

    WriteFileBytes(ide.AppPath(), ReadFileBytes(FixtureModule(L"ide_version_b")));
    Sleep(1100);
    run = RunProgram(product.Installer(), args);
    EXPECT_EQ(run.ExitCode, 1u) << Show(run);
    EXPECT_NE(run.Output.find(L"\tide-updated\t"), std::wstring::npos) << Show(run);
    EXPECT_NE(run.Output.find(L"\t1.0.0.1 -> 2.0.0.7\t"), std::wstring::npos) << Show(run);

    Sleep(1100);
    run = RunProgram(product.Installer(), args + L" /FIX");
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);
    for (const wchar_t* line : {L"Reparando: Delphi 10.3 Rio (Win32)...", L"Pacote \"TCloudTarvex.dpk\" instalado com sucesso.",
                                L"Corrigido: Delphi 10.3 Rio (Win32), "})
        EXPECT_NE(run.Output.find(line), std::wstring::npos) << Text::ToUtf8(line) << "\n" << Show(run);
    Sleep(1100);
    run = RunProgram(product.Installer(), args);
    EXPECT_EQ(run.ExitCode, 0u) << Show(run);
}

// /SUPPORT after an installation: one cabinet holding every file of the Log folder (logs, undo snapshots and
// their copies, reports) byte for byte, the diagnosis made now and the /LIST output, read back through the
// system's cabinet reader.
TEST(UnattendedSupport, OneCabinetHoldsTheLogsTheSnapshotsTheDiagnosisAndTheList) {
    ShippedProduct product(CloudIni);
    SimulatedIde ide(SimulatedIde::Bds(20).WithTools({}).WithStandInCompiler());
    TProgramRun run = RunProgram(product.Installer(), L"/VERYSILENT /VERSIONS=d26");
    ASSERT_EQ(run.ExitCode, 0u) << Show(run);
    RegKey::Create(HKEY_CURRENT_USER, ide.ConfigDataLocation().substr(1) + L"\\Known Packages")
        .WriteString(L"C:\\Antigo\\TCloudTarvex250.bpl", L"QZ - Cloud (antigo)");
    const TProgramRun list = RunProgram(product.Installer(), L"/LIST");
    ASSERT_EQ(list.ExitCode, 0u) << Show(list);

    Sleep(1100);
    run = RunProgram(product.Installer(), L"/SUPPORT /DIR=\"" + product.Root() + L"\"");
    ASSERT_EQ(run.ExitCode, 0u) << Show(run);
    const std::vector<std::wstring> out = Lines(run.Output);
    ASSERT_EQ(out.size(), 1u) << Show(run);
    const std::wstring cab = out[0];
    EXPECT_TRUE(Text::StartsWith(cab, product.Root() + L"Log\\")) << Show(run);
    EXPECT_TRUE(Text::EndsWith(cab, L".support.cab")) << Show(run);

    std::map<std::wstring, std::string> archived;
    for (auto& [name, bytes] : Cabinet::ReadAll(cab)) archived[name] = std::move(bytes);
    // Every file of the Log folder but the archive itself, as it is on disk.
    std::map<std::wstring, std::string> expected;
    for (auto& [name, bytes] : DumpFolder(product.Root() + L"Log"))
        if (!Text::EndsWith(name, L".support.cab") && !Text::EndsWith(name, L"\\")) expected[L"Log\\" + name] = bytes;
    bool snapshotCopy = false, snapshotFile = false, report = false;
    for (const auto& [name, bytes] : expected) {
        ASSERT_TRUE(archived.count(name)) << Text::ToUtf8(name);
        EXPECT_EQ(archived[name], bytes) << Text::ToUtf8(name);
        snapshotCopy = snapshotCopy || name.find(L".undo\\1\\") != std::wstring::npos;
        snapshotFile = snapshotFile || Text::EndsWith(name, L".undo.json");
        report = report || Text::EndsWith(name, L".doctor.txt");
    }
    EXPECT_TRUE(snapshotCopy && snapshotFile && report);
    EXPECT_EQ(archived.size(), expected.size() + 2);
    const std::wstring doctor = Text::FromUtf8(archived[L"doctor.txt"].substr(3));
    EXPECT_NE(doctor.find(L"\tdead-package-entry\t"), std::wstring::npos) << Text::ToUtf8(doctor);
    EXPECT_EQ(Lines(Text::FromUtf8(archived[L"list.txt"])), Lines(list.Output));

    run = RunProgram(product.Installer(), L"/SUPPORT /DIR=\"" + product.Root() + L"Missing\"");
    EXPECT_EQ(run.ExitCode, 2u) << Show(run);
}
