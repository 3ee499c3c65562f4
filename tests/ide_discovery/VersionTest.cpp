// Version numbers, tags, compiler versions, product names and the generation-dependent answers.
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "ide/BCBInstallation.h"
#include "ide/BDSInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/DelphiInstallation.h"
#include "ide/IdeReleaseTable.h"
#include "ide/IdeVersionKey.h"
#include "rtl/Text.h"

#include <set>

// The two answers are separate: a name can pass as a version and still have the number 0.
// Discovery depends on this, as it lists a key named 5.5 with version number 0 but skips Common
// and X1.
TEST(VersionKey, NamesAndWholeNumbers) {
    struct Case {
        const wchar_t* name;
        bool isVersionName;
        int number;
    };
    // Leading zeros and a zero or empty fraction are accepted, so 007.00 gives 7 and 20. gives 20.
    // A fraction other than zero, a second dot or a number too large for an int gives 0;
    // 2147483647 is the largest that fits.
    const Case cases[] = {
        {L"20.0", true, 20},   {L"7", true, 7},         {L"007.00", true, 7}, {L"20.", true, 20},
        {L"5.5", true, 0},     {L"0.5", true, 0},       {L".0", true, 0},     {L".", true, 0},
        {L"1.2.3", true, 0},   {L"1..0", true, 0},      {L"99999999999.0", true, 0},
        {L"2147483647", true, 2147483647},
        {L"Common", false, 0}, {L"X1", false, 0},       {L"", false, 0},      {L"20,0", false, 0},
        {L" 20.0", false, 0},  {L"-1.0", false, 0},     {L"２０.0", false, 0},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.name));
        EXPECT_EQ(IdeVersionKey::IsVersionKeyName(c.name), c.isVersionName);
        // Names that are no version give 0 too, so a result of 0 cannot tell a refused name from
        // one like 5.5.
        EXPECT_EQ(IdeVersionKey::WholeVersionNumber(c.name), c.number);
    }
}

// What discovery makes of one installation: number, tag, compiler version and product name.
TEST(VersionKey, TagsCompilerVersionsAndNamesOfDiscoveredInstallations) {
    struct Case {
        SimulatedIde::Options options;
        int number;
        const wchar_t* tag;
        // Compared exactly with EXPECT_EQ. That works because whole numbers and halves such as
        // 18.5 have an exact float form; a value like 18.1 would be fragile.
        float dcc;
        const wchar_t* name;
    };
    const Case cases[] = {
        {SimulatedIde::Delphi(3), 3, L"d3", 11.0f, L"Delphi"},
        {SimulatedIde::Delphi(7), 7, L"d7", 15.0f, L"Delphi"},
        {SimulatedIde::CppBuilder(6), 6, L"c6", 14.0f, L"C++Builder"},
        {SimulatedIde::Bds(1).WithPersonalities({L"C#Builder"}), 1, L"cs1", 0.0f, L"C#Builder"},
        {SimulatedIde::Bds(2).WithPersonalities({L"Delphi8"}), 2, L"d8", 15.0f, L"Delphi"},
        {SimulatedIde::Bds(3), 3, L"d9", 17.0f, L"Delphi"},
        {SimulatedIde::Bds(4), 4, L"d10", 18.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(5).WithPersonalities({L"Delphi.Win32", L"BCB"}), 5, L"d11", 18.5f, L"RAD Studio"},
        {SimulatedIde::Bds(6), 6, L"d12", 20.0f, L"RAD Studio"},
        {SimulatedIde::Bds(7), 7, L"d14", 21.0f, L"RAD Studio"},
        {SimulatedIde::Bds(8), 8, L"d15", 22.0f, L"RAD Studio"},
        {SimulatedIde::Bds(12), 12, L"d19", 26.0f, L"RAD Studio"},
        {SimulatedIde::Bds(14), 14, L"d20", 27.0f, L"RAD Studio"},
        {SimulatedIde::Bds(19), 19, L"d25", 32.0f, L"RAD Studio"},
        {SimulatedIde::Bds(20), 20, L"d26", 33.0f, L"RAD Studio"},
        {SimulatedIde::Bds(21), 21, L"d27", 34.0f, L"RAD Studio"},
        {SimulatedIde::Bds(22), 22, L"d28", 35.0f, L"RAD Studio"},
        {SimulatedIde::Bds(23), 23, L"d29", 36.0f, L"RAD Studio"},
        {SimulatedIde::Bds(37), 37, L"d37", 37.0f, L"RAD Studio"},
        // Newer than the newest row: its own number and the newest row's rules.
        {SimulatedIde::Bds(38), 38, L"d38", 38.0f, L"RAD Studio"},
        {SimulatedIde::Bds(41), 41, L"d41", 41.0f, L"RAD Studio"},
        // Keys no release uses keep the answers they always had.
        {SimulatedIde::Bds(5).WithVersionKeyName(L"5.5"), 0, L"d6", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(13), 13, L"d19", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(24), 24, L"d30", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(36), 36, L"d42", 0.0f, L"Borland Developer Studio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.tag));
        // Made anew in each pass and removed at its end, so exactly one installation is found each
        // time and index 0 is the one under test.
        SimulatedIde ide(c.options);
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const auto& inst = installations.Installations(0);
        EXPECT_EQ(inst.IDEVersionNumber(), c.number);
        // For keys no release uses the tag is the number plus six: 0 gives d6, 13 gives d19, 24
        // gives d30. So 12 and 13 both end up as d19, and a tag alone does not prove a known
        // release. Above the newest row the number itself is used, as in d38.
        EXPECT_EQ(inst.IDEVersionNumberStr(), c.tag);
        EXPECT_EQ(inst.DCCVersion(), c.dcc);
        // The product name also depends on the personalities, which is why the BDS 5 case asks for
        // both Delphi and C++; with one of them it would carry that product's name.
        EXPECT_EQ(inst.RadToolName(), c.name);
    }
}

// RAD Studio 2007 was also sold as a Delphi-only and a C++Builder-only product.
TEST(VersionKey, Bds5NamesItselfAfterItsOnlyPersonality) {
    {
        SimulatedIde delphiOnly(SimulatedIde::Bds(5).WithPersonalities({L"Delphi.Win32"}));
        TBDSInstallation inst(delphiOnly.ConfigDataLocation());
        // The set is checked before the name because the name follows from it. An extra
        // personality would show here as the cause.
        EXPECT_EQ(inst.Personalities(), TBorPersonalities{bpDelphi32});
        EXPECT_EQ(inst.RadToolName(), L"Delphi");
    }
    {
        // The tools are limited to bcc32.exe because dcc32.exe would add bpDelphi32. With both
        // languages present the name would be RAD Studio.
        SimulatedIde bcbOnly(SimulatedIde::Bds(5).WithPersonalities({L"BCB"}).WithTools({L"bcc32.exe"}));
        TBDSInstallation inst(bcbOnly.ConfigDataLocation());
        EXPECT_EQ(inst.Personalities(), TBorPersonalities{bpBCBuilder32});
        EXPECT_EQ(inst.RadToolName(), L"C++Builder");
    }
}

// The cases sit next to the points where an answer changes: the long path bug ends after BDS 2,
// SupportsNoConfig starts with BDS 4, the MSBuild format with 5 and SupportsPlatform with 9.
// Numbers compare only within one kind: Delphi 7 and C++Builder 6 exceed 4 and still answer like
// older releases.
TEST(VersionKey, GenerationDependentAnswers) {
    struct Case {
        SimulatedIde::Options options;
        bool noConfig;
        bool platform;
        bool longPathBug;
        TCompilerSettingsFormat format;
    };
    const Case cases[] = {
        {SimulatedIde::Delphi(7), false, false, true, csfDOF},
        {SimulatedIde::CppBuilder(6), false, false, true, csfDOF},
        {SimulatedIde::Bds(2), false, false, true, csfBDSProj},
        {SimulatedIde::Bds(3), false, false, false, csfBDSProj},
        {SimulatedIde::Bds(4), true, false, false, csfBDSProj},
        {SimulatedIde::Bds(5), true, false, false, csfMsBuild},
        {SimulatedIde::Bds(8), true, false, false, csfMsBuild},
        {SimulatedIde::Bds(9), true, true, false, csfMsBuild},
    };
    for (const auto& c : cases) {
        SimulatedIde ide(c.options);
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const auto& inst = installations.Installations(0);
        SCOPED_TRACE(Text::ToUtf8(inst.IDEVersionNumberStr()));
        EXPECT_EQ(inst.SupportsNoConfig(), c.noConfig);
        // Not the same as having platform folders: BDS 8 already uses lib\\Win32 but answers false
        // here.
        EXPECT_EQ(inst.SupportsPlatform(), c.platform);
        EXPECT_EQ(inst.LongPathBug(), c.longPathBug);
        EXPECT_EQ(inst.CompilerSettingsFormat(), c.format);
    }
}

// The rows every release had before the table was written down keep their values: the wizard's display name
// and unit scope names, the core IDE module number and the vendor key, read from a discovered installation.
TEST(ReleaseTable, SeedRowsKeepTheirDisplayNamesScopeNamesAndPackageVersions) {
    const std::wstring xe2 =
        L"Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell;System;"
        L"Xml;Data;Datasnap;Web;Soap;Winapi;System.Win";
    // Holds the same names as the list above in another order. The lists are compared as whole
    // texts, so a change in order counts as a difference.
    const std::wstring xe3 =
        L"Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;"
        L"Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell";
    struct Case {
        SimulatedIde::Options options;
        const wchar_t* display;
        // Points at one of the strings declared in this test, which must stay alive as long as the
        // cases. Comparing goes through the pointer to the text.
        const std::wstring* scopes;
        int package;
        const wchar_t* vendor;
    };
    // For releases without unit scope names, and for keys that match no release.
    const std::wstring none;
    const wchar_t* const borland = L"\\SOFTWARE\\Borland\\BDS";
    const wchar_t* const codeGear = L"\\SOFTWARE\\CodeGear\\BDS";
    const wchar_t* const embarcadero = L"\\SOFTWARE\\Embarcadero\\BDS";
    const Case cases[] = {
        {SimulatedIde::Delphi(3), L"Delphi 3", &none, 30, L"\\SOFTWARE\\Borland\\Delphi"},
        {SimulatedIde::Delphi(7), L"Delphi 7", &none, 70, L"\\SOFTWARE\\Borland\\Delphi"},
        {SimulatedIde::CppBuilder(6), L"", &none, 60, L"\\SOFTWARE\\Borland\\C++Builder"},
        {SimulatedIde::Bds(1).WithPersonalities({L"C#Builder"}), L"", &none, 71, borland},
        {SimulatedIde::Bds(2).WithPersonalities({L"Delphi8"}), L"", &none, 71, borland},
        {SimulatedIde::Bds(3), L"Delphi 2005", &none, 90, borland},
        {SimulatedIde::Bds(4), L"Delphi 2006", &none, 100, borland},
        {SimulatedIde::Bds(5), L"Delphi 2007", &none, 100, borland},
        {SimulatedIde::Bds(6), L"Delphi 2009", &none, 120, codeGear},
        {SimulatedIde::Bds(7), L"Delphi 2010", &none, 140, codeGear},
        {SimulatedIde::Bds(8), L"Delphi XE", &none, 150, embarcadero},
        {SimulatedIde::Bds(9), L"Delphi XE2", &xe2, 160, embarcadero},
        {SimulatedIde::Bds(10), L"Delphi XE3", &xe3, 170, embarcadero},
        {SimulatedIde::Bds(12), L"Delphi XE5", &xe3, 190, embarcadero},
        {SimulatedIde::Bds(14), L"Delphi XE6", &xe3, 200, embarcadero},
        {SimulatedIde::Bds(16), L"Delphi XE8", &xe3, 220, embarcadero},
        {SimulatedIde::Bds(17), L"Delphi 10 Seattle", &xe3, 230, embarcadero},
        {SimulatedIde::Bds(18), L"Delphi 10.1 Berlin", &xe3, 240, embarcadero},
        {SimulatedIde::Bds(19), L"Delphi 10.2 Tokyo", &xe3, 250, embarcadero},
        {SimulatedIde::Bds(20), L"Delphi 10.3 Rio", &xe3, 260, embarcadero},
        {SimulatedIde::Bds(21), L"Delphi 10.4 Sydney", &xe3, 270, embarcadero},
        {SimulatedIde::Bds(22), L"Delphi 11 Alexandria", &xe3, 280, embarcadero},
        {SimulatedIde::Bds(23), L"Delphi 12 Athens", &xe3, 290, embarcadero},
        {SimulatedIde::Bds(37), L"Delphi 13 Florence", &xe3, 370, embarcadero},
        {SimulatedIde::Bds(38), L"RAD Studio 38.0", &xe3, 380, embarcadero},
        {SimulatedIde::Bds(13), L"", &none, 0, embarcadero},
        {SimulatedIde::Bds(30), L"", &none, 0, embarcadero},
    };
    for (const auto& c : cases) {
        SimulatedIde ide(c.options);
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const TIdeRelease& release = installations.Installations(0).Release();
        SCOPED_TRACE(Text::ToUtf8(release.Tag));
        EXPECT_EQ(release.DisplayName, c.display);
        EXPECT_EQ(release.UnitScopeNames, *c.scopes);
        EXPECT_EQ(release.PackageVersion, c.package);
        EXPECT_EQ(release.VendorKey, c.vendor);
        // A package version of 0 marks a key that matches no release, such as 13 or 30. BDS 38 has
        // no row of its own but takes the newest row's rules and gets 380, so it counts as known.
        EXPECT_EQ(release.Known, c.package != 0);
    }
}

// The rows themselves: one per release and kind, with facts that hold together. A new release is one more
// row, so these are the mistakes a new row can bring.
TEST(ReleaseTable, RowsAreUniqueAndConsistent) {
    // The kind is part of the key because numbers repeat between kinds: 7 is both a Delphi and a
    // BDS release. Tags and display names, in contrast, must be unique over the whole table.
    std::set<std::pair<int, int>> keys;
    std::set<std::wstring> tags, displayNames;
    for (const TIdeRelease& row : IdeReleaseTable::Rows()) {
        SCOPED_TRACE(Text::ToUtf8(row.Tag));
        // insert returns a pair whose second member is false when the element was already there,
        // so a duplicate fails at the row that repeats it.
        EXPECT_TRUE(keys.insert({static_cast<int>(row.Kind), row.VersionKey}).second) << "two rows for one key";
        EXPECT_TRUE(tags.insert(row.Tag).second) << "two rows with one tag";
        // Empty display names are left out, since more than one row has none and they would count
        // as duplicates.
        if (!row.DisplayName.empty()) { EXPECT_TRUE(displayNames.insert(row.DisplayName).second); }
        EXPECT_TRUE(row.Known);
        // The tags go from d12 for BDS 6 straight to d14 for BDS 7, so no row may carry the number
        // between them.
        EXPECT_NE(row.Tag, L"d13");
        // In the BDS line the symbol names the compiler version, apart from Delphi 8, whose compiler version
        // keeps its historical value (C#Builder has none).
        if (row.Kind == brBorlandDevStudio && row.CompilerVersion > 0 && row.Tag != L"d8") {
            // Ten times the version, rounded: 18.5 gives 185.5, cut to 185 and so VER185; 33.0
            // gives VER330. Without the added half, a product that falls just short of a whole
            // number would be cut to one less.
            EXPECT_EQ(row.CompilerSymbol, L"VER" + std::to_wstring(static_cast<int>(row.CompilerVersion * 10 + 0.5f)));
        }
        // Every release the wizard offers builds for Win32.
        if (!row.DisplayName.empty()) { EXPECT_TRUE(row.Platforms.Contains(bpWin32)); }
        // A 64-bit IDE loads Win64 packages, so only a release that builds for Win64 can ship one.
        if (row.Ships64BitIde) { EXPECT_TRUE(row.Platforms.Contains(bpWin64)); }
    }
    // Has to change when a newer BDS row is added. The newest row also supplies the rules for
    // higher version keys, so the cases for 38 and 41 above depend on which row this is.
    EXPECT_EQ(IdeReleaseTable::NewestBdsRelease().Tag, L"d37");
}

// A 64-bit IDE is there when the release ships one and the machine key's App64 names it or bin64\bds.exe
// exists; Delphi 12.0 and 12.1 have none, Delphi 11 ships none even with a file of that name.
TEST(ReleaseTable, SixtyFourBitIdeIsFoundByApp64OrBin64) {
    struct Case {
        SimulatedIde::Options options;
        bool has;
        // Empty where no 64-bit IDE is expected. The App64 case uses a file name other than
        // bds.exe, which shows that the name comes from the registry value and not from the fixed
        // bin64 path.
        const wchar_t* file;  // under RootDir
    };
    const Case cases[] = {
        {SimulatedIde::Bds(23), false, L""},
        {SimulatedIde::Bds(23).With64BitIde(), true, L"\\bin64\\bds.exe"},
        {SimulatedIde::Bds(23).With64BitIdeByApp64(), true, L"\\bin64\\bds64.exe"},
        {SimulatedIde::Bds(37).With64BitIde(), true, L"\\bin64\\bds.exe"},
        {SimulatedIde::Bds(38).With64BitIde(), true, L"\\bin64\\bds.exe"},
        {SimulatedIde::Bds(22).With64BitIde(), false, L""},
        {SimulatedIde::Bds(20).With64BitIdeByApp64(), false, L""},
    };
    for (const auto& c : cases) {
        SimulatedIde ide(c.options);
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const auto& inst = installations.Installations(0);
        SCOPED_TRACE(Text::ToUtf8(inst.IDEVersionNumberStr()));
        EXPECT_EQ(inst.Has64BitIde(), c.has);
        EXPECT_EQ(inst.Ide64FileName(), c.has ? ide.RootDir() + c.file : L"");
        // HasIdeFor asks which IDE can be started, not which targets can be built. Win64 follows
        // Has64BitIde, Win32 is true in each case, and OS X is false even for releases with an OS
        // X compiler.
        EXPECT_EQ(inst.HasIdeFor(bpWin64), c.has);
        EXPECT_TRUE(inst.HasIdeFor(bpWin32));
        EXPECT_FALSE(inst.HasIdeFor(bpOSX32));
    }
    // An App64 that names a missing file is no 64-bit IDE.
    SimulatedIde missing(SimulatedIde::Bds(23).WithMachineValue(L"", L"App64", L"C:\\Nowhere\\bds.exe"));
    TBDSInstallation inst(missing.ConfigDataLocation());
    EXPECT_FALSE(inst.Has64BitIde());
}
