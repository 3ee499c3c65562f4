// The diagnosis of the maker's packages on simulated IDEs with each fault planted: it finds the fault, its fix
// removes it, and the undo of the fix puts everything back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "MachineDump.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "doctor/Diagnosis.h"
#include "doctor/DoctorRepair.h"
#include "doctor/DoctorReport.h"
#include "install/InstalledIdeFacts.h"
#include "ide/BDSInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/SnapshotBounds.h"
#include "ide/SnapshotUndo.h"
#include "platform/FileSystem.h"
#include "platform/PeImage.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace {

using TestSupport::PeImageBytes;

struct TWorld {
    TestSupport::TempFolder Root{L"doctor"};
    TestSupport::TempFolder Outside{L"doctor-path"};
    std::unique_ptr<SimulatedIde> Ide;
    std::unique_ptr<TBDSInstallation> Installation;

    explicit TWorld(SimulatedIde::Options options) {
        Ide = std::make_unique<SimulatedIde>(std::move(options));
        Installation = std::make_unique<TBDSInstallation>(Ide->ConfigDataLocation());
    }
    ~TWorld() {
        // The IDE's common folder is the machine's, shared by every test of the process.
        for (const wchar_t* folder : {L"\\Bpl", L"\\Dcp"}) TestSupport::DeleteTree(CommonDir() + folder);
        if (auto key = RegKey::TryOpen(HKEY_CURRENT_USER, L"Environment", RegAccess::ReadWrite, RegView::ProcessOwn))
            RegDeleteValueW(key->Handle(), L"Path");
    }
    std::wstring Library(TBDSPlatform platform = bpWin32) const {
        return InstalledIdeFacts::LibraryFolderOf(Root.Path(), *Installation, platform);
    }
    std::wstring CommonDir() const { return Installation->GetEnvironmentVariables().Values(L"BDSCOMMONDIR"); }
    void SetUserPath(const std::wstring& path) const {
        RegKey::Create(HKEY_CURRENT_USER, L"Environment", RegView::ProcessOwn).WriteString(L"Path", path);
    }
    std::vector<TDoctorFinding> Diagnose() const {
        return TDiagnosis::RunFor(*Installation, 0, {TTipoInstalacao::UniGui, Root.Path()});
    }
    // The per-user key, EnvOptions.proj and every folder a fix may touch.
    struct TState {
        std::map<std::wstring, std::wstring> Registry;
        std::string EnvOptions;
        std::map<std::wstring, std::string> Root, Outside, Common;
        friend bool operator==(const TState&, const TState&) = default;
    };
    TState State() const {
        TState s;
        s.Registry = TestSupport::DumpRegistry(HKEY_CURRENT_USER, Ide->ConfigDataLocation());
        s.EnvOptions = TestSupport::ReadFileBytes(Ide->EnvOptionsPath());
        s.Root = TestSupport::DumpFolder(Root.Path(), {L"Log"});
        s.Outside = TestSupport::DumpFolder(Outside.Path());
        s.Common = TestSupport::DumpFolder(CommonDir());
        return s;
    }
};

std::vector<TDoctorFinding> OfKind(const std::vector<TDoctorFinding>& findings, TFindingKind kind) {
    std::vector<TDoctorFinding> of;
    for (const auto& f : findings)
        if (f.Kind == kind) of.push_back(f);
    return of;
}

TRepairRequest Repair(const TWorld& world, std::function<bool(const TDoctorFinding&)> reinstall = {}) {
    TRepairRequest request;
    request.LogFile = world.Root / L"Log\\04012027101500.log";
    request.IdeIsRunning = [] { return false; };
    request.Reinstall = std::move(reinstall);
    return request;
}

}  // namespace

TEST(PeImage, TellsTheBitnessFromTheFileHeader) {
    TestSupport::TempFolder folder(L"pe");
    const struct {
        const char* Name;
        std::string Bytes;
        std::optional<PeImage::TImageBitness> Expected;
    } cases[] = {
        {"x86", PeImageBytes(false), PeImage::TImageBitness::ib32},
        {"x64", PeImageBytes(true), PeImage::TImageBitness::ib64},
        {"no MZ", "XX" + PeImageBytes(false).substr(2), std::nullopt},
        {"cut short before the file header", PeImageBytes(false).substr(0, 0x46), std::nullopt},
        {"e_lfanew far beyond the file", [] { auto b = PeImageBytes(false); b[0x3F] = 0x7F; return b; }(), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::wstring file = folder / L"image.bpl";
        TestSupport::WriteFileBytes(file, c.Bytes);
        EXPECT_EQ(PeImage::ReadBitness(file), c.Expected);
    }
    // This test program itself.
    EXPECT_EQ(PeImage::ReadBitness(FileSystem::ModuleFileName()),
              sizeof(void*) == 8 ? PeImage::TImageBitness::ib64 : PeImage::TImageBitness::ib32);
}

// Each fault planted alone: found with its fix, fixed, found no more, and the undo gives everything back.
TEST(Doctor, FindsFixesAndUndoesEachPlantedFault) {
    struct Case {
        const char* Name;
        std::function<SimulatedIde::Options()> Ide;
        std::function<void(TWorld&)> Plant;
        TFindingKind Kind;
        TFixKind Fix;
        size_t Count;
    };
    const auto bds20 = [] { return SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe"}); };
    const auto bds37 = [] { return SimulatedIde::Bds(37).WithTools({L"dcc32.exe", L"dcc64.exe"}).With64BitIde(); };
    const std::vector<Case> cases = {
        {"a registration of a missing file", bds20,
         [](TWorld& w) {
             w.Installation->ConfigData().WriteString(L"Known Packages", w.Root / L"Gone\\TUniTarvex26.bpl", L"QZ");
             // Another vendor's dead entry is not the maker's.
             w.Installation->ConfigData().WriteString(L"Known Packages", w.Root / L"Gone\\dclOther.bpl", L"Other");
         },
         TFindingKind::fkDeadPackageEntry, TFixKind::fxRemoveEntry, 1},
        {"a disabled entry of a missing file", bds37,
         [](TWorld& w) {
             w.Installation->ConfigData().WriteString(L"Disabled Packages x64", w.Root / L"Gone\\QZSkin64.bpl", L"QZ");
         },
         TFindingKind::fkDeadPackageEntry, TFixKind::fxRemoveEntry, 1},
        {"a 64-bit binary in the 32-bit IDE's list", bds20,
         [](TWorld& w) {
             const std::wstring bpl = w.Library(bpWin64) + L"\\TUniTarvex26.bpl";
             TestSupport::WriteFileBytes(bpl, PeImageBytes(true));
             w.Installation->ConfigData().WriteString(L"Known Packages", bpl, L"QZ");
             w.Installation->ConfigData().WriteString(L"Disabled Packages", bpl, L"QZ");
         },
         TFindingKind::fkWrongBitness, TFixKind::fxRemoveEntry, 1},
        {"a 32-bit binary in the 64-bit IDE's list", bds37,
         [](TWorld& w) {
             const std::wstring bpl = w.Library() + L"\\TUniTarvex37.bpl";
             TestSupport::WriteFileBytes(bpl, PeImageBytes(false));
             w.Installation->ConfigData().WriteString(L"Known Packages x64", bpl, L"QZ");
         },
         TFindingKind::fkWrongBitness, TFixKind::fxRemoveEntry, 1},
        {"copies in Bpl, Dcp and on the PATH", bds20,
         [](TWorld& w) {
             const std::wstring bpl = w.Library() + L"\\TUniTarvex26.bpl";
             TestSupport::WriteFileBytes(bpl, PeImageBytes(false, "new"));
             TestSupport::WriteFileBytes(Text::ChangeFileExt(bpl, L".dcp"), "new dcp");
             w.Installation->ConfigData().WriteString(L"Known Packages", bpl, L"QZ");
             TestSupport::WriteFileBytes(w.CommonDir() + L"\\Bpl\\TUniTarvex26.bpl", PeImageBytes(false, "old"));
             TestSupport::WriteFileBytes(w.CommonDir() + L"\\Dcp\\TUniTarvex26.dcp", "old dcp");
             TestSupport::WriteFileBytes(w.Outside / L"Tools\\TUniTarvex26.bpl", PeImageBytes(false, "older"));
             // The 64-bit IDE's package in Bpl\Win64 on the same PATH is not the 32-bit IDE's copy, nor is a file
             // of another vendor.
             TestSupport::WriteFileBytes(w.CommonDir() + L"\\Bpl\\Win64\\TUniTarvex26.bpl", PeImageBytes(true));
             TestSupport::WriteFileBytes(w.Outside / L"Tools\\dclOther.bpl", PeImageBytes(false));
             w.SetUserPath(w.CommonDir() + L"\\Bpl\\Win64;" + (w.Outside / L"Tools") + L";" + w.CommonDir() + L"\\Bpl");
         },
         TFindingKind::fkDuplicatePackage, TFixKind::fxMoveFile, 3},
        {"dead path entries of the maker's", bds20,
         [](TWorld& w) {
             (void)FileSystem::ForceDirectories(w.Root / L"Lib\\Live");
             w.Installation->SetRawLibrarySearchPath(
                 bpWin32, w.Installation->GetRawLibrarySearchPath(bpWin32) + L";" + (w.Root / L"Gone\\QZSkin\\Lib") + L";" +
                              (w.Root / L"Lib\\Live\\QZSkin") + L";C:\\Nowhere\\OtherVendor");
             w.Installation->SetRawDebugDCUPath(bpWin64, w.Root / L"Gone\\$(Platform)\\TUniTarvex");
         },
         TFindingKind::fkDeadPathEntry, TFixKind::fxRemovePathEntry, 3},
        {"a registered package in the disabled list", bds20,
         [](TWorld& w) {
             const std::wstring bpl = w.Library() + L"\\TUniTarvex26.bpl";
             TestSupport::WriteFileBytes(bpl, PeImageBytes(false));
             w.Installation->ConfigData().WriteString(L"Known Packages", bpl, L"QZ");
             w.Installation->ConfigData().WriteString(L"Disabled Packages", Text::UpperCaseOrdinal(bpl), L"QZ");
         },
         TFindingKind::fkDisabledPackage, TFixKind::fxEnablePackage, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWorld world(c.Ide());
        c.Plant(world);
        const auto before = world.State();

        const auto found = world.Diagnose();
        const auto of = OfKind(found, c.Kind);
        ASSERT_EQ(of.size(), c.Count) << Text::ToUtf8(Text::Join(DoctorReportLines(found), L"\n"));
        EXPECT_EQ(of.size(), found.size()) << "only the planted fault is found: " << Text::ToUtf8(Text::Join(DoctorReportLines(found), L"\n"));
        for (const auto& f : of) {
            EXPECT_EQ(f.Fix, c.Fix);
            EXPECT_NE(f.Message().find(L"\r\n---\r\n"), std::wstring::npos);
            EXPECT_EQ(Text::Split(DoctorReportLine(f), L'\t').size(), 8u);
        }

        // The repair works on the collection of the machine, whose only IDE is the world's.
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const auto results = TDoctorRepair::Apply(installations, found, Repair(world));
        ASSERT_EQ(results.size(), found.size());
        for (const auto& r : results) EXPECT_TRUE(r.Fixed) << Text::ToUtf8(FixResultLine(r));
        world.Installation = std::make_unique<TBDSInstallation>(world.Ide->ConfigDataLocation());
        EXPECT_TRUE(world.Diagnose().empty());
        EXPECT_NE(world.State(), before);

        const TUndoOutcome undone = UndoSnapshots(TSnapshotUndo::LatestRun(world.Root / L"Log"), TUndoConflicts::ucStop);
        EXPECT_TRUE(undone.Applied);
        EXPECT_TRUE(undone.Conflicts.empty());
        const auto after = world.State();
        EXPECT_EQ(after.Registry, before.Registry);
        EXPECT_TRUE(after.EnvOptions == before.EnvOptions);
        EXPECT_EQ(after.Root, before.Root);
        EXPECT_EQ(after.Outside, before.Outside);
        EXPECT_EQ(after.Common, before.Common);
    }
}

TEST(Doctor, AMovedCopyIsKeptInTheUndoFolderAndAFixIsRefusedWhileAnIdeRuns) {
    TWorld world(SimulatedIde::Bds(20));
    const std::wstring bpl = world.Library() + L"\\TUniTarvex26.bpl";
    TestSupport::WriteFileBytes(bpl, PeImageBytes(false, "new"));
    world.Installation->ConfigData().WriteString(L"Known Packages", bpl, L"QZ");
    const std::wstring stray = world.CommonDir() + L"\\Bpl\\TUniTarvex26.bpl";
    TestSupport::WriteFileBytes(stray, PeImageBytes(false, "stray"));
    const auto found = world.Diagnose();
    ASSERT_EQ(found.size(), 1u);
    TBorRADToolInstallations installations;

    TRepairRequest refused = Repair(world);
    refused.IdeIsRunning = [] { return true; };
    EXPECT_THROW(TDoctorRepair::Apply(installations, found, refused), ERepairRefused);
    EXPECT_TRUE(FileSystem::FileExists(stray));
    EXPECT_FALSE(FileSystem::DirectoryExists(world.Root / L"Log"));

    std::vector<std::wstring> lines;
    TRepairRequest request = Repair(world);
    request.OnLine = [&](const std::wstring& line) { lines.push_back(line); };
    const auto results = TDoctorRepair::Apply(installations, found, request);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Fixed);
    EXPECT_FALSE(FileSystem::FileExists(stray));
    EXPECT_NE(std::find(lines.begin(), lines.end(), FixResultLine(results[0])), lines.end());
    // The copy's contents are in the snapshot's copies folder.
    bool kept = false;
    for (const auto& [name, bytes] : TestSupport::DumpFolder(world.Root / L"Log"))
        kept = kept || bytes == PeImageBytes(false, "stray");
    EXPECT_TRUE(kept);
}

TEST(Doctor, AnIdeUpdatedSinceItsInstallationIsRepairedByInstallingAgain) {
    TWorld world(SimulatedIde::Bds(20));
    const std::wstring app = world.Ide->AppPath();
    TestSupport::WriteFileBytes(app, TestSupport::ReadFileBytes(TestSupport::FixtureModule(L"ide_version_a")));
    (void)FileSystem::ForceDirectories(world.Library());
    InstalledIdeFacts::Record(*world.Installation, bpWin32, world.Library());
    EXPECT_TRUE(world.Diagnose().empty()) << "the same IDE as at the installation";

    TestSupport::WriteFileBytes(app, TestSupport::ReadFileBytes(TestSupport::FixtureModule(L"ide_version_b")));
    const auto found = world.Diagnose();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Kind, TFindingKind::fkIdeUpdated);
    EXPECT_EQ(found[0].Fix, TFixKind::fxReinstall);
    EXPECT_EQ(found[0].Subject, L"1.0.0.1 -> 2.0.0.7");

    TBorRADToolInstallations installations;
    std::vector<std::wstring> reinstalled;
    const auto results = TDoctorRepair::Apply(installations, found, Repair(world, [&](const TDoctorFinding& f) {
        reinstalled.push_back(f.IdeTag + L" " + FindingPlatformName(f.Platform));
        InstalledIdeFacts::Record(*world.Installation, f.Platform, world.Library(f.Platform));
        return true;
    }));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].Fixed);
    EXPECT_EQ(reinstalled, std::vector<std::wstring>{L"d26 Win32"});
    EXPECT_TRUE(world.Diagnose().empty());

    // Without an installation run at hand the repair says so.
    TestSupport::WriteFileBytes(app, TestSupport::ReadFileBytes(TestSupport::FixtureModule(L"ide_version_a")));
    const auto again = TDoctorRepair::Apply(installations, world.Diagnose(), Repair(world));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].Fixed);
}

TEST(Doctor, ThePathTheIdeGetsIsAdvisedOnOnlyWhereTheMakersPackagesAreRegistered) {
    TWorld world(SimulatedIde::Bds(20).WithEnvironmentVariable(L"PATH", L"C:\\Tools"));
    world.SetUserPath(std::wstring(kIdePathLengthLimit + 1, L'x'));
    EXPECT_TRUE(world.Diagnose().empty()) << "no package of the maker's in this IDE";

    const std::wstring bpl = world.Library() + L"\\TUniTarvex26.bpl";
    TestSupport::WriteFileBytes(bpl, PeImageBytes(false));
    world.Installation->ConfigData().WriteString(L"Known Packages", bpl, L"QZ");
    auto found = world.Diagnose();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Kind, TFindingKind::fkPathOverrideWithoutPath);
    EXPECT_FALSE(found[0].Fixable());

    // With $(PATH) the override brings the user's PATH along, which is too long.
    world.Installation->ConfigData().WriteString(L"Environment Variables", L"PATH", L"C:\\Tools;$(Path)");
    world.Installation = std::make_unique<TBDSInstallation>(world.Ide->ConfigDataLocation());
    found = world.Diagnose();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Kind, TFindingKind::fkPathTooLong);
    EXPECT_EQ(found[0].Subject, std::to_wstring(std::wstring(L"C:\\Tools;").size() + kIdePathLengthLimit + 1));

    world.SetUserPath(std::wstring(kIdePathLengthLimit - 9, L'x'));
    EXPECT_TRUE(world.Diagnose().empty()) << "exactly at the limit";
}

// The undo of a fix takes back the maker's package binaries in the folders the IDE loads packages from, and
// nothing else there: a snapshot file altered to name another file in those folders is refused whole.
TEST(Doctor, AFixSnapshotNamingAnythingButTheMakersPackagesInALoadFolderIsRefused) {
    TWorld world(SimulatedIde::Bds(20));
    const std::wstring bpl = world.Library() + L"\\TUniTarvex26.bpl";
    TestSupport::WriteFileBytes(bpl, PeImageBytes(false, "new"));
    world.Installation->ConfigData().WriteString(L"Known Packages", bpl, L"QZ");
    TestSupport::WriteFileBytes(world.Outside / L"Tools\\TUniTarvex26.bpl", PeImageBytes(false, "stray"));
    (void)FileSystem::ForceDirectories(world.Outside / L"Elsewhere");
    world.SetUserPath(world.Outside / L"Tools");
    const auto before = world.State();

    TBorRADToolInstallations installations;
    const auto results = TDoctorRepair::Apply(installations, world.Diagnose(), Repair(world));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0].Fixed);
    const auto fixed = world.State();
    const std::wstring snapshotFile = world.Root / L"Log\\04012027101500.undo.json";
    const std::string genuine = TestSupport::ReadFileBytes(snapshotFile);
    // Paths in the snapshot file as JSON writes them.
    const auto json = [](const std::wstring& path) { return Text::ToUtf8(Text::ReplaceAll(path, L"\\", L"\\\\")); };
    const std::string moved = json(world.Outside / L"Tools\\TUniTarvex26.bpl");
    ASSERT_NE(genuine.find(moved), std::string::npos);

    const struct {
        const char* Name;
        std::wstring Instead;
    } cases[] = {
        {"another vendor's package in a PATH folder", world.Outside / L"Tools\\dclOther.bpl"},
        {"a program of the maker's name in a PATH folder", world.Outside / L"Tools\\TUniTarvex26.exe"},
        {"a library of the maker's name in a PATH folder", world.Outside / L"Tools\\QZSkin.dll"},
        {"the maker's package below a PATH folder", world.Outside / L"Tools\\Sub\\TUniTarvex26.bpl"},
        {"the maker's package in a folder no IDE loads from", world.Outside / L"Elsewhere\\TUniTarvex26.bpl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string crafted = genuine;
        for (size_t at = crafted.find(moved); at != std::string::npos; at = crafted.find(moved, at))
            crafted.replace(at, moved.size(), json(c.Instead));
        TestSupport::WriteFileBytes(snapshotFile, crafted);
        try {
            (void)UndoSnapshots(TSnapshotUndo::LatestRun(world.Root / L"Log"), TUndoConflicts::ucGoOn);
            ADD_FAILURE() << "undone";
        } catch (const ESnapshotOutOfBounds& e) {
            EXPECT_NE(e.Message().find(L"file " + c.Instead), std::wstring::npos) << e.what();
        }
        EXPECT_FALSE(FileSystem::FileExists(c.Instead));
        EXPECT_TRUE(world.State() == fixed);
    }

    TestSupport::WriteFileBytes(snapshotFile, genuine);
    const TUndoOutcome undone = UndoSnapshots(TSnapshotUndo::LatestRun(world.Root / L"Log"), TUndoConflicts::ucStop);
    EXPECT_TRUE(undone.Applied);
    EXPECT_TRUE(world.State() == before);
}
