// The IDE's package registry: "Known Packages" with the disabled marks of "Disabled Packages".
#include <gtest/gtest.h>

#include <map>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/BDSInstallation.h"
#include "ide/BorRADToolIdePackages.h"
#include "ide/DelphiInstallation.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace {
// The values of a per-user section as name -> text.
std::map<std::wstring, std::wstring> Section(const SimulatedIde& ide, const wchar_t* section) {
    // Names stay as stored, with variables such as $(BDSBIN) unexpanded, so a test can tell which
    // form of a path is in the registry. A missing key gives an empty map, so callers cannot tell
    // a deleted section from an empty one.
    std::map<std::wstring, std::wstring> values;
    auto key = RegKey::TryOpen(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\" + section);
    if (key)
        for (const auto& value : key->Values()) values[value.Name] = value.AsText();
    return values;
}

// Collects the names as the package object presents them, with variables expanded and in its own
// order. Comparing this with Section() checks that the object's list and the registry agree after
// a change.
std::vector<std::wstring> FileNames(TBorRADToolIdePackages& packages) {
    std::vector<std::wstring> names;
    for (int i = 0; i < packages.Count(); ++i) names.push_back(packages.PackageFileNames(i));
    return names;
}
}  // namespace

TEST(IdePackages, RemovesARegistrationStoredWithVariablesByItsExpandedName) {
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithEnvironmentVariable(L"BDSBIN", L"C:\\IDE\\bin")
                         .WithKnownPackage(L"$(BDSBIN)\\dclX260.bpl", L"X components")
                         .WithKnownPackage(L"C:\\Other\\dclY260.bpl", L"Y components"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = bds.IdePackages();
    ASSERT_EQ(packages.Count(), 2);
    EXPECT_EQ(FileNames(packages), (std::vector<std::wstring>{L"C:\\IDE\\bin\\dclX260.bpl", L"C:\\Other\\dclY260.bpl"}));

    // The argument differs from the stored name in two ways: the variable is expanded and the
    // letter case is changed. The match has to use the expanded name, while the deletion has to
    // use the stored name $(BDSBIN)\dclX260.bpl, or the value would stay in the registry.
    EXPECT_TRUE(packages.RemovePackage(L"c:\\ide\\BIN\\dclx260.BPL"));

    EXPECT_EQ(Section(ide, L"Known Packages"),
              (std::map<std::wstring, std::wstring>{{L"C:\\Other\\dclY260.bpl", L"Y components"}}));
    // The same object is asked again without being reopened, so its list must follow the removal.
    EXPECT_EQ(FileNames(packages), (std::vector<std::wstring>{L"C:\\Other\\dclY260.bpl"}));
}

TEST(IdePackages, TwoRegistrationsOfOneFileAreRemovedOnePerCallInSortedOrder) {
    // With QZBIN set to C:\Pkgs, both stored names expand to C:\Pkgs\dclQZ.bpl. They remain two
    // registry values and therefore two entries, told apart only by their descriptions.
    SimulatedIde ide(SimulatedIde::Delphi(7)
                         .WithEnvironmentVariable(L"QZBIN", L"C:\\Pkgs")
                         .WithKnownPackage(L"C:\\Pkgs\\dclQZ.bpl", L"stored plainly")
                         .WithKnownPackage(L"$(QZBIN)\\dclQZ.bpl", L"stored with a variable"));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = d7.IdePackages();
    ASSERT_EQ(packages.Count(), 2);
    // Taken before the removal. If the first call removes entry 0, the former entry 1 moves down
    // to index 0 and must carry this description.
    const std::wstring second = packages.PackageDescriptions(1);

    EXPECT_TRUE(packages.RemovePackage(L"C:\\Pkgs\\dclQZ.bpl"));
    ASSERT_EQ(packages.Count(), 1);
    EXPECT_EQ(packages.PackageDescriptions(0), second);
    EXPECT_EQ(Section(ide, L"Known Packages").size(), 1u);

    EXPECT_TRUE(packages.RemovePackage(L"C:\\Pkgs\\dclQZ.bpl"));
    EXPECT_EQ(packages.Count(), 0);
    EXPECT_TRUE(Section(ide, L"Known Packages").empty());
    // Both registrations are gone by now, so a third call finds nothing and reports false.
    EXPECT_FALSE(packages.RemovePackage(L"C:\\Pkgs\\dclQZ.bpl"));
}

TEST(IdePackages, RemovingWhileWalkingFromTheTopMeetsEveryEntryOnce) {
    SimulatedIde ide(SimulatedIde::Delphi(7)
                         .WithKnownPackage(L"C:\\P\\dclQZCore.bpl", L"a")
                         .WithKnownPackage(L"C:\\P\\dclOther.bpl", L"b")
                         .WithKnownPackage(L"C:\\P\\dclQZDb.bpl", L"c")
                         .WithKnownPackage(L"C:\\P\\dclAnother.bpl", L"d")
                         .WithKnownPackage(L"C:\\P\\dclQZWeb.bpl", L"e"));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = d7.IdePackages();
    std::vector<std::wstring> all = FileNames(packages);
    ASSERT_EQ(all.size(), 5u);

    std::vector<std::wstring> met;
    // Removing entry i shifts only the entries above it, which have already been visited. Walking
    // upwards would skip some: after removing dclQZCore at index 2, dclQZDb would move to index 2
    // while the loop went on to 3.
    for (int i = packages.Count() - 1; i >= 0; --i) {
        // A copy of the name is kept, because it is still needed as the argument while
        // RemovePackage changes the list it came from.
        const std::wstring name = packages.PackageFileNames(i);
        met.push_back(name);
        if (name.find(L"QZ") != std::wstring::npos) {
            EXPECT_TRUE(packages.RemovePackage(name));
        }
    }

    // The walk collected the names from last to first, so both vectors are put into the same order
    // before they are compared. A skipped or repeated entry would still make them differ.
    std::sort(met.begin(), met.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(met, all);
    EXPECT_EQ(FileNames(packages), (std::vector<std::wstring>{L"C:\\P\\dclAnother.bpl", L"C:\\P\\dclOther.bpl"}));
}

TEST(IdePackages, AddPackageClearsADisabledEntryWrittenInAnotherFormOfThePath) {
    TestSupport::TempFolder folder(L"pkgs");
    // The base name is longer than eight characters, so an 8.3 name has to differ from it. The
    // file is created first because Windows gives short names only for files that exist.
    const std::wstring longName = folder.Path() + L"\\dclQZComponents260.bpl";
    TestSupport::WriteFileBytes(longName, "MZ package");
    const std::wstring shortName = Text::UpperCaseAscii(FileSystem::ShortPathName(longName));
    // The short form was turned to upper case, so a comparison that minds letter case would find a
    // difference even where the volume makes no 8.3 names. Ignoring case stops the test there,
    // since it would have no second form of the path to work with.
    ASSERT_FALSE(Text::SameText(shortName, longName)) << "no 8.3 name: " << Text::ToUtf8(shortName);
    const std::wstring otherLong = folder.Path() + L"\\dclQZDatabaseComponents260.bpl";
    TestSupport::WriteFileBytes(otherLong, "MZ package");

    // The two files are disabled under different spellings, one as an upper-case 8.3 path and one
    // through $(QZPKG). The third entry names another file and must survive both additions.
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithEnvironmentVariable(L"QZPKG", folder.Path())
                         .WithKnownPackage(shortName, L"old registration")
                         .WithDisabledPackage(shortName, L"QZ components")
                         .WithDisabledPackage(L"$(QZPKG)\\dclQZDatabaseComponents260.bpl", L"QZ database")
                         .WithDisabledPackage(L"C:\\Elsewhere\\dclUnrelated.bpl", L"unrelated"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = bds.IdePackages();
    ASSERT_EQ(packages.Count(), 1);
    EXPECT_TRUE(packages.PackageDisabled(0));  // the same stored name in both lists

    // The long name is not the text stored in "Disabled Packages", so clearing the mark requires
    // recognising both spellings as one file.
    EXPECT_TRUE(packages.AddPackage(longName, L"QZ components"));
    EXPECT_TRUE(packages.AddPackage(otherLong, L"QZ database"));

    EXPECT_EQ(Section(ide, L"Disabled Packages"),
              (std::map<std::wstring, std::wstring>{{L"C:\\Elsewhere\\dclUnrelated.bpl", L"unrelated"}}));
    // The old registration under the short name is not replaced: it counts beside the two long
    // names, which makes three. None of them may still be marked, the old one included.
    ASSERT_EQ(packages.Count(), 3);
    for (int i = 0; i < packages.Count(); ++i) EXPECT_FALSE(packages.PackageDisabled(i)) << i;
}

TEST(IdePackages, AddingAgainReplacesTheDescription) {
    SimulatedIde ide(SimulatedIde::Delphi(7));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = d7.IdePackages();
    EXPECT_TRUE(packages.AddPackage(L"C:\\B\\Foo70.bpl", L"first"));
    // The path is the name of the registry value and the description is its data, so adding the
    // same path again overwrites the data and creates no second entry.
    EXPECT_TRUE(packages.AddPackage(L"C:\\B\\Foo70.bpl", L"second"));
    ASSERT_EQ(packages.Count(), 1);
    EXPECT_EQ(packages.PackageDescriptions(0), L"second");
    EXPECT_EQ(Section(ide, L"Known Packages"), (std::map<std::wstring, std::wstring>{{L"C:\\B\\Foo70.bpl", L"second"}}));
}

TEST(IdePackages, ListsSortedEntriesWithNonEmptyDescriptionsAndCollapsedBackslashes) {
    // In the registry this name is C:\Z\\zeta.bpl with a doubled backslash; the list below must
    // show it with a single one.
    SimulatedIde ide(SimulatedIde::Delphi(7)
                         .WithKnownPackage(L"C:\\Z\\\\zeta.bpl", L"Zeta")
                         .WithKnownPackage(L"C:\\A\\alpha.bpl", L"Alpha")
                         .WithKnownPackage(L"C:\\E\\empty.bpl", L"")
                         .WithDisabledPackage(L"c:\\a\\ALPHA.bpl", L"Alpha"));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = d7.IdePackages();

    // Three values are registered, but the one with an empty description is not listed.
    ASSERT_EQ(packages.Count(), 2);
    EXPECT_EQ(FileNames(packages), (std::vector<std::wstring>{L"C:\\A\\alpha.bpl", L"C:\\Z\\zeta.bpl"}));
    // The disabled entry is spelled c:\a\ALPHA.bpl, so the two lists must be matched without
    // regard to letter case.
    EXPECT_TRUE(packages.PackageDisabled(0));
    EXPECT_FALSE(packages.PackageDisabled(1));
    // With two entries the valid indexes are 0 and 1. Index 2 is the first one past the end and -1
    // the first one below, and both must raise instead of returning a default.
    EXPECT_THROW(packages.PackageFileNames(2), EListError);
    EXPECT_THROW(packages.PackageDisabled(-1), EListError);

    // The entry without description cannot be removed; neither can an unregistered file.
    const auto before = Section(ide, L"Known Packages");
    EXPECT_FALSE(packages.RemovePackage(L"C:\\E\\empty.bpl"));
    EXPECT_FALSE(packages.RemovePackage(L"C:\\Nowhere\\none.bpl"));
    // A refused removal must write nothing, so the whole section is compared and not just its
    // size.
    EXPECT_EQ(Section(ide, L"Known Packages"), before);
}

TEST(IdePackages, RemovalLeavesIdePackagesAndExpertsAlone) {
    // The same file appears in three sections. Under "Experts" its path is the data and not the
    // value name, so both places where a path can stand are covered.
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithKnownPackage(L"C:\\P\\dclQZ.bpl", L"QZ")
                         .WithUserValue(L"Known IDE Packages", L"C:\\P\\dclQZ.bpl", L"QZ")
                         .WithUserValue(L"Experts", L"QZExpert", L"C:\\P\\dclQZ.bpl"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    EXPECT_TRUE(bds.IdePackages().RemovePackage(L"C:\\P\\dclQZ.bpl"));
    EXPECT_TRUE(Section(ide, L"Known Packages").empty());
    EXPECT_EQ(Section(ide, L"Known IDE Packages").size(), 1u);
    EXPECT_EQ(Section(ide, L"Experts").size(), 1u);
}

TEST(IdePackages, ValuesOfOtherTypesAreSkippedAndTheRestStillWorks) {
    // One REG_DWORD or REG_MULTI_SZ in any of the lists used to make every package-registry call raise.
    auto odd = [](const wchar_t* section, const wchar_t* name, DWORD type) {
        SimulatedIde::Value v;
        v.Section = section;
        v.Name = name;
        v.Type = type;
        v.Number = 1;
        // The length is given because the text contains zero bytes; without it the string would
        // end after the "x". Read as UTF-16, the six bytes are "x", its terminator and the
        // terminator of the list, which is a well-formed REG_MULTI_SZ with one string.
        v.Bytes = std::string("x\0\0\0\0\0", 6);
        return v;
    };
    // REG_EXPAND_SZ is a text type too, so this value must be listed, unlike the ones made by
    // odd().
    SimulatedIde::Value expandable;
    expandable.Section = L"Known Packages";
    expandable.Name = L"C:\\Pkgs\\dclExpand.bpl";
    expandable.Type = REG_EXPAND_SZ;
    expandable.Text = L"Expandable";
    SimulatedIde ide(SimulatedIde::Bds(20)
                         .WithValue(expandable)
                         .WithKnownPackage(L"C:\\Pkgs\\dclQZ.bpl", L"QZ")
                         .WithValue(odd(L"Known Packages", L"C:\\Pkgs\\dclNumber.bpl", REG_DWORD))
                         .WithValue(odd(L"Known Packages", L"C:\\Pkgs\\dclList.bpl", REG_MULTI_SZ))
                         .WithValue(odd(L"Known IDE Packages", L"C:\\IDE\\coreide.bpl", REG_DWORD))
                         .WithValue(odd(L"Experts", L"C:\\IDE\\expert.dll", REG_BINARY))
                         .WithValue(odd(L"Disabled Packages", L"C:\\Pkgs\\dclQZ.bpl", REG_DWORD)));
    TBDSInstallation bds(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = bds.IdePackages();
    // Four values are in "Known Packages", but only the two text ones appear. This order also puts
    // dclQZ.bpl at index 1, which the next check relies on.
    EXPECT_EQ(FileNames(packages), (std::vector<std::wstring>{L"C:\\Pkgs\\dclExpand.bpl", L"C:\\Pkgs\\dclQZ.bpl"}));
    EXPECT_FALSE(packages.PackageDisabled(1));  // the DWORD in "Disabled Packages" marks nothing
    EXPECT_TRUE(packages.RemovePackage(L"C:\\Pkgs\\dclQZ.bpl"));
    EXPECT_TRUE(packages.AddPackage(L"C:\\Pkgs\\dclNew.bpl", L"New"));
    EXPECT_EQ(FileNames(packages), (std::vector<std::wstring>{L"C:\\Pkgs\\dclExpand.bpl", L"C:\\Pkgs\\dclNew.bpl"}));
    // The values of other types are left where they are.
    auto key = RegKey::Open(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Known Packages");
    EXPECT_TRUE(key.ValueExists(L"C:\\Pkgs\\dclNumber.bpl"));
    EXPECT_TRUE(key.ValueExists(L"C:\\Pkgs\\dclList.bpl"));
}

TEST(IdePackages, ALongRegistryIsReadAndChangedCorrectly) {
    // Thousands of registrations, as years of installs leave behind.
    SimulatedIde ide(SimulatedIde::Bds(20).WithEnvironmentVariable(L"QZLIB", L"C:\\Lib"));
    {
        // The values are written directly, before the installation object exists, and the block
        // closes both keys before the lists are read.
        const RegKey known = RegKey::Create(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Known Packages");
        const RegKey disabled = RegKey::Create(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Disabled Packages");
        for (int i = 0; i < 4000; ++i) {
            // The four-digit padding makes alphabetical order equal numeric order, so index i is
            // package i. Without it, dcl10 would sort before dcl2 and the index checks below would
            // not hold.
            known.WriteString(Text::Format(L"$(QZLIB)\\dcl%04d.bpl", i), Text::Format(L"Package %d", i));
            // Even numbers are disabled, which gives 2000 entries; this is why index 0 is marked
            // and index 1 is not.
            if (i % 2 == 0) disabled.WriteString(Text::Format(L"$(QZLIB)\\dcl%04d.bpl", i), L"off");
        }
    }
    TBDSInstallation bds(ide.ConfigDataLocation());
    TBorRADToolIdePackages& packages = bds.IdePackages();
    ASSERT_EQ(packages.Count(), 4000);
    EXPECT_TRUE(packages.PackageDisabled(0));
    EXPECT_FALSE(packages.PackageDisabled(1));
    EXPECT_EQ(packages.PackageFileNames(3999), L"C:\\Lib\\dcl3999.bpl");
    EXPECT_TRUE(packages.RemovePackage(L"c:\\lib\\DCL3998.bpl"));  // also clears its disabled entry
    EXPECT_FALSE(packages.RemovePackage(L"C:\\Lib\\dcl9999.bpl"));
    // Only the first of the two calls found its package, so 4000 becomes 3999.
    EXPECT_EQ(packages.Count(), 3999);
    // Package 3998 is even and was therefore disabled; removing it takes the 2000 disabled entries
    // down to 1999.
    EXPECT_EQ(Section(ide, L"Disabled Packages").size(), 1999u);
    EXPECT_EQ(Section(ide, L"Known Packages").count(L"$(QZLIB)\\dcl3998.bpl"), 0u);
}

// The 64-bit IDE keeps its own lists: a change to one IDE's lists leaves the other's alone, and a package
// disabled in one IDE is marked only in that IDE's view.
TEST(IdePackages, The64BitIdeHasListsOfItsOwn) {
    SimulatedIde ide(SimulatedIde::Bds(37)
                         .With64BitIde()
                         .WithKnownPackage(L"C:\\Lib\\dclQZ370.bpl", L"QZ for the 32-bit IDE")
                         .WithDisabledPackage(L"C:\\Lib\\dclQZ370.bpl", L"off in the 32-bit IDE")
                         .WithKnownPackage64(L"C:\\Lib64\\dclQZ370.bpl", L"QZ for the 64-bit IDE")
                         .WithKnownPackage64(L"C:\\Lib64\\dclOther370.bpl", L"Other"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    TBorRADToolIdePackages& ide32 = bds.IdePackages(bpWin32);
    TBorRADToolIdePackages& ide64 = bds.IdePackages(bpWin64);
    // Leaving out the platform means bpWin32 and yields the same object, not a second one with a
    // list of its own that could go stale.
    EXPECT_EQ(&ide32, &bds.IdePackages());
    EXPECT_EQ(ide64.KnownPackagesSection(), L"Known Packages x64");
    EXPECT_EQ(ide64.DisabledPackagesSection(), L"Disabled Packages x64");
    EXPECT_EQ(FileNames(ide32), std::vector<std::wstring>{L"C:\\Lib\\dclQZ370.bpl"});
    EXPECT_TRUE(ide32.PackageDisabled(0));
    EXPECT_EQ(FileNames(ide64), (std::vector<std::wstring>{L"C:\\Lib64\\dclOther370.bpl", L"C:\\Lib64\\dclQZ370.bpl"}));
    EXPECT_FALSE(ide64.PackageDisabled(1));

    EXPECT_TRUE(ide64.RemovePackage(L"C:\\Lib64\\dclQZ370.bpl"));
    EXPECT_FALSE(ide64.RemovePackage(L"C:\\Lib\\dclQZ370.bpl"));  // the 32-bit IDE's package is not in this list
    // This exact path is registered and disabled for the 32-bit IDE. Adding it here must neither
    // clear that mark nor change that description, which the section checks below confirm.
    EXPECT_TRUE(ide64.AddPackage(L"C:\\Lib\\dclQZ370.bpl", L"now also in the 64-bit IDE"));

    EXPECT_EQ(Section(ide, L"Known Packages"),
              (std::map<std::wstring, std::wstring>{{L"C:\\Lib\\dclQZ370.bpl", L"QZ for the 32-bit IDE"}}));
    EXPECT_EQ(Section(ide, L"Disabled Packages").size(), 1u);  // adding to the 64-bit IDE enables nothing in the other
    EXPECT_EQ(Section(ide, L"Known Packages x64"),
              (std::map<std::wstring, std::wstring>{{L"C:\\Lib64\\dclOther370.bpl", L"Other"},
                                                    {L"C:\\Lib\\dclQZ370.bpl", L"now also in the 64-bit IDE"}}));
}

TEST(IdePackages, ThereIsNo64BitListWithoutA64BitIde) {
    // A 64-bit list is present in the registry, but With64BitIde() is not called. The leftover
    // section alone must not make the list available.
    SimulatedIde ide(SimulatedIde::Bds(23).WithKnownPackage64(L"C:\\Lib64\\dclQZ290.bpl", L"left by someone"));
    TBDSInstallation bds(ide.ConfigDataLocation());
    // A try block is used because the message is checked as well as the type. If nothing is
    // thrown, FAIL records the error and leaves the test, so the last check does not run.
    try {
        bds.IdePackages(bpWin64);
        FAIL() << "a 64-bit package list without a 64-bit IDE";
    } catch (const EBorRADException& e) {
        EXPECT_EQ(e.Message(), L"This installation has no 64-bit IDE");
    }
    // A platform other than the two Windows ones has no IDE package list either, and asking for it
    // raises the same exception type.
    EXPECT_THROW(bds.IdePackages(bpOSX32), EBorRADException);
}
