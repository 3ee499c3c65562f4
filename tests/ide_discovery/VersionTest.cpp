// Version numbers, tags, compiler versions, product names and the generation-dependent answers.
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "ide/BCBInstallation.h"
#include "ide/BDSInstallation.h"
#include "ide/BorRADToolInstallations.h"
#include "ide/DelphiInstallation.h"
#include "ide/IdeVersionKey.h"
#include "rtl/Text.h"

TEST(VersionKey, NamesAndWholeNumbers) {
    struct Case {
        const wchar_t* name;
        bool isVersionName;
        int number;
    };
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
        {SimulatedIde::Bds(21), 21, L"d27", 0.0f, L"Borland Developer Studio"},
        {SimulatedIde::Bds(5).WithVersionKeyName(L"5.5"), 0, L"d6", 0.0f, L"Borland Developer Studio"},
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
        EXPECT_EQ(inst.Personalities(), TBorPersonalities{bpDelphi32});
        EXPECT_EQ(inst.RadToolName(), L"Delphi");
    }
    {
        SimulatedIde bcbOnly(SimulatedIde::Bds(5).WithPersonalities({L"BCB"}).WithTools({L"bcc32.exe"}));
        TBDSInstallation inst(bcbOnly.ConfigDataLocation());
        EXPECT_EQ(inst.Personalities(), TBorPersonalities{bpBCBuilder32});
        EXPECT_EQ(inst.RadToolName(), L"C++Builder");
    }
}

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
        EXPECT_EQ(inst.SupportsPlatform(), c.platform);
        EXPECT_EQ(inst.LongPathBug(), c.longPathBug);
        EXPECT_EQ(inst.CompilerSettingsFormat(), c.format);
    }
}
