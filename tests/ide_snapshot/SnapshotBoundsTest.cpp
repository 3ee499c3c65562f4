// Snapshot files are outside input (the root folder may be a team's share): an undo puts back only what a run of
// the product can have changed, and refuses a crafted snapshot whole, changing nothing.
#include <gtest/gtest.h>

#include "MachineDump.h"
#include "SimulatedIde.h"
#include "SnapshotTestSupport.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "ide/InstallationSnapshot.h"
#include "ide/SnapshotBounds.h"
#include "ide/SnapshotUndo.h"
#include "platform/FileSystem.h"
#include "platform/FolderLinks.h"
#include "platform/Md5.h"
#include "platform/Registry.h"
#include "rtl/Json.h"
#include "rtl/Text.h"

using namespace SnapshotTestSupport;

namespace {

const wchar_t kGenuineLog[] = L"14032019093015.log";
const wchar_t kCraftedStamp[] = L"15032019080000";

TSnapshotScope ScopeOf(const TBorRADToolInstallation& installation, const std::wstring& root) {
    return TSnapshotScope::ForInstallation(installation, {PackageFile(root, installation)},
                                           {LibraryFolder(root, installation, bpWin32)});
}

TJsonValue FileState(const std::string& contents, const std::wstring& copy = {}) {
    TJsonValue state = TJsonValue::Object();
    state.Set(L"size", static_cast<uint64_t>(contents.size()));
    const Md5::Digest digest = Md5::Compute(contents);
    static const char hex[] = "0123456789abcdef";
    std::wstring text;
    for (const auto b : digest) {
        text += static_cast<wchar_t>(hex[b >> 4]);
        text += static_cast<wchar_t>(hex[b & 15]);
    }
    state.Set(L"md5", text);
    if (!copy.empty()) state.Set(L"copy", copy);
    return state;
}

TJsonValue FilePlace(const std::wstring& path, TJsonValue before, TJsonValue after) {
    TJsonValue place = TJsonValue::Object();
    place.Set(L"kind", L"file");
    place.Set(L"path", path);
    place.Set(L"before", std::move(before));
    place.Set(L"after", std::move(after));
    return place;
}

TJsonValue ValuePlace(const std::wstring& key, const std::wstring& name, TJsonValue before, TJsonValue after) {
    TJsonValue place = TJsonValue::Object();
    place.Set(L"kind", L"registry value");
    place.Set(L"key", key);
    place.Set(L"name", name);
    place.Set(L"before", std::move(before));
    place.Set(L"after", std::move(after));
    return place;
}

TJsonValue TextValue(const std::wstring& text) {
    TJsonValue value = TJsonValue::Object();
    value.Set(L"type", L"REG_SZ");
    value.Set(L"text", text);
    return value;
}

TJsonValue List(const std::vector<std::wstring>& items) {
    TJsonValue list = TJsonValue::Array();
    for (const auto& item : items) list.Add(item);
    return list;
}

// A snapshot file as an attacker who can write the Log folder would write it: the newest run, complete unless
// told otherwise, on the IDE's own key unless told otherwise.
struct TCrafted {
    std::wstring RegistryRoot = L"HKEY_CURRENT_USER";
    std::wstring RegistryKey;
    std::wstring Status = L"complete";
    std::vector<std::wstring> Folders;
    std::wstring Copies = std::wstring(kCraftedStamp) + L".undo\\1";
    std::vector<TJsonValue> Places;

    std::string Json() const {
        TJsonValue snapshot = TJsonValue::Object();
        snapshot.Set(L"run", L"2019-03-15T08:00:00.000");
        snapshot.Set(L"taken", L"2019-03-15T08:00:00.100");
        snapshot.Set(L"status", Status);
        TJsonValue ide = TJsonValue::Object();
        ide.Set(L"name", L"Delphi 10.3 Rio");
        ide.Set(L"version", L"d26");
        ide.Set(L"platform", L"Win32");
        ide.Set(L"registryRoot", RegistryRoot);
        ide.Set(L"registryKey", RegistryKey);
        snapshot.Set(L"ide", std::move(ide));
        TJsonValue scope = TJsonValue::Object();
        scope.Set(L"registrySections", List({L"Library", L"Known Packages"}));
        scope.Set(L"files", List({}));
        scope.Set(L"folders", List(Folders));
        snapshot.Set(L"scope", std::move(scope));
        snapshot.Set(L"copies", Copies);
        TJsonValue places = TJsonValue::Array();
        for (const auto& place : Places) places.Add(place);
        snapshot.Set(L"places", std::move(places));
        TJsonValue file = TJsonValue::Object();
        file.Set(L"format", L"QZInstaller undo snapshot");
        file.Set(L"version", 1);
        file.Set(L"log", std::wstring(kCraftedStamp) + L".log");
        TJsonValue snapshots = TJsonValue::Array();
        snapshots.Add(std::move(snapshot));
        file.Set(L"snapshots", std::move(snapshots));
        return file.ToJson();
    }
};

// What a run changes, the run's own records (its Log folder) left out.
TMachineState Machine(const SimulatedIde& ide, const std::wstring& root) {
    TMachineState state = CaptureMachine(ide, root);
    std::erase_if(state.Root, [](const auto& entry) { return Text::StartsWith(entry.first, L"Log\\"); });
    return state;
}

}  // namespace

TEST(SnapshotBounds, ACraftedSnapshotIsRefusedWholeNamingThePlaceAndNothingChanges) {
    TestSupport::TempFolder root(L"undo"), victim(L"victim");
    SimulatedIde ide(SimulatedIde::Bds(20).WithUserValue(L"Globals", L"ForceQuit", L"1"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    const std::wstring log = root / L"Log";
    const TMachineState before = Machine(ide, root.Path());
    {
        TSnapshotRecorder genuine(log + L"\\" + kGenuineLog, {L"2019-03-14T09:30:15.000", bds.RadToolName(), L"d26", L"Win32"},
                                  ScopeOf(bds, root.Path()));
        ChangeAsARunDoes(bds, bpWin32, root.Path());
        genuine.Finish();
    }
    TestSupport::WriteFileBytes(victim / L"secret.txt", "secret");
    TestSupport::WriteFileBytes(victim / L"Startup\\keep.txt", "keep");
    const std::wstring runKey = L"\\Software\\Microsoft\\Windows\\CurrentVersion";
    RegKey::Create(HKEY_CURRENT_USER, runKey + L"\\Run").WriteString(L"Other", L"other.exe");
    const std::wstring key = ide.ConfigDataLocation();
    const std::wstring library = LibraryFolder(root.Path(), bds, bpWin32);
    const std::wstring victimName = Text::ExtractFileName(victim.Path());
    TestSupport::MakeFolderLink(root / L"Lib\\Delphi\\Linked", victim.Path());

    struct Case {
        const char* Name;
        TCrafted Snapshot;
        std::wstring Named;  // what the message names
        std::string Copy = {};  // a copy "1-copy" beside the crafted file, when not empty
    };
    auto crafted = [&](std::vector<TJsonValue> places) {
        TCrafted c;
        c.RegistryKey = key;
        c.Places = std::move(places);
        return c;
    };
    const TJsonValue secret = FileState("secret");
    std::vector<Case> cases = {
        {"a file outside the root folder", crafted({FilePlace(victim / L"secret.txt", TJsonValue(), secret)}),
         L"file " + victim / L"secret.txt"},
        {"a file that climbs out of the library folder",
         crafted({FilePlace(library + L"\\..\\..\\..\\..\\" + victimName + L"\\secret.txt", TJsonValue(), secret)}),
         L"\"..\""},
        {"a long-path form", crafted({FilePlace(L"\\\\?\\" + victim / L"secret.txt", TJsonValue(), secret)}),
         L"long-path form"},
        {"a NUL that hides the real target",
         crafted({FilePlace(library + L"\\QZUnit.dcu" + std::wstring(1, L'\0') + victim / L"secret.txt", TJsonValue(), secret)}),
         L"NUL"},
        {"a copy written anywhere",
         crafted({FilePlace(victim / L"Startup\\evil.bat", FileState("evil", L"1-copy"), TJsonValue())}),
         L"file " + victim / L"Startup\\evil.bat", "evil"},
        {"a file behind a link in the library folder",
         crafted({FilePlace(root / L"Lib\\Delphi\\Linked\\secret.txt", TJsonValue(), secret)}), L"is a link"},
        {"a copy outside the copies folder",
         crafted({FilePlace(library + L"\\QZUnit.dcu", FileState("evil", L".."), TJsonValue())}), L"the copy \"..\""},
        {"another snapshot's copies folder", crafted({}), L"the copies folder \"14032019093015.undo\\1\""},
        {"a value in a section no run changes",
         crafted({ValuePlace(L"Globals", L"ForceQuit", TJsonValue(), TextValue(L"1"))}), L"[ForceQuit]"},
        {"a run key that is no IDE's", crafted({ValuePlace(L"Run", L"evil", TextValue(L"evil.exe"), TJsonValue())}),
         L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion"},
        {"the machine's keys", crafted({ValuePlace(L"Library", L"Search Path", TextValue(L"x"), TJsonValue())}),
         L"HKEY_LOCAL_MACHINE"},
        {"a recording snapshot that watches a foreign folder", crafted({}), L"folder " + victim.Path()},
    };
    cases[7].Snapshot.Copies = L"14032019093015.undo\\1";
    cases[9].Snapshot.RegistryKey = runKey;
    cases[10].Snapshot.RegistryRoot = L"HKEY_LOCAL_MACHINE";
    cases[11].Snapshot.Status = L"recording";
    cases[11].Snapshot.Folders = {victim.Path()};

    const TMachineState run = Machine(ide, root.Path());
    const auto victimBefore = TestSupport::DumpFolder(victim.Path());
    const auto runKeyBefore = TestSupport::DumpRegistry(HKEY_CURRENT_USER, runKey);
    const std::wstring craftedFile = log + L"\\" + kCraftedStamp + L".undo.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestSupport::WriteFileBytes(craftedFile, c.Snapshot.Json());
        if (!c.Copy.empty()) TestSupport::WriteFileBytes(log + L"\\" + kCraftedStamp + L".undo\\1\\1-copy", c.Copy);
        // The crafted run is the newest: a plain undo takes it.
        const std::vector<TSnapshotTarget> targets = TSnapshotUndo::LatestRun(log);
        ASSERT_EQ(targets.size(), 1u);
        ASSERT_EQ(targets[0].FileName, craftedFile);
        try {
            (void)UndoSnapshots(targets, TUndoConflicts::ucGoOn);
            ADD_FAILURE() << "undone";
        } catch (const ESnapshotOutOfBounds& e) {
            EXPECT_NE(e.Message().find(craftedFile), std::wstring::npos) << e.what();
            EXPECT_NE(e.Message().find(c.Named), std::wstring::npos) << e.what();
        }
        EXPECT_EQ(TestSupport::DumpFolder(victim.Path()), victimBefore);
        EXPECT_EQ(TestSupport::DumpRegistry(HKEY_CURRENT_USER, runKey), runKeyBefore);
        EXPECT_TRUE(run == Machine(ide, root.Path()));
        ASSERT_TRUE(DeleteFileW(craftedFile.c_str()));
    }

    // The genuine run is still there to undo, and undoes as ever.
    ASSERT_TRUE(FolderLinks::RemoveLink(root / L"Lib\\Delphi\\Linked"));
    const TUndoOutcome outcome = UndoSnapshots(TSnapshotUndo::LatestRun(log), TUndoConflicts::ucStop);
    EXPECT_TRUE(outcome.Applied);
    const TMachineState undone = Machine(ide, root.Path());
    EXPECT_EQ(before.Registry, undone.Registry);
    EXPECT_EQ(before.EnvOptions, undone.EnvOptions);
}
