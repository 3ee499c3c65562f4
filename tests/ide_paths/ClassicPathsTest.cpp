// Path lists of the classic IDEs: the per-user "Library" and "Debugging" sections, and the merge.
#include <gtest/gtest.h>

#include "SimulatedIde.h"
#include "TestSupport.h"
#include "ide/DelphiInstallation.h"
#include "ide/PathList.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "rtl/Text.h"

namespace {
std::optional<std::wstring> UserValue(const SimulatedIde& ide, const std::wstring& section, const std::wstring& name) {
    auto key = RegKey::TryOpen(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\" + section);
    return key ? key->TryReadString(name) : std::nullopt;
}
}  // namespace

TEST(PathLists, AddingMergesItemsAsTheSamePathRulesSay) {
    struct Case {
        const wchar_t* List;
        const wchar_t* Path;
        const wchar_t* Expected;
    } cases[] = {
        {L"A;B", L"C:\\Lib", L"A;B;C:\\Lib"},
        {L"A;B;C:\\Lib", L"C:\\Lib", L"A;B;C:\\Lib"},          // already there: unchanged, still True
        {L"C:\\Lib", L"c:\\lib", L"C:\\Lib"},                  // letter case ignored
        {L"", L"C:\\Lib", L";C:\\Lib"},                        // the empty list is one empty item
        {L"A", L"X;Y;X", L"A;X;Y"},                            // items appended in this call count too
        {L"C:\\Lib\\", L"C:\\Lib", L"C:\\Lib\\;C:\\Lib"},      // a trailing backslash makes another text
        {L"A;;B", L";C", L"A;;B;C"},                           // empty items stay and match each other
    };
    SimulatedIde ide(SimulatedIde::Delphi(7));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    for (const auto& c : cases) {
        d7.SetRawLibrarySearchPath(bpWin32, c.List);
        EXPECT_TRUE(d7.AddToLibrarySearchPath(c.Path, bpWin32));
        EXPECT_EQ(UserValue(ide, L"Library", L"Search Path"), c.Expected) << Text::ToUtf8(c.List) << " + " << Text::ToUtf8(c.Path);
    }
}

TEST(PathLists, TheShortNameOfAnExistingFolderIsTheSamePath) {
    TestSupport::TempFolder temp(L"paths");
    const std::wstring folder = temp.Path() + L"\\Component Library Sources";
    ASSERT_TRUE(FileSystem::ForceDirectories(folder));
    const std::wstring shortName = FileSystem::ShortPathName(folder);
    ASSERT_FALSE(Text::SameText(shortName, folder)) << "no 8.3 name: " << Text::ToUtf8(shortName);

    EXPECT_TRUE(IsSamePath(shortName, folder));
    EXPECT_EQ(MergePathList(L"A;" + folder, shortName), L"A;" + folder);
    EXPECT_EQ(MergePathList(shortName, Text::LowerCaseAscii(folder)), shortName);
    // A missing folder is compared as text.
    EXPECT_FALSE(IsSamePath(temp.Path() + L"\\MISSIN~1", temp.Path() + L"\\Missing Folder"));
}

TEST(PathLists, LetterCaseIsIgnoredOrdinallyNotByLanguageRules) {
    // "ß" is not "SS", nor the dotless "ı" an "i": two different folders stay two entries.
    const std::pair<const wchar_t*, const wchar_t*> different[] = {
        {L"C:\\Stra\u00DFe", L"C:\\STRASSE"}, {L"C:\\\u0131x", L"C:\\ix"}, {L"C:\\e\u0301", L"C:\\\u00E9"}};
    for (const auto& [a, b] : different) {
        EXPECT_FALSE(IsSamePath(a, b)) << Text::ToUtf8(a) << " / " << Text::ToUtf8(b);
        EXPECT_EQ(MergePathList(a, b), std::wstring(a) + L";" + b);
    }
    const std::pair<const wchar_t*, const wchar_t*> same[] = {
        {L"C:\\Stra\u00DFe", L"c:\\STRA\u00DFE"}, {L"C:\\\u00C9t\u00E9", L"c:\\\u00E9T\u00C9"}, {L"C:\\\u0410\u0431", L"c:\\\u0430\u0411"}};
    for (const auto& [a, b] : same) {
        EXPECT_TRUE(IsSamePath(a, b)) << Text::ToUtf8(a) << " / " << Text::ToUtf8(b);
        EXPECT_EQ(MergePathList(a, b), a);
    }
}

TEST(PathLists, LargeListsMergeWithEveryDuplicateFound) {
    // Half a million characters of list, as an IDE that many installers went through may hold.
    std::wstring list, added;
    for (int i = 0; i < 25000; ++i) list += (i ? L";" : L"") + Text::Format(L"C:\\Components\\Vendor%05d\\Lib", i);
    for (int i = 24990; i < 25010; ++i) added += (i > 24990 ? L";" : L"") + Text::Format(L"c:\\COMPONENTS\\vendor%05d\\lib", i);
    // An entry longer than any path the system can name is compared as its text (its letter case ignored); one
    // of many "C:.." segments is what made Wine's path handling take seconds over it.
    std::wstring tooLong;
    while (tooLong.size() <= 40000) tooLong += L"C:..\\rel+";
    list += L";" + tooLong;
    added += L";" + Text::UpperCaseOrdinal(tooLong) + L";" + tooLong + L"x";
    const std::wstring merged = MergePathList(list, added);
    std::wstring expected = list;
    for (int i = 25000; i < 25010; ++i) expected += Text::Format(L";c:\\COMPONENTS\\vendor%05d\\lib", i);
    expected += L";" + tooLong + L"x";
    EXPECT_EQ(merged, expected);
}

TEST(PathLists, EachListHasItsOwnSectionAndIdent) {
    SimulatedIde ide(SimulatedIde::Delphi(7)
                         .WithUserValue(L"Library", L"Search Path", L"$(DELPHI)\\Lib")
                         .WithUserValue(L"Library", L"Browsing Path", L"$(DELPHI)\\Source")
                         .WithUserValue(L"Debugging", L"Debug DCUs Path", L"$(DELPHI)\\Lib\\Debug"));
    TDelphiInstallation d7(ide.ConfigDataLocation());

    // Classic IDEs store no evaluated form: both getters give the text with its references.
    EXPECT_EQ(d7.GetLibrarySearchPath(bpWin32), L"$(DELPHI)\\Lib");
    EXPECT_EQ(d7.GetRawLibrarySearchPath(bpWin32), L"$(DELPHI)\\Lib");
    EXPECT_EQ(d7.GetLibraryBrowsingPath(bpWin32), L"$(DELPHI)\\Source");
    EXPECT_EQ(d7.GetDebugDCUPath(bpWin32), L"$(DELPHI)\\Lib\\Debug");

    EXPECT_TRUE(d7.AddToLibrarySearchPath(L"C:\\QZ\\Lib", bpWin32));
    EXPECT_TRUE(d7.AddToLibraryBrowsingPath(L"C:\\QZ\\Source", bpWin32));
    EXPECT_TRUE(d7.AddToDebugDCUPath(L"C:\\QZ\\Debug", bpWin32));
    EXPECT_EQ(UserValue(ide, L"Library", L"Search Path"), L"$(DELPHI)\\Lib;C:\\QZ\\Lib");
    EXPECT_EQ(UserValue(ide, L"Library", L"Browsing Path"), L"$(DELPHI)\\Source;C:\\QZ\\Source");
    EXPECT_EQ(UserValue(ide, L"Debugging", L"Debug DCUs Path"), L"$(DELPHI)\\Lib\\Debug;C:\\QZ\\Debug");
}

TEST(PathLists, EmptyPathOrUnsupportedPlatformChangesNothing) {
    SimulatedIde ide(SimulatedIde::Delphi(7));
    TDelphiInstallation d7(ide.ConfigDataLocation());

    EXPECT_FALSE(d7.AddToLibrarySearchPath(L"", bpWin32));
    EXPECT_FALSE(d7.AddToLibraryBrowsingPath(L"", bpWin32));
    EXPECT_FALSE(d7.AddToDebugDCUPath(L"", bpWin32));
    for (TBDSPlatform platform : {bpWin64, bpOSX32}) {
        EXPECT_THROW((void)d7.AddToLibrarySearchPath(L"C:\\QZ", platform), EBorRADException);
        EXPECT_THROW(d7.SetRawDebugDCUPath(platform, L"C:\\QZ"), EBorRADException);
        EXPECT_THROW(d7.GetLibraryBrowsingPath(platform), EBorRADException);
        EXPECT_THROW(d7.GetDCPOutputPath(platform), EBorRADException);
    }
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Library"));
    EXPECT_FALSE(RegKey::KeyExists(HKEY_CURRENT_USER, ide.ConfigDataLocation() + L"\\Debugging"));
}

TEST(PathLists, ClassicDcpOutputIsTheSettingWithVariablesSubstituted) {
    SimulatedIde ide(SimulatedIde::Delphi(7).WithUserValue(L"Library", L"Package DCP Output", L"$(DELPHI)\\Projects\\Bpl"));
    TDelphiInstallation d7(ide.ConfigDataLocation());
    EXPECT_EQ(d7.GetDCPOutputPath(bpWin32), ide.RootDir() + L"\\Projects\\Bpl");
}
