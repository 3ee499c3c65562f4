// The removal on real installations: the three path lists of a platform and the registered packages, read
// and written through the IDE layer (registry and EnvOptions.proj).
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BorRADToolIdePackages.h"
#include "ide/BorRADToolInstallations.h"
#include "platform/Registry.h"
#include "rtl/Text.h"
#include "install/OldInstallationRemoval.h"

using namespace OldInstallationRemoval;

namespace {

// Reads a text value under HKEY_CURRENT_USER. A missing key and a missing value come back as two
// different marker texts, so a test can tell both from a value that is there but empty.
std::wstring UserValue(const std::wstring& key, const std::wstring& name) {
    auto k = RegKey::TryOpen(HKEY_CURRENT_USER, key);
    if (!k) return L"<no key>";
    auto v = k->TryReadString(name);
    return v ? *v : L"<no value>";
}

// The reference points into the list passed in, so that list must outlive it. A wrong count is
// reported, but the call still goes on to index 0.
TBorRADToolInstallation& Only(TBorRADToolInstallations& all) {
    EXPECT_EQ(1, all.Count());
    return all.Installations(0);
}

}  // namespace

// The fragment is in lower case and still takes out the TUniTarvex entry, while the empty entry
// and the closing separator stay. The browsing path has no match and must come back as it was,
// with $(DELPHI) unexpanded.
TEST(RemoveByFragment, PurgesTheThreeListsOfDelphi7AndWritesThemBackEvenUnchanged) {
    SimulatedIde d7(SimulatedIde::Delphi(7)
                        .WithUserValue(L"Library", L"Search Path", L"C:\\A;C:\\Comp\\TUniTarvex\\Lib;;C:\\B;")
                        .WithUserValue(L"Library", L"Browsing Path", L"$(DELPHI)\\Source\\Vcl;C:\\B"));
    TBorRADToolInstallations all;
    RemoveByFragment(Only(all), L"tunitarvex", bpWin32);
    const std::wstring key = d7.ConfigDataLocation();
    EXPECT_EQ(L"C:\\A;;C:\\B;", UserValue(key + L"\\Library", L"Search Path"));
    EXPECT_EQ(L"$(DELPHI)\\Source\\Vcl;C:\\B", UserValue(key + L"\\Library", L"Browsing Path"));
    // A list that was missing is written back as the empty list.
    EXPECT_EQ(L"", UserValue(key + L"\\Debugging", L"Debug DCUs Path"));
}

// The fragment may sit in a folder name, at the start of a file name or in its middle, as in
// dclUniTarvexExtra.bpl. Three of the four packages match, and they must go both from the list in
// memory and from the registry.
TEST(RemoveByFragment, RemovesEveryMatchingRegisteredPackage) {
    SimulatedIde rio(SimulatedIde::Bds(20)
                         .WithKnownPackage(L"C:\\Comp\\TUniTarvex\\Lib\\TUniTarvex25.bpl", L"a")
                         .WithKnownPackage(L"$(BDSCOMMONDIR)\\Bpl\\TUniTarvex26.bpl", L"b")
                         .WithKnownPackage(L"D:\\outros\\dclUniTarvexExtra.bpl", L"c")
                         .WithKnownPackage(L"$(BDS)\\bin\\dclusr260.bpl", L"Pacote do usuário"));
    TBorRADToolInstallations all;
    TBorRADToolInstallation& inst = Only(all);
    ASSERT_EQ(4, inst.IdePackages().Count());
    RemoveByFragment(inst, L"UniTarvex", bpWin32);
    ASSERT_EQ(1, inst.IdePackages().Count());
    // Compares only the end of the path, so it holds whether or not the list expands $(BDS). The
    // registry check below is stricter: there the value name must still carry the macro.
    EXPECT_TRUE(Text::EndsWith(inst.IdePackages().PackageFileNames(0), L"\\bin\\dclusr260.bpl"));
    auto known = RegKey::TryOpen(HKEY_CURRENT_USER, rio.ConfigDataLocation() + L"\\Known Packages");
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(std::vector<std::wstring>{L"$(BDS)\\bin\\dclusr260.bpl"}, known->ValueNames());
}

TEST(RemoveByFragment, OnBds20TheChosenPlatformsListsChangeInTheRegistryAndEnvOptions) {
    SimulatedIde rio(SimulatedIde::Bds(20).WithTools({L"dcc32.exe", L"dcc64.exe"}));
    TBorRADToolInstallations all;
    TBorRADToolInstallation& inst = Only(all);
    // Taken before any change, to show at the end that a run for Win64 leaves the Win32 list
    // alone.
    const std::wstring win32Before = inst.GetRawLibrarySearchPath(bpWin32);
    // Appended to the existing list, so the matching entry stands among others; the debug list
    // below holds nothing else and must end up empty.
    inst.SetRawLibrarySearchPath(bpWin64, inst.GetRawLibrarySearchPath(bpWin64) + L";C:\\Comp\\CloudTarvex\\Lib");
    inst.SetRawDebugDCUPath(bpWin64, L"C:\\Comp\\CloudTarvex\\Debug");
    RemoveByFragment(inst, L"CloudTarvex", bpWin64);

    // A second list of installations reads the settings afresh, so the checks see what was stored
    // and not what the first object still holds.
    TBorRADToolInstallations again;
    TBorRADToolInstallation& reread = Only(again);
    EXPECT_EQ(std::wstring::npos, reread.GetRawLibrarySearchPath(bpWin64).find(L"CloudTarvex"));
    EXPECT_EQ(L"", reread.GetRawDebugDCUPath(bpWin64));
    EXPECT_EQ(win32Before, reread.GetRawLibrarySearchPath(bpWin32));
    EXPECT_EQ(std::wstring::npos, UserValue(rio.ConfigDataLocation() + L"\\Library\\Win64", L"Search Path").find(L"CloudTarvex"));
    EXPECT_EQ(std::wstring::npos, Text::FromUtf8(TestSupport::ReadFileBytes(rio.EnvOptionsPath())).find(L"CloudTarvex"));
}

// The search path holds an entry that matches, so finding it untouched shows that the platform is
// refused before anything is written.
TEST(RemoveByFragment, AnInstallationThatCannotBuildForThePlatformChangesNothing) {
    SimulatedIde d7(SimulatedIde::Delphi(7).WithUserValue(L"Library", L"Search Path", L"C:\\TUniTarvex"));
    TBorRADToolInstallations all;
    try {
        RemoveByFragment(Only(all), L"UniTarvex", bpWin64);
        // Reached only when the call returns normally. An exception of another type is not caught
        // here and fails the test by itself.
        ADD_FAILURE() << "no error";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(L"This installation cannot generate binaries for an unknown platform", e.Message());
    }
    EXPECT_EQ(L"C:\\TUniTarvex", UserValue(d7.ConfigDataLocation() + L"\\Library", L"Search Path"));
}

// Each run cleans only the package list of the IDE it installs into; the path lists stay per platform.
TEST(RemoveByFragment, CleansOnlyThePackageListOfTheIdeThatLoadsThePlatformsPackages) {
    struct Case {
        const char* name;
        SimulatedIde::Options options;
        TBDSPlatform platform;
        bool removedFrom32;
        bool removedFrom64;
    };
    // Builds new options on each call, so adding the 64-bit IDE to one case does not reach the
    // others. Both package lists hold a file of the same name, and the data "32" and "64" tells
    // which entry survived.
    auto athens = [] {
        return SimulatedIde::Bds(23)
            .WithTools({L"dcc32.exe", L"dcc64.exe"})
            .WithKnownPackage(L"C:\\Lib\\LibD29\\TUniTarvex29.bpl", L"32")
            .WithKnownPackage64(L"C:\\Lib\\LibD29x64\\TUniTarvex29.bpl", L"64");
    };
    // A Win64 run without a 64-bit IDE has no IDE that loads its packages, so neither list may
    // lose its entry; in particular it must not fall back on the 32-bit one.
    const Case cases[] = {
        {"Win32", athens().With64BitIde(), bpWin32, true, false},
        {"Win64 with a 64-bit IDE", athens().With64BitIde(), bpWin64, false, true},
        {"Win64 without a 64-bit IDE (compile only)", athens(), bpWin64, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so that the next pass again finds exactly one
        // installation, as Only expects.
        SimulatedIde ide(c.options);
        TBorRADToolInstallations all;
        RemoveByFragment(Only(all), L"UniTarvex", c.platform);
        const std::wstring key = ide.ConfigDataLocation();
        // A removed package shows as the marker for a missing value, which also proves that the
        // key itself is still there.
        EXPECT_EQ(c.removedFrom32 ? L"<no value>" : L"32", UserValue(key + L"\\Known Packages", L"C:\\Lib\\LibD29\\TUniTarvex29.bpl"));
        EXPECT_EQ(c.removedFrom64 ? L"<no value>" : L"64",
                  UserValue(key + L"\\Known Packages x64", L"C:\\Lib\\LibD29x64\\TUniTarvex29.bpl"));
    }
}
