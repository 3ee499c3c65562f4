// Paths in one canonical form, so that "inside the folder" can be told from the text of a path.
#include <gtest/gtest.h>

#include "platform/CanonicalPath.h"
#include "rtl/Text.h"

TEST(CanonicalPath, AcceptsOnlyPlainFullPathsAndSaysWhyNot) {
    const struct {
        std::wstring Path;
        const wchar_t* Refusal;  // nullptr: canonical
    } cases[] = {
        {L"C:\\acc\\QZ\\Lib\\Delphi\\LibD26\\TUniTarvex26.bpl", nullptr},
        {L"C:\\", nullptr},
        {L"\\\\server\\share\\QZ\\Lib", nullptr},
        {L"C:\\acc\\QZ\\Lib\\..\\..\\victim\\secret.txt", L"a \".\" or \"..\" segment"},
        {L"C:\\acc\\.\\QZ", L"a \".\" or \"..\" segment"},
        {L"\\\\?\\C:\\victim\\secret2.txt", L"a device or long-path form"},
        {L"\\\\.\\C:\\victim", L"a device or long-path form"},
        {L"\\??\\C:\\victim", L"a device or long-path form"},
        {L"//server/share/x", L"a device or long-path form"},
        {std::wstring(L"C:\\acc\\QZ\\Lib\\x.dcu\0C:\\victim", 29), L"NUL"},
        {L"C:\\acc\\QZ\\\\Lib", L"an empty segment"},
        {L"C:\\acc\\QZ\\Lib\\", L"an empty segment"},
        {L"C:\\acc/QZ", L"the character \"/\""},
        {L"C:\\acc\\QZ\\file.dpk:stream", L"the character \":\""},
        {L"C:\\acc\\QZ\\*.dpk", L"the character \"*\""},
        {L"C:\\acc\\QZ.\\Lib", L"a name ending in a dot or blank"},
        {L"C:\\acc\\QZ \\Lib", L"a name ending in a dot or blank"},
        {L"C:\\acc\\NUL", L"the device name \"NUL\""},
        {L"C:\\acc\\com1.txt", L"the device name \"com1.txt\""},
        {L"C:acc\\QZ", L"not a full path"},
        {L"\\acc\\QZ", L"not a full path"},
        {L"acc\\QZ", L"not a full path"},
        {L"\\\\server", L"names no share"},
        {L"", L"not a full path"},
    };
    for (const auto& c : cases) {
        const auto refusal = CanonicalPath::Refusal(c.Path);
        if (!c.Refusal) {
            EXPECT_FALSE(refusal) << Text::ToUtf8(c.Path) << ": " << Text::ToUtf8(refusal.value_or(L""));
        } else {
            ASSERT_TRUE(refusal) << Text::ToUtf8(c.Path);
            EXPECT_NE(refusal->find(c.Refusal), std::wstring::npos) << Text::ToUtf8(*refusal);
        }
    }
}

TEST(CanonicalPath, GivesTheCanonicalFormOfAFolderTheUserNames) {
    const struct {
        const wchar_t* Given;
        std::optional<std::wstring> Canonical;
    } cases[] = {
        {L"C:\\acc\\QZ", L"C:\\acc\\QZ"},
        {L"C:\\acc\\QZ\\", L"C:\\acc\\QZ"},
        {L"C:\\acc\\\\QZ\\\\", L"C:\\acc\\QZ"},
        {L"c:/acc/QZ/", L"c:\\acc\\QZ"},
        {L"C:\\acc\\x\\..\\QZ", L"C:\\acc\\QZ"},
        {L"\\\\?\\C:\\acc\\QZ", L"C:\\acc\\QZ"},
        {L"\\\\?\\UNC\\server\\share\\QZ", L"\\\\server\\share\\QZ"},
        {L"C:\\", L"C:\\"},
        {L"\\\\.\\C:\\acc", std::nullopt},
        {L"\\\\.\\PhysicalDrive0", std::nullopt},
        {L"C:\\acc\\QZ:stream", std::nullopt},
        {L"C:\\acc\\NUL", std::nullopt},
        {L"", std::nullopt},
        {L"  ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CanonicalPath::Of(c.Given), c.Canonical) << Text::ToUtf8(c.Given);
}

TEST(CanonicalPath, TellsWhetherAPathLiesInsideAFolder) {
    EXPECT_TRUE(CanonicalPath::IsWithin(L"C:\\acc\\QZ\\Lib", L"C:\\acc\\QZ\\Lib"));
    EXPECT_TRUE(CanonicalPath::IsWithin(L"c:\\ACC\\qz\\lib\\x", L"C:\\acc\\QZ\\Lib\\"));
    EXPECT_FALSE(CanonicalPath::IsWithin(L"C:\\acc\\QZ\\Library", L"C:\\acc\\QZ\\Lib"));
    EXPECT_FALSE(CanonicalPath::IsWithin(L"C:\\acc\\QZ", L"C:\\acc\\QZ\\Lib"));
    EXPECT_TRUE(CanonicalPath::IsBelow(L"C:\\acc\\QZ\\Lib\\x", L"C:\\acc\\QZ\\Lib"));
    EXPECT_FALSE(CanonicalPath::IsBelow(L"C:\\acc\\QZ\\Lib", L"C:\\acc\\QZ\\Lib"));
    EXPECT_TRUE(CanonicalPath::IsBelow(L"C:\\x", L"C:\\"));
}
