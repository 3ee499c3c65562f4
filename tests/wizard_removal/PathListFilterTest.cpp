#include <gtest/gtest.h>

#include "rtl/DelimitedText.h"
#include "rtl/Text.h"
#include "install/OldInstallationRemoval.h"

using namespace OldInstallationRemoval;

TEST(PathListFilter, KeepsEmptyEntriesBlanksAndTheTrailingSeparator) {
    // The fragment written in lower case still matches; the empty entry and the trailing ";" survive.
    EXPECT_EQ(RemoveFromPathList(L"C:\\A;C:\\Comp\\TUniTarvex\\Lib;;C:\\B;", L"tunitarvex"), L"C:\\A;;C:\\B;");
    // Matching is a plain substring test over the whole entry, at any depth.
    EXPECT_EQ(RemoveFromPathList(L"$(BDS)\\lib; D:\\x\\MyUniTarvexCopy\\src ;D:\\y", L"UniTarvex"), L"$(BDS)\\lib;D:\\y");
    EXPECT_EQ(RemoveFromPathList(L"C:\\TUniTarvex;C:\\UniTarvex", L"UniTarvex"), L"");
}

TEST(PathListFilter, ListsWithoutAMatchComeBackUnchanged) {
    for (const wchar_t* list : {L"", L";", L";;", L"C:\\A", L" C:\\A ; C:\\B ", L"C:\\A;;;C:\\B;", L"$(BDSLIB)\\$(Platform)\\release"}) {
        EXPECT_EQ(RemoveFromPathList(list, L"CloudTarvex"), list) << Text::ToUtf8(list);
    }
    // The empty fragment (kind None) matches nothing.
    EXPECT_EQ(RemoveFromPathList(L"C:\\A;C:\\B", L""), L"C:\\A;C:\\B");
    EXPECT_FALSE(ContainsFragment(L"anything", L""));
}

TEST(PathListFilter, QuotedEntries) {
    const struct {
        const wchar_t* list;
        std::vector<std::wstring> entries;
        const wchar_t* joined;  // joined back from the entries
    } cases[] = {
        {L"\"C:\\a;b\";C:\\c", {L"C:\\a;b", L"C:\\c"}, L"\"C:\\a;b\";C:\\c"},
        {L"\"C:\\plain\";x", {L"C:\\plain", L"x"}, L"C:\\plain;x"},
        {L"\"say \"\"hi\"\"\";", {L"say \"hi\"", L""}, L"\"say \"\"hi\"\"\";"},
        {L"\"C:\\a\"tail;b", {L"C:\\atail", L"b"}, L"C:\\atail;b"},
        // A quote that is never closed is not a quoted entry: later entries are not swallowed.
        {L"\"C:\\open;C:\\TUniTarvex", {L"\"C:\\open", L"C:\\TUniTarvex"}, L"\"\"\"C:\\open\";C:\\TUniTarvex"},
        {L"a\"b;c", {L"a\"b", L"c"}, L"\"a\"\"b\";c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.list));
        EXPECT_EQ(Text::SplitQuoted(c.list), c.entries);
        EXPECT_EQ(Text::JoinQuoted(c.entries), c.joined);
        EXPECT_EQ(Text::SplitQuoted(Text::JoinQuoted(c.entries)), c.entries);
    }
    EXPECT_EQ(RemoveFromPathList(L"\"C:\\a;TUniTarvex\";C:\\b", L"UniTarvex"), L"C:\\b");
    EXPECT_EQ(RemoveFromPathList(L"\"C:\\open;C:\\TUniTarvex", L"UniTarvex"), L"\"\"\"C:\\open\"");
}

// Removing several fragments in one pass leaves each list exactly as removing them one after the other does.
TEST(PathListFilter, SeveralFragmentsAtOnceGiveWhatOneAfterTheOtherGives) {
    const std::vector<std::wstring> fragments{L"QZPayGate", L"tcloudtarvex", L"", L"QZTaxId"};
    for (const wchar_t* list :
         {L"", L";;", L" C:\\A ; C:\\B ", L"C:\\A;C:\\Comp\\TCloudTarvex\\Lib;;C:\\QZPAYGATE\\src;C:\\B;",
          L"\"C:\\a;QZTaxId\";C:\\b;\"C:\\keep;me\"", L"\"C:\\open;C:\\QZPayGate;C:\\TCloudTarvex",
          L"a\"b;QZTaxId\\x;c", L"$(BDS)\\lib;C:\\QZTaxIdFolder ;D:\\y"}) {
        SCOPED_TRACE(Text::ToUtf8(list));
        std::wstring oneByOne = list;
        for (const auto& fragment : fragments) oneByOne = RemoveFromPathList(oneByOne, fragment);
        EXPECT_EQ(RemoveFromPathList(list, fragments), oneByOne);
    }
    EXPECT_TRUE(ContainsAnyFragment(L"C:\\x\\QZTAXID", fragments));
    EXPECT_FALSE(ContainsAnyFragment(L"C:\\x\\QZTax", fragments));
}

TEST(RemovalFragments, FixedListsInOrder) {
    const auto& uni = OldInstallationFragments(TTipoInstalacao::UniGui);
    ASSERT_EQ(uni.size(), 18u);
    EXPECT_EQ(uni.front(), L"TUniTarvex");
    EXPECT_EQ(uni[1], L"TUniQZ");
    EXPECT_EQ(uni.back(), L"QZNotice");
    EXPECT_EQ(OldInstallationFragments(TTipoInstalacao::Cloud),
              (std::vector<std::wstring>{L"TCloudTarvex", L"QZPayGate", L"QZTaxId", L"QZCoreLib", L"QZLookups"}));
    EXPECT_TRUE(OldInstallationFragments(TTipoInstalacao::None).empty());
    EXPECT_EQ(ProductFragment(TTipoInstalacao::UniGui), L"UniTarvex");
    EXPECT_EQ(ProductFragment(TTipoInstalacao::Cloud), L"CloudTarvex");
    EXPECT_EQ(ProductFragment(TTipoInstalacao::None), L"");
}
