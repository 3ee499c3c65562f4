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

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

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
        // Keys no release uses keep their generic answers, under a tag of the kind and the key as written, which
        // no release has (BDS 13.0 is not XE5's d19, Delphi 8.0 not Delphi 8's d8, 5.5 not Delphi 6's d6).
        {SimulatedIde::Bds(5).WithVersionKeyName(L"5.5"), 0, L"bds5.5", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(13), 13, L"bds13.0", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(24), 24, L"bds24.0", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(36), 36, L"bds36.0", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Delphi(8), 8, L"delphi8.0", 16.0f, L"Delphi"},
        {SimulatedIde::CppBuilder(2), 2, L"bcb2.0", 10.0f, L"C++Builder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.tag));
        SimulatedIde ide(c.options);
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const auto& inst = installations.Installations(0);
        EXPECT_EQ(inst.IDEVersionNumber(), c.number);
        EXPECT_EQ(inst.IDEVersionNumberStr(), c.tag);
        EXPECT_EQ(inst.DCCVersion(), c.dcc);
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

// Discovery hands an installation the row of its version key, and a key no release uses a release that is not
// offered and names no package version.
TEST(ReleaseTable, DiscoveryFindsTheRowOfTheVersionKey) {
    for (const TIdeRelease& row : IdeReleaseTable::Rows()) {
        SCOPED_TRACE(Text::ToUtf8(row.Tag));
        SimulatedIde ide(SimulatedIde::Of(row));
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const TIdeRelease& found = installations.Installations(0).Release();
        EXPECT_EQ(found.Tag, row.Tag);
        EXPECT_EQ(found.DisplayName, row.DisplayName);
        EXPECT_EQ(found.UnitScopeNames, row.UnitScopeNames);
        EXPECT_EQ(found.PackageVersion, row.PackageVersion);
        EXPECT_EQ(found.LibSuffixAuto, row.LibSuffixAuto);
        EXPECT_EQ(found.VendorKey, ide.VendorKey());
        EXPECT_TRUE(found.Known);
    }
    for (const int key : {13, 30}) {
        SimulatedIde ide(SimulatedIde::Bds(key));
        TBorRADToolInstallations installations;
        ASSERT_EQ(installations.Count(), 1);
        const TIdeRelease& found = installations.Installations(0).Release();
        SCOPED_TRACE(Text::ToUtf8(found.Tag));
        EXPECT_FALSE(found.Known);
        EXPECT_EQ(found.DisplayName, L"");
        EXPECT_EQ(found.PackageVersion, 0);
        EXPECT_EQ(found.LibSuffixAuto, L"");
    }
}

namespace {

// Every release the table can answer with: its rows, and for each kind the keys 0.0 to 60.0 (keys without a
// row, newer BDS keys) and a few names that are not whole numbers or write a number another way.
std::vector<TIdeRelease> EveryRelease() {
    std::vector<TIdeRelease> releases = IdeReleaseTable::Rows();
    std::vector<std::wstring> names = {L"5.5", L"6.5", L"13.00", L"013.0", L"0"};
    for (int key = 0; key <= 60; ++key) names.push_back(std::to_wstring(key) + L".0");
    for (const TBorRADToolKind kind : {brDelphi, brCppBuilder, brBorlandDevStudio})
        for (const std::wstring& name : names) {
            TIdeRelease release = IdeReleaseTable::ReleaseOfKey(kind, name);
            const auto& rows = IdeReleaseTable::Rows();
            const bool isRow = release.Known && std::any_of(rows.begin(), rows.end(), [&](const TIdeRelease& row) {
                return row.Kind == kind && row.VersionKey == release.VersionKey;
            });
            if (!isRow) releases.push_back(std::move(release));
        }
    return releases;
}

// The facts a release has by its generation.
auto GenerationFacts(const TIdeRelease& r) {
    return std::make_tuple(r.LongPathBug, r.SupportsNoConfig, r.SupportsPlatform, r.CompilerSettingsFormat,
                           r.PerPlatformLibFolders, r.EnvOptionsPropertyPrefix, r.HasDcpOutputSetting, r.HasPackageCache,
                           r.ReadsEnvironmentVariables, r.CommonFolder, r.DelphiNet64);
}

}  // namespace

// What must hold of every row and of every key without one. A new release is one more row, so these are the
// mistakes a new row can bring.
TEST(ReleaseTable, Invariants) {
    std::set<std::pair<int, int>> rowKeys;
    std::set<std::wstring> displayNames;
    for (const TIdeRelease& row : IdeReleaseTable::Rows()) {
        SCOPED_TRACE(Text::ToUtf8(row.Tag));
        EXPECT_TRUE(rowKeys.insert({static_cast<int>(row.Kind), row.VersionKey}).second) << "two rows for one key";
        if (!row.DisplayName.empty()) { EXPECT_TRUE(displayNames.insert(row.DisplayName).second); }
        EXPECT_TRUE(row.Known);
    }

    std::map<std::wstring, std::wstring> tags;  // tag -> the key that has it
    for (const TIdeRelease& r : EveryRelease()) {
        const std::wstring who = std::to_wstring(static_cast<int>(r.Kind)) + L":" + std::to_wstring(r.VersionKey);
        SCOPED_TRACE(Text::ToUtf8(r.Tag + L" " + who));
        // No two installations share a tag (it names the package, the library folder and the command line's choice).
        const auto [at, added] = tags.emplace(r.Tag, who);
        EXPECT_TRUE(added) << "the tag of " << Text::ToUtf8(at->second);
        EXPECT_FALSE(r.Tag.empty());
        EXPECT_NE(r.Tag, L"d13");
        // In the BDS line the symbol names the compiler version, apart from Delphi 8, whose compiler version
        // keeps its historical value (C#Builder has none).
        if (r.Kind == brBorlandDevStudio && r.CompilerVersion > 0 && r.Tag != L"d8") {
            EXPECT_EQ(r.CompilerSymbol, L"VER" + std::to_wstring(static_cast<int>(r.CompilerVersion * 10 + 0.5f)));
        }
        // Every release the wizard offers builds for Win32; a 64-bit IDE loads Win64 packages, so only a release
        // that builds for Win64 can ship one; settings per platform mean platforms besides Win32.
        if (!r.DisplayName.empty()) { EXPECT_TRUE(r.Platforms.Contains(bpWin32)); }
        if (r.Ships64BitIde) { EXPECT_TRUE(r.Platforms.Contains(bpWin64)); }
        if (r.Known && r.SupportsPlatform) { EXPECT_TRUE(r.Platforms.Contains(bpWin64)); }
        // {$LIBSUFFIX AUTO} stands for the release's package version.
        if (!r.LibSuffixAuto.empty()) { EXPECT_EQ(r.LibSuffixAuto, std::to_wstring(r.PackageVersion)); }
        // MSBuild and EnvOptions.proj come together.
        EXPECT_EQ(r.UsesMsBuild(), !r.EnvOptionsPropertyPrefix.empty());
        // A key no release uses is not offered and names no package.
        if (!r.Known) {
            EXPECT_EQ(r.DisplayName, L"");
            EXPECT_EQ(r.PackageVersion, 0);
            EXPECT_EQ(r.LibSuffixAuto, L"");
        }
    }
}

// Along the BDS line a fact, once there, stays; a key between two releases has the facts of the one before it;
// the AUTO suffix starts with Delphi 10.4.
TEST(ReleaseTable, GenerationsFollowTheBdsLine) {
    std::vector<TIdeRelease> line;
    for (int key = 0; key <= 60; ++key) line.push_back(IdeReleaseTable::ReleaseOf(brBorlandDevStudio, key));
    const TIdeRelease* previousRow = nullptr;
    const TIdeRelease* firstAuto = nullptr;
    for (size_t i = 1; i < line.size(); ++i) {
        const TIdeRelease& before = line[i - 1];
        const TIdeRelease& r = line[i];
        SCOPED_TRACE(Text::ToUtf8(r.Tag));
        for (const auto& [had, has] : {std::pair{!before.LongPathBug, !r.LongPathBug},
                                        std::pair{before.SupportsNoConfig, r.SupportsNoConfig},
                                        std::pair{before.SupportsPlatform, r.SupportsPlatform},
                                        std::pair{before.UsesMsBuild(), r.UsesMsBuild()},
                                        std::pair{before.PerPlatformLibFolders, r.PerPlatformLibFolders},
                                        std::pair{before.HasDcpOutputSetting, r.HasDcpOutputSetting},
                                        std::pair{before.HasPackageCache, r.HasPackageCache},
                                        std::pair{!before.CommonFolder.empty(), !r.CommonFolder.empty()},
                                        std::pair{before.DelphiNet64, r.DelphiNet64}}) {
            EXPECT_TRUE(!had || has);
        }
        if (r.Known) {
            if (previousRow && !previousRow->LibSuffixAuto.empty()) { EXPECT_FALSE(r.LibSuffixAuto.empty()); }
            if (!firstAuto && !r.LibSuffixAuto.empty()) firstAuto = &r;
            previousRow = &r;
        } else if (previousRow) {
            EXPECT_EQ(GenerationFacts(r), GenerationFacts(*previousRow)) << "unlike " << Text::ToUtf8(previousRow->Tag);
        }
    }
    ASSERT_NE(firstAuto, nullptr);
    EXPECT_EQ(firstAuto->DisplayName, L"Delphi 10.4 Sydney");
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
