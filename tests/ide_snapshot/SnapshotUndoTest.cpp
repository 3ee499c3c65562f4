// Snapshots taken before a run and the undo that puts the IDE back: byte for byte, refusing what changed since
// the run, and finishing the job after an undo that was stopped half-way.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimulatedIde.h"
#include "SnapshotTestSupport.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "ide/DelphiInstallation.h"
#include "ide/InstallationSnapshot.h"
#include "ide/SnapshotUndo.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "rtl/Json.h"
#include "rtl/Text.h"

using namespace SnapshotTestSupport;

namespace {

// The snapshot's names derive from this one: 14032019093015.undo.json for the file and
// 14032019093015.undo for the folder of copies. Several tests spell those out, so a change here
// has to be made there too.
const wchar_t kLogName[] = L"14032019093015.log";

// Anything that is not of the Delphi kind is opened as a BDS. The caller owns the object, which
// works on the registry key of the simulated IDE, so that IDE has to stay alive as long.
std::unique_ptr<TBorRADToolInstallation> Open(const SimulatedIde& ide) {
    if (ide.Settings().IdeKind == SimulatedIde::Kind::Delphi)
        return std::make_unique<TDelphiInstallation>(ide.ConfigDataLocation());
    return std::make_unique<TBDSInstallation>(ide.ConfigDataLocation());
}

// An IDE that an earlier installation of the maker's packages (and of others) left its marks on.
SimulatedIde::Options Used(SimulatedIde::Options options) {
    // ChangeAsARunDoes removes the QZOld entries, whereas those of dclOther have to survive both
    // the run and the undo. The first two values lie where a classic IDE keeps its lists; BDS 20
    // uses Library\Win32, so there they are bystanders that must stay as they are.
    return options.WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib;C:\\Old\\QZOld\\Lib")
        .WithUserValue(L"Debugging", L"Debug DCUs Path", L"$(DELPHI)\\Lib\\Debug")
        .WithKnownPackage(L"C:\\Old\\QZOldPack.bpl", L"QZ old")
        .WithKnownPackage(L"$(BDSBIN)\\dclOther.bpl", L"Other vendor")
        .WithDisabledPackage(L"C:\\Old\\QZOldPack.bpl", L"QZ old")
        .WithPackageCacheEntry(L"TUniTarvex26.bpl")
        .WithPackageCacheEntry(L"dclOther.bpl");
}

// The product folder as an earlier run left it: its package file and library folder, plus a file of the user's.
void EarlierInstallation(const std::wstring& root, const TBorRADToolInstallation& installation, TBDSPlatform platform) {
    // The old contents differ from what ChangeAsARunDoes writes to the same two files, so
    // overwriting them is visible. The run does not touch readme.txt, which therefore must not
    // turn up in a finished snapshot.
    TestSupport::WriteFileBytes(PackageFile(root, installation), "package TUniTarvex; { old }");
    const std::wstring library = LibraryFolder(root, installation, platform);
    TestSupport::WriteFileBytes(library + L"\\QZUnit.dcu", "old compiled unit");
    TestSupport::WriteFileBytes(library + L"\\readme.txt", "the user's notes");
}

// The run text identifies the run: TSnapshotUndo::OfRun looks snapshots up by it, and two IDEs
// handled in one run share it.
TSnapshotHeader Header(const TBorRADToolInstallation& installation, const std::wstring& run = L"2019-03-14T09:30:15.000") {
    return {run, installation.RadToolName(), installation.IDEVersionNumberStr(), L"Win32"};
}

// The scope has to cover each file that ChangeAsARunDoes writes, here the package project and the
// library folder. A file outside it would not be recorded and so would remain after an undo.
TSnapshotScope ScopeOf(const TBorRADToolInstallation& installation, const std::wstring& root, TBDSPlatform platform) {
    return TSnapshotScope::ForInstallation(installation, {PackageFile(root, installation)},
                                           {LibraryFolder(root, installation, platform)});
}

// A run on the installation with its snapshot, as the wizard makes one; returns the snapshot file.
std::wstring RecordedRun(TBorRADToolInstallation& installation, const std::wstring& root, TBDSPlatform platform,
                         const std::wstring& logName = kLogName, const std::wstring& run = L"2019-03-14T09:30:15.000") {
    // The order matters: constructing the recorder stores the state before the run, and Finish
    // adds the state after it. A change made before the first or after the second would not count
    // as the run's.
    TSnapshotRecorder recorder(root + L"\\Log\\" + logName, Header(installation, run), ScopeOf(installation, root, platform));
    ChangeAsARunDoes(installation, platform, root);
    recorder.Finish();
    return recorder.FileName();
}

TMachineState Machine(const SimulatedIde& ide, const std::wstring& root) {
    TMachineState state = CaptureMachine(ide, root);
    // The run's own records are not part of what it installs.
    std::erase_if(state.Root, [](const auto& entry) { return Text::StartsWith(entry.first, L"Log\\"); });
    return state;
}

void ExpectSame(const TMachineState& expected, const TMachineState& actual) {
    EXPECT_EQ(expected.Registry, actual.Registry);
    // Compared as a condition, so a mismatch prints one line instead of two whole files.
    EXPECT_TRUE(expected.EnvOptions == actual.EnvOptions) << "EnvOptions.proj differs";
    EXPECT_EQ(expected.Root, actual.Root);
}

// Keeps the order of the conflicts, so comparing the result with a list also checks the order in
// which they are reported.
std::vector<std::wstring> Places(const std::vector<TUndoConflict>& conflicts) {
    std::vector<std::wstring> places;
    for (const auto& c : conflicts) places.push_back(c.Place);
    return places;
}

// ConfigDataLocation starts with a backslash, which substr(1) removes because the root key's name
// already brings one. A location of \SOFTWARE\X gives "registry value
// HKEY_CURRENT_USER\SOFTWARE\X\Library\Win32 [Search Path]".
std::wstring RegistryPlace(const SimulatedIde& ide, const std::wstring& key, const std::wstring& name) {
    return L"registry value HKEY_CURRENT_USER\\" + ide.ConfigDataLocation().substr(1) + L"\\" + key + L" [" + name + L"]";
}

}  // namespace

TEST(InstallationSnapshot, ARunThenAnUndoGivesBackRegistryEnvOptionsAndFilesByteForByte) {
    struct Case {
        const char* Name;
        SimulatedIde::Options Ide;
        TBDSPlatform Platform;
        bool Earlier;
    };
    // Earlier decides whether the product folder starts with files of an older run. With them the
    // undo has to restore old contents; without them it has to remove what the run created.
    const std::vector<Case> cases = {
        {"Delphi 7, first installation", Used(SimulatedIde::Delphi(7)), bpWin32, false},
        {"Delphi 7 over an earlier installation", Used(SimulatedIde::Delphi(7)), bpWin32, true},
        {"BDS 20.0 Win32, first installation", Used(SimulatedIde::Bds(20)), bpWin32, false},
        {"BDS 20.0 Win32 over an earlier installation", Used(SimulatedIde::Bds(20).WithSampleEnvironmentProj()), bpWin32, true},
        {"BDS 20.0 Win64", Used(SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe"})), bpWin64, true},
        {"BDS 37.0 Win64 with its 64-bit IDE",
         Used(SimulatedIde::Bds(37).WithTools({L"dcc32.exe", L"dcc64.exe"}).With64BitIde())
             .WithKnownPackage64(L"C:\\Old\\QZOldPack64.bpl", L"QZ old")
             .WithDisabledPackage64(L"C:\\Old\\QZOldPack64.bpl", L"QZ old")
             .WithKnownPackage64(L"C:\\Lib64\\dclOther.bpl", L"Other vendor"),
         bpWin64, true},
        {"BDS 37.0 Win32 beside its 64-bit IDE", Used(SimulatedIde::Bds(37).With64BitIde()), bpWin32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a folder and an IDE of its own, so nothing an earlier case left can hide
        // a difference.
        TestSupport::TempFolder root(L"undo");
        SimulatedIde ide(c.Ide);
        auto installation = Open(ide);
        if (c.Earlier) EarlierInstallation(root.Path(), *installation, c.Platform);
        const TMachineState before = Machine(ide, root.Path());

        const std::wstring snapshotFile = RecordedRun(*installation, root.Path(), c.Platform);
        // A failed ASSERT inside ChangeAsARunDoes returned from that function alone, so the test
        // has to stop here itself.
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        const TMachineState run = Machine(ide, root.Path());
        // Guards the comparison further down: if the run had changed nothing, an undo that did
        // nothing would pass as well.
        ASSERT_NE(before.Registry, run.Registry);
        ASSERT_NE(before.Root, run.Root);

        // With ucStop a single conflict would refuse the undo, so success also shows that the
        // recorded state after the run matches what is really there.
        const TUndoOutcome outcome =
            UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
        EXPECT_TRUE(outcome.Applied);
        EXPECT_TRUE(outcome.Conflicts.empty());
        EXPECT_FALSE(outcome.Unverified);
        EXPECT_FALSE(outcome.Steps.empty());
        ExpectSame(before, Machine(ide, root.Path()));

        // Undone once: nothing is left to undo, and the copies are gone.
        EXPECT_TRUE(TSnapshotUndo::LatestRun(root / L"Log").empty());
        // The snapshot file itself stays as a record. Its status is what makes LatestRun pass it
        // over from now on.
        const TSnapshotFile file = TSnapshotFile::Load(snapshotFile);
        ASSERT_EQ(file.Snapshots().size(), 1u);
        EXPECT_EQ(file.Snapshots()[0].Status, TSnapshotStatus::ssUndone);
        EXPECT_FALSE(FileSystem::DirectoryExists(root / L"Log\\14032019093015.undo"));
    }
}

TEST(InstallationSnapshot, KeepsOnlyWhatTheRunChangedInAPlainFileBesideTheLog) {
    TestSupport::TempFolder root(L"undo");
    SimulatedIde ide(Used(SimulatedIde::Bds(20)));
    TBDSInstallation bds(ide.ConfigDataLocation());
    EarlierInstallation(root.Path(), bds, bpWin32);
    const std::wstring library = LibraryFolder(root.Path(), bds, bpWin32);

    TSnapshotRecorder recorder(root / L"Log\\14032019093015.log", Header(bds), ScopeOf(bds, root.Path(), bpWin32));
    EXPECT_EQ(recorder.FileName(), root / L"Log\\14032019093015.undo.json");
    {
        // Before the run, everything of the scope is kept, with a copy of every file that exists.
        const TSnapshotFile recording = TSnapshotFile::Load(recorder.FileName());
        // The file is on disk as soon as the recorder exists. If the process dies during the run,
        // the before states are there already and the status still says recording.
        ASSERT_EQ(recording.Snapshots().size(), 1u);
        EXPECT_EQ(recording.Snapshots()[0].Status, TSnapshotStatus::ssRecording);
        EXPECT_EQ(TestSupport::ReadFileBytes(root / L"Log\\14032019093015.undo\\1\\1-EnvOptions.proj"),
                  TestSupport::ReadFileBytes(ide.EnvOptionsPath()));
    }
    ChangeAsARunDoes(bds, bpWin32, root.Path());
    // Finish reduces the recording to the places that really changed, deletes the copies no longer
    // needed and sets the status to complete.
    recorder.Finish();

    const TSnapshotFile file = TSnapshotFile::Load(recorder.FileName());
    ASSERT_EQ(file.Snapshots().size(), 1u);
    const TInstallationSnapshot& s = file.Snapshots()[0];
    EXPECT_EQ(s.Status, TSnapshotStatus::ssComplete);
    EXPECT_EQ(s.Header.IdeVersion, L"d26");
    std::vector<std::wstring> places;
    const TSnapshotPlaces describe = s.Places();
    for (const TSnapshotEntry& e : s.Entries) places.push_back(describe.Describe(e.Place));
    // Both lists are sorted because the order of the entries is not what is being tested.
    std::sort(places.begin(), places.end());
    const std::wstring key = L"HKEY_CURRENT_USER\\" + ide.ConfigDataLocation().substr(1);
    // Keys are places of their own, apart from their values: the run creates Library\Win32 and
    // removes the package cache key with its Units subkey. The readme.txt in the library folder
    // and the dclOther entries did not change, so they are missing here.
    std::vector<std::wstring> expected = {
        L"file " + ide.EnvOptionsPath(),
        L"file " + PackageFile(root.Path(), bds),
        L"file " + library + L"\\QZUnit.dcu",
        L"file " + library + L"\\TUniTarvex26.bpl",
        L"file " + library + L"\\TUniTarvex26.dcp",
        L"registry key " + key + L"\\Library\\Win32",
        L"registry key " + key + L"\\Package Cache\\TUniTarvex26.bpl",
        L"registry key " + key + L"\\Package Cache\\TUniTarvex26.bpl\\Units",
        L"registry value " + key + L"\\Disabled Packages [C:\\Old\\QZOldPack.bpl]",
        L"registry value " + key + L"\\Known Packages [" + library + L"\\TUniTarvex26.bpl]",
        L"registry value " + key + L"\\Known Packages [C:\\Old\\QZOldPack.bpl]",
        L"registry value " + key + L"\\Library\\Win32 [Browsing Path]",
        L"registry value " + key + L"\\Library\\Win32 [Debug DCU Path]",
        L"registry value " + key + L"\\Library\\Win32 [Search Path]",
        L"registry value " + key + L"\\Package Cache\\TUniTarvex26.bpl [SourceFile]",
        L"registry value " + key + L"\\Package Cache\\TUniTarvex26.bpl\\Units [Unit1]",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(places, expected);

    // Copies remain of the files the run overwrote, and of nothing else (not of the user's notes).
    std::vector<std::wstring> copies;
    // Copies carry a number in front, which is cut off: "1-EnvOptions.proj" becomes
    // "EnvOptions.proj". A name without a hyphen would stay whole, since npos + 1 is 0. The new
    // .bpl and .dcp replaced nothing, so no copy of them is expected.
    for (const auto& e : FileSystem::ListEntries(root / L"Log\\14032019093015.undo\\1\\*"))
        if (e.Name != L"." && e.Name != L"..") copies.push_back(e.Name.substr(e.Name.find(L'-') + 1));
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::wstring>{L"EnvOptions.proj", L"QZUnit.dcu", L"TUniTarvex26.dpk"}));

    // Plain JSON that any reader can follow: the new search path is there as text.
    const TJsonValue json = TJsonValue::Parse(TestSupport::ReadFileBytes(recorder.FileName()));
    EXPECT_EQ(json[L"log"].AsString(), L"14032019093015.log");
    // Without this flag the loop would pass silently if no search path were recorded at all.
    bool found = false;
    for (const TJsonValue& place : json[L"snapshots"].Items()[0][L"places"].Items()) {
        if (place[L"kind"].AsString() != L"registry value" || place[L"name"].AsString() != L"Search Path") continue;
        found = true;
        EXPECT_EQ(place[L"key"].AsString(), L"Library\\Win32");
        // Null means that the value did not exist: until the run, the list came from
        // EnvOptions.proj alone.
        EXPECT_TRUE(place[L"before"].IsNull());
        EXPECT_EQ(place[L"after"][L"type"].AsString(), L"REG_SZ");
        // The library folder comes before Sources because the run adds them in that order. The
        // start of the list is the IDE's own and is not compared.
        EXPECT_TRUE(Text::EndsWith(place[L"after"][L"text"].AsString(), library + L";" + root.Path() + L"\\Sources"));
    }
    EXPECT_TRUE(found);
}

TEST(InstallationSnapshot, AnUndoAfterAnOutsideChangeListsTheConflictsAndChangesNothingUnlessToldToGoOn) {
    TestSupport::TempFolder root(L"undo");
    SimulatedIde ide(Used(SimulatedIde::Bds(20)));
    TBDSInstallation bds(ide.ConfigDataLocation());
    EarlierInstallation(root.Path(), bds, bpWin32);
    const TMachineState before = Machine(ide, root.Path());
    RecordedRun(bds, root.Path(), bpWin32);

    // Meanwhile the user installs something else: a path through the IDE (registry and EnvOptions.proj), and a
    // package of another vendor.
    (void)bds.AddToLibrarySearchPath(L"C:\\Vendor\\Lib", bpWin32);
    RegKey::Open(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Known Packages", RegAccess::ReadWrite)
        .WriteString(L"C:\\Vendor\\dclVendor.bpl", L"Vendor");
    const TMachineState meanwhile = Machine(ide, root.Path());

    const TUndoOutcome refused = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
    EXPECT_FALSE(refused.Applied);
    const std::vector<std::wstring> conflicts = {RegistryPlace(ide, L"Library\\Win32", L"Search Path"),
                                                 L"file " + ide.EnvOptionsPath()};
    EXPECT_EQ(Places(refused.Conflicts), conflicts);
    EXPECT_EQ(refused.Conflicts[0].Ide, bds.RadToolName());
    ExpectSame(meanwhile, Machine(ide, root.Path()));

    const TUndoOutcome rest = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucGoOn);
    EXPECT_TRUE(rest.Applied);
    EXPECT_EQ(Places(rest.Conflicts), conflicts);
    // Everything but the two places is back; they keep what the user made of them, and so does the new package.
    TMachineState expected = before;
    const std::wstring searchPath = L"\\Library\\Win32|Search Path", vendor = L"\\Known Packages|C:\\Vendor\\dclVendor.bpl";
    expected.Registry[L"\\Library\\Win32\\"] = meanwhile.Registry.at(L"\\Library\\Win32\\");
    expected.Registry[searchPath] = meanwhile.Registry.at(searchPath);
    expected.Registry[vendor] = meanwhile.Registry.at(vendor);
    expected.EnvOptions = meanwhile.EnvOptions;
    ExpectSame(expected, Machine(ide, root.Path()));

    const TSnapshotFile file = TSnapshotFile::Load(root / L"Log\\14032019093015.undo.json");
    EXPECT_EQ(file.Snapshots()[0].Status, TSnapshotStatus::ssUndone);
    EXPECT_EQ(file.Snapshots()[0].Skipped, conflicts);
    // The copy of EnvOptions.proj as it was stays at hand for the place left alone; the copies of the places put
    // back (the package project file, the compiled unit) are gone.
    EXPECT_EQ(TestSupport::ReadFileBytes(root / L"Log\\14032019093015.undo\\1\\1-EnvOptions.proj"), before.EnvOptions);
    std::vector<std::wstring> copies;
    for (const auto& e : FileSystem::ListEntries(root / L"Log\\14032019093015.undo\\1\\*"))
        if (e.Name != L"." && e.Name != L"..") copies.push_back(e.Name);
    EXPECT_EQ(copies, std::vector<std::wstring>{L"1-EnvOptions.proj"});
}

TEST(InstallationSnapshot, ARunThatNeverFinishedIsUndoneOnlyWhenToldToGoOn) {
    TestSupport::TempFolder root(L"undo");
    SimulatedIde ide(Used(SimulatedIde::Delphi(7)));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    const TMachineState before = Machine(ide, root.Path());
    {
        // The process ends before the run's end is recorded.
        TSnapshotRecorder recorder(root / L"Log\\14032019093015.log", Header(d7), ScopeOf(d7, root.Path(), bpWin32));
        ChangeAsARunDoes(d7, bpWin32, root.Path());
    }
    const TMachineState run = Machine(ide, root.Path());

    const TUndoOutcome refused = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
    EXPECT_FALSE(refused.Applied);
    EXPECT_TRUE(refused.Unverified);
    EXPECT_TRUE(refused.Conflicts.empty());
    ExpectSame(run, Machine(ide, root.Path()));

    const TUndoOutcome done = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucGoOn);
    EXPECT_TRUE(done.Applied);
    ExpectSame(before, Machine(ide, root.Path()));

    // The snapshot the undo wrote reads again, undone, and keeps later runs of the folder within reach.
    const TSnapshotFile file = TSnapshotFile::Load(root / L"Log\\14032019093015.undo.json");
    ASSERT_EQ(file.Snapshots().size(), 1u);
    EXPECT_EQ(file.Snapshots()[0].Status, TSnapshotStatus::ssUndone);
    std::vector<std::wstring> unreadable;
    EXPECT_TRUE(TSnapshotUndo::LatestRun(root / L"Log", &unreadable).empty());
    EXPECT_TRUE(unreadable.empty());
    RecordedRun(d7, root.Path(), bpWin32, L"14032019100000.log", L"2019-03-14T10:00:00.000");
    EXPECT_TRUE(UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop).Applied);
    ExpectSame(before, Machine(ide, root.Path()));
}

TEST(InstallationSnapshot, ARunCompletesOnlyItsOwnSnapshotAndNeverTakesTheIdesValuesForItsOwn) {
    // Two runs logged within one second, in two processes: the second read the snapshot file before the first
    // had written it, so its save dropped the first's snapshot, and the first's snapshot's place in the file now
    // holds the second's.
    TestSupport::TempFolder root(L"undo");
    SimulatedIde d7ide(Used(SimulatedIde::Delphi(7))), rioIde(Used(SimulatedIde::Bds(20)));
    TDelphiInstallation d7(d7ide.ConfigDataLocation());
    TBDSInstallation rio(rioIde.ConfigDataLocation());
    const std::wstring log = root / L"Log\\14032019093015.log";
    const TMachineState rioBefore = Machine(rioIde, root.Path());
    TSnapshotRecorder first(log, Header(d7), ScopeOf(d7, root.Path(), bpWin32));
    ASSERT_TRUE(DeleteFileW(first.FileName().c_str()));
    TSnapshotRecorder second(log, Header(rio), ScopeOf(rio, root.Path(), bpWin32));
    ASSERT_EQ(first.Index(), second.Index());
    const TSnapshotFile recording = TSnapshotFile::Load(second.FileName());

    ChangeAsARunDoes(d7, bpWin32, root.Path());
    EXPECT_THROW(first.Finish(), ESnapshotError);
    // The second's snapshot is as it recorded it, and its undo takes back its own run, nothing of the IDE.
    EXPECT_EQ(TSnapshotFile::Load(second.FileName()).ToJson().ToJson(), recording.ToJson().ToJson());
    ChangeAsARunDoes(rio, bpWin32, root.Path());
    second.Finish();
    const TUndoOutcome outcome = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
    EXPECT_TRUE(outcome.Applied);
    TMachineState rioNow = Machine(rioIde, root.Path());
    EXPECT_EQ(rioBefore.Registry, rioNow.Registry);
    EXPECT_TRUE(rioBefore.EnvOptions == rioNow.EnvOptions);
}

TEST(InstallationSnapshot, ADamagedCopyStopsTheUndoBeforeAnythingChanges) {
    TestSupport::TempFolder root(L"undo");
    SimulatedIde ide(Used(SimulatedIde::Bds(20)));
    TBDSInstallation bds(ide.ConfigDataLocation());
    RecordedRun(bds, root.Path(), bpWin32);
    const TMachineState run = Machine(ide, root.Path());
    // The snapshot holds the size and digest of the original file, and this text matches neither.
    TestSupport::WriteFileBytes(root / L"Log\\14032019093015.undo\\1\\1-EnvOptions.proj", "<Project/>");

    try {
        // Even ucGoOn must not get past this: a conflict can be skipped, but with a damaged copy
        // the old contents cannot be restored.
        UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucGoOn);
        FAIL() << "undone from a damaged copy";
    } catch (const ESnapshotError& e) {
        EXPECT_NE(e.Message().find(L"1-EnvOptions.proj"), std::wstring::npos) << e.what();
    }
    // The registry places did not depend on the damaged copy, yet they must be untouched as well,
    // so the copies have to be checked before anything is put back.
    ExpectSame(run, Machine(ide, root.Path()));
    // The snapshot is still pending and has not been marked as undone.
    EXPECT_EQ(TSnapshotUndo::LatestRun(root / L"Log").size(), 1u);
}

TEST(InstallationSnapshot, FindsTheLatestRunAndTheSnapshotsOfALog) {
    TestSupport::TempFolder root(L"undo");
    SimulatedIde d7ide(SimulatedIde::Delphi(7));
    SimulatedIde bdside(SimulatedIde::Bds(20));
    TDelphiInstallation d7(d7ide.ConfigDataLocation());
    TBDSInstallation bds(bdside.ConfigDataLocation());
    const std::wstring log = root / L"Log";
    const std::wstring first = L"2019-03-14T09:30:15.000", second = L"2019-03-14T10:00:00.000";

    // An earlier run on Delphi 7; then a run on both IDEs, its two versions logged within one second.
    RecordedRun(d7, root.Path(), bpWin32, L"14032019093015.log", first);
    const std::wstring shared = RecordedRun(d7, root.Path(), bpWin32, L"14032019100000.log", second);
    RecordedRun(bds, root.Path(), bpWin32, L"14032019100000.log", second);
    ASSERT_EQ(TSnapshotFile::Load(shared).Snapshots().size(), 2u);

    auto indexes = [](const std::vector<TSnapshotTarget>& targets) {
        std::vector<std::pair<std::wstring, size_t>> r;
        for (const auto& t : targets) r.emplace_back(Text::ExtractFileName(t.FileName), t.Index);
        return r;
    };
    using Found = std::vector<std::pair<std::wstring, size_t>>;
    // Newest first, so the later version is undone before the earlier one.
    EXPECT_EQ(indexes(TSnapshotUndo::LatestRun(log)), (Found{{L"14032019100000.undo.json", 1}, {L"14032019100000.undo.json", 0}}));
    EXPECT_EQ(indexes(TSnapshotUndo::OfRun(log, first)), (Found{{L"14032019093015.undo.json", 0}}));
    EXPECT_EQ(indexes(TSnapshotUndo::OfLog(log, L"14032019093015")), (Found{{L"14032019093015.undo.json", 0}}));
    EXPECT_EQ(indexes(TSnapshotUndo::OfLog(log, L"14032019100000.LOG")),
              (Found{{L"14032019100000.undo.json", 1}, {L"14032019100000.undo.json", 0}}));

    // Once the latest run is undone, the one before it is the latest.
    EXPECT_TRUE(UndoSnapshots(TSnapshotUndo::LatestRun(log), TUndoConflicts::ucStop).Applied);
    EXPECT_EQ(indexes(TSnapshotUndo::LatestRun(log)), (Found{{L"14032019093015.undo.json", 0}}));
    EXPECT_TRUE(TSnapshotUndo::OfLog(log, L"14032019100000").empty());

    // Names that are not a log of the folder, and a damaged snapshot file, are refused with their names.
    for (const wchar_t* name : {L"01011999000000", L"..\\14032019093015", L"C:\\x.log", L""}) {
        try {
            (void)TSnapshotUndo::OfLog(log, name);
            ADD_FAILURE() << Text::ToUtf8(name);
        } catch (const ESnapshotError& e) {
            EXPECT_NE(e.Message().find(name), std::wstring::npos) << e.what();
        }
    }
    // A damaged snapshot file does not block the others: it is passed over and named; asked for by its log, it
    // is refused with the reason.
    TestSupport::WriteFileBytes(log + L"\\15032019080000.undo.json", "{\"format\": \"QZInstaller undo snapshot\", \"version\": 1,");
    std::vector<std::wstring> unreadable;
    EXPECT_EQ(indexes(TSnapshotUndo::LatestRun(log, &unreadable)), (Found{{L"14032019093015.undo.json", 0}}));
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_NE(unreadable[0].find(L"15032019080000.undo.json"), std::wstring::npos) << Text::ToUtf8(unreadable[0]);
    EXPECT_NE(unreadable[0].find(L"Invalid JSON"), std::wstring::npos) << Text::ToUtf8(unreadable[0]);
    try {
        (void)TSnapshotUndo::OfLog(log, L"15032019080000");
        FAIL() << "a damaged snapshot file was read";
    } catch (const ESnapshotError& e) {
        EXPECT_NE(e.Message().find(L"Invalid JSON"), std::wstring::npos) << e.what();
    }
}

TEST(InstallationSnapshot, SnapshotFilesThatAreNotSnapshotsAreRefusedWithTheReason) {
    struct Case {
        const char* Json;
        const wchar_t* Expected;
    };
    // The %s is a gap that withBefore fills with the JSON of the state before the run.
    const char* place =
        R"({"kind": "registry value", "key": "Library", "name": "Search Path", "before": %s, "after": null})";
    // Builds a whole snapshot file around three variable parts, so a case can spoil one part while
    // the rest stays valid. The arguments go into JSON text, where a backslash is doubled: the C++
    // literal "x.undo\\\\1" is x.undo\\1 in the file and x.undo\1 once read.
    auto file = [&](const std::string& status, const std::string& copies, const std::string& placeJson) {
        return R"({"format": "QZInstaller undo snapshot", "version": 1, "log": "x.log", "snapshots": [{"run": "r", )"
               R"("taken": "t", "status": ")" + status + R"(", "ide": {"name": "D", "version": "d7", "platform": "Win32", )"
               R"("registryRoot": "HKEY_CURRENT_USER", "registryKey": "\\SOFTWARE\\X"}, )"
               R"("scope": {"registrySections": ["Library"], "files": [], "folders": []}, "copies": ")" + copies +
               R"(", "places": [)" + placeJson + "]}]}";
    };
    auto withBefore = [&](const std::string& before) {
        std::string p = place;
        // Replaces the two characters of the gap. The lambda's deduced return type is a plain
        // string, so the caller gets a copy and not a reference to the local p.
        return p.replace(p.find("%s"), 2, before);
    };
    // Each text is a part of the message that names the reason. The copies must lie beside the
    // snapshot file, so both a path upwards and an absolute one are refused. A file that existed
    // needs a copy to be restored from, and a complete snapshot needs the state after the run for
    // each place.
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {R"({"format": "something else"})", L"not an undo snapshot"},
        {R"({"format": "QZInstaller undo snapshot", "version": 2, "snapshots": []})", L"format version 2"},
        {file("finished", "x.undo\\\\1", ""), L"unknown snapshot status \"finished\""},
        {file("complete", "..\\\\elsewhere", ""), L"beside the snapshot file"},
        {file("complete", "C:\\\\elsewhere", ""), L"beside the snapshot file"},
        {file("complete", "x.undo\\\\1", withBefore(R"({"type": "REG_SZ", "hex": "4g"})")), L"is not hexadecimal"},
        {file("complete", "x.undo\\\\1", withBefore(R"({"type": "REG_WHATEVER", "text": ""})")), L"REG_WHATEVER"},
        {file("complete", "x.undo\\\\1", R"({"kind": "file", "path": "C:\\a", "before": {"size": 1, "md5": "00112233445566778899aabbccddeeff"}, "after": null})"),
         L"has no copy"},
        {file("complete", "x.undo\\\\1", R"({"kind": "folder", "path": "C:\\a", "before": true})"), L"lacks the state after"},
    };
    TestSupport::TempFolder folder(L"undo");
    for (const auto& [json, expected] : cases) {
        const std::wstring path = folder / L"x.undo.json";
        TestSupport::WriteFileBytes(path, json);
        try {
            (void)TSnapshotFile::Load(path);
            ADD_FAILURE() << json;
        } catch (const ESnapshotError& e) {
            EXPECT_NE(e.Message().find(expected), std::wstring::npos) << e.what();
            // The message must name the file as well as the reason, because a folder can hold many
            // snapshots.
            EXPECT_NE(e.Message().find(path), std::wstring::npos) << e.what();
        }
    }
    // The same shape with sound values reads, and writes back the same.
    const std::string sound = file("complete", "x.undo\\\\1", withBefore(R"({"type": 4, "hex": "01000000"})"));
    TestSupport::WriteFileBytes(folder / L"x.undo.json", sound);
    const TSnapshotFile loaded = TSnapshotFile::Load(folder / L"x.undo.json");
    EXPECT_EQ(loaded.Snapshots()[0].Entries[0].Before.Type, static_cast<DWORD>(REG_DWORD));
    // Two written forms are compared with each other and not with the input, so the writer may lay
    // out the JSON in its own way.
    EXPECT_EQ(TSnapshotFile::FromJson(folder / L"x.undo.json", loaded.ToJson()).ToJson(), loaded.ToJson());
}

TEST(InstallationSnapshot, AnUndoEndedHalfWayLeavesEachPlaceBeforeOrAfterAndUndoingAgainFinishesIt) {
    // The undo runs in a process of its own that stops after n places; the test ends it there, for every n
    // until the undo has nothing left to stop in.
    bool finished = false;
    for (int n = 1; n <= 40 && !finished; ++n) {
        SCOPED_TRACE("ended after " + std::to_string(n) + " places");
        TestSupport::TempFolder root(L"undo"), scratch(L"undo-marker");
        SimulatedIde ide(Used(SimulatedIde::Bds(20)));
        TBDSInstallation bds(ide.ConfigDataLocation());
        EarlierInstallation(root.Path(), bds, bpWin32);
        const TMachineState before = Machine(ide, root.Path());
        const std::wstring snapshotFile = RecordedRun(bds, root.Path(), bpWin32);
        const TMachineState run = Machine(ide, root.Path());
        const TInstallationSnapshot snapshot = TSnapshotFile::Load(snapshotFile).Snapshots().at(0);

        const std::wstring marker = scratch / L"marker.txt";
        TestSupport::RunningProgram undo(TestSupport::FixtureProgram(L"ide_undo_step"),
                                         L"\"" + snapshotFile + L"\" 0 " + std::to_wstring(n) + L" \"" + marker + L"\"");
        std::string outcome;
        for (int wait = 0; wait < 600 && outcome.empty(); ++wait) {
            Sleep(100);
            if (!FileSystem::FileExists(marker)) continue;
            // The marker is renamed into place; the rename may still hold it for a moment after it appears.
            try {
                outcome = TestSupport::ReadFileBytes(marker);
            } catch (const Win32Error& e) {
                if (e.Code() != ERROR_SHARING_VIOLATION) throw;
            }
        }
        undo.Terminate();
        ASSERT_TRUE(outcome == "stopped" || outcome == "finished") << outcome;
        finished = outcome == "finished";

        // Every place is as the run left it or as it was before; at least n of them are back.
        const TSnapshotPlaces places = snapshot.Places();
        int back = 0;
        for (const TSnapshotEntry& e : snapshot.Entries) {
            const TPlaceState now = places.Read(e.Place);
            EXPECT_TRUE(now == e.Before || now == *e.After) << Text::ToUtf8(places.Describe(e.Place));
            if (now == e.Before) ++back;
        }
        if (finished)
            EXPECT_EQ(back, static_cast<int>(snapshot.Entries.size()));
        else
            EXPECT_GE(back, n);
        const std::string envOptions = TestSupport::ReadFileBytes(ide.EnvOptionsPath());
        EXPECT_TRUE(envOptions == before.EnvOptions || envOptions == run.EnvOptions);

        if (!finished) {
            const TUndoOutcome again = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
            EXPECT_TRUE(again.Applied);
            EXPECT_TRUE(again.Conflicts.empty());
        }
        ExpectSame(before, Machine(ide, root.Path()));
    }
    EXPECT_TRUE(finished);
}

TEST(InstallationSnapshot, TheSnapshotOfAMegabyteEnvOptionsHoldsOneCopyOfItAndAFewKilobytesMoreAndGivesItBack) {
    // A profile the IDE has filled over years: the sample with a megabyte of its own history in a comment.
    std::string envOptions = TestSupport::ReadFileBytes(TestSupport::FixtureDataFile(L"EnvOptions.proj"));
    // The comment goes in front of the last closing tag, so it lies inside the root element and
    // the file stays well-formed. The filler has no hyphens, since "--" is not allowed within an
    // XML comment.
    const size_t end = envOptions.rfind("</Project>");
    ASSERT_NE(end, std::string::npos);
    envOptions.insert(end, "<!--" + std::string(1 << 20, 'h') + "-->\r\n");
    TestSupport::TempFolder root(L"undo");
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvOptionsText(envOptions));
    TBDSInstallation bds(ide.ConfigDataLocation());

    // Nothing has been installed in the product folder, so EnvOptions.proj is the one file of the
    // scope that there is to copy.
    TSnapshotRecorder recorder(root / L"Log\\14032019093015.log", Header(bds), ScopeOf(bds, root.Path(), bpWin32));

    unsigned long long total = 0;
    std::function<void(const std::wstring&)> add = [&](const std::wstring& folder) {
        for (const auto& e : FileSystem::ListEntries(folder + L"\\*")) {
            // "." is the folder itself, so following it would make the recursion endless.
            if (e.Name == L"." || e.Name == L"..") continue;
            if (e.Attributes & FILE_ATTRIBUTE_DIRECTORY)
                add(folder + L"\\" + e.Name);
            else
                total += e.Size;
        }
    };
    add(root / L"Log");
    EXPECT_EQ(TestSupport::ReadFileBytes(root / L"Log\\14032019093015.undo\\1\\1-EnvOptions.proj"), envOptions);
    // The lower bound asks for one full copy. The upper bound allows 65536 bytes on top for the
    // snapshot file, which a second copy of more than a megabyte would exceed by far.
    EXPECT_GE(total, envOptions.size());
    EXPECT_LE(total, envOptions.size() + 64 * 1024);

    // The file was read in pieces: its recorded state is still the digest and size of the whole of it.
    const TSnapshotFile file = TSnapshotFile::Load(TSnapshotFile::PathForLog(root / L"Log\\14032019093015.log"));
    ASSERT_EQ(file.Snapshots().size(), 1u);
    const auto& entries = file.Snapshots()[0].Entries;
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TSnapshotEntry& e) {
        return e.Place.Kind == TPlaceKind::pkFile && Text::SameText(e.Place.Path, ide.EnvOptionsPath());
    });
    // The iterator is dereferenced below, so the test must end here if the file was not recorded.
    ASSERT_NE(entry, entries.end());
    const Md5::Digest digest = Md5::Compute(envOptions);
    // Data holds the 16 raw bytes of the digest and not their hexadecimal text. The length is
    // passed because any of them may be zero.
    EXPECT_EQ(entry->Before.Data, std::string(reinterpret_cast<const char*>(digest.data()), digest.size()));
    EXPECT_EQ(entry->Before.Size, envOptions.size());

    // Changed by the run, then undone: the copy (checked and put back a piece at a time) gives the megabyte back.
    TestSupport::WriteFileBytes(ide.EnvOptionsPath(), envOptions + "<!-- changed -->");
    recorder.Finish();
    const TUndoOutcome outcome = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
    EXPECT_TRUE(outcome.Applied);
    // Compared as a condition, so a failure does not print the megabyte.
    EXPECT_TRUE(TestSupport::ReadFileBytes(ide.EnvOptionsPath()) == envOptions);
}

// A scope of single files in a folder, as a run names what it can change there: a file the run deletes, one it
// writes over and one it makes are given back byte for byte; the folder's other files are not read, not copied
// and not touched by the undo, even when they changed meanwhile.
TEST(InstallationSnapshot, NamedFilesOfAFolderAreGivenBackByteForByteAndItsOtherFilesAreLeftAlone) {
    TestSupport::TempFolder root(L"undo named");
    SimulatedIde ide(SimulatedIde::Bds(20));
    auto installation = Open(ide);
    const std::wstring library = root / L"Lib\\Delphi\\LibD26";
    const std::wstring deleted = library + L"\\TOld.bpl", rewritten = library + L"\\QZUnit.dcu",
                       made = library + L"\\QZNew.dcu", other = library + L"\\QZOther.dcu";
    TestSupport::WriteFileBytes(deleted, std::string("an earlier binary\0with a NUL and \xff bytes", 40));
    TestSupport::WriteFileBytes(rewritten, "old compiled unit");
    TestSupport::WriteFileBytes(other, "another package's unit");
    const TMachineState before = Machine(ide, root.Path());

    const TSnapshotScope scope = TSnapshotScope::ForInstallation(*installation, {deleted, rewritten, made}, {});
    TSnapshotRecorder recorder(root / L"Log\\14032019093015.log", Header(*installation), scope);
    ASSERT_TRUE(DeleteFileW(deleted.c_str()));
    TestSupport::WriteFileBytes(rewritten, "new compiled unit");
    TestSupport::WriteFileBytes(made, "a unit the run made");
    recorder.Finish();

    const TSnapshotFile file = TSnapshotFile::Load(recorder.FileName());
    ASSERT_EQ(1u, file.Snapshots().size());
    std::vector<std::wstring> files;
    for (const TSnapshotEntry& entry : file.Snapshots()[0].Entries)
        if (entry.Place.Kind == TPlaceKind::pkFile) files.push_back(entry.Place.Path);
    std::sort(files.begin(), files.end());
    std::vector<std::wstring> expected = {deleted, rewritten, made};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, files);

    // Changed after the run by someone else: not the undo's business.
    TestSupport::WriteFileBytes(other, "another package's unit, compiled again");
    const TUndoOutcome outcome = UndoSnapshots(TSnapshotUndo::LatestRun(root / L"Log"), TUndoConflicts::ucStop);
    EXPECT_TRUE(outcome.Applied);
    EXPECT_TRUE(outcome.Conflicts.empty());
    TMachineState after = Machine(ide, root.Path());
    EXPECT_EQ("another package's unit, compiled again", after.Root[L"Lib\\Delphi\\LibD26\\QZOther.dcu"]);
    after.Root[L"Lib\\Delphi\\LibD26\\QZOther.dcu"] = "another package's unit";
    ExpectSame(before, after);
}
