#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "common/QZUtils.h"
#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Exception.h"
#include "rtl/Text.h"

using TestSupport::TempFolder;

TEST(TUtilsText, BoolToStrIsLowerCase) {
    EXPECT_EQ(TUtils::BoolToStr(true), L"true");
    EXPECT_EQ(TUtils::BoolToStr(false), L"false");
}

TEST(TUtilsText, GetBetween) {
    struct Case {
        const wchar_t *str, *start, *end, *expected;
    };
    const Case cases[] = {
        {L"abc[x]def", L"[", L"]", L"x"},
        {L"abc]x[def", L"[", L"]", L""},      // the end marker only occurs before the start marker
        {L"abc[x]def", L"", L"]", L""},       // an empty start marker counts as not found
        {L"abc[x]def", L"[", L"", L""},       // so does an empty end marker
        {L"a[]b", L"[", L"]", L""},
        {L"abc", L"[", L"]", L""},
        {L"<a>1</a><a>2</a>", L"<a>", L"</a>", L"1"},  // first start, first end after it
        {L"x[[y]]", L"[[", L"]]", L"y"},
        {L"ab[X]", L"B[", L"]", L""},         // letter case counts
        {L"Ação: «valor» fim", L"«", L"»", L"valor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text::ToUtf8(c.str));
        EXPECT_EQ(TUtils::GetBetween(c.str, c.start, c.end), c.expected);
    }
}

namespace {

// Sets the user's short date format for the length of a test and restores it after.
class ScopedShortDateFormat {
public:
    explicit ScopedShortDateFormat(const wchar_t* format) {
        wchar_t old[80] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, old, 80);
        FOld = old;
        FOk = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, format);
    }
    ~ScopedShortDateFormat() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, FOld.c_str()); }
    bool Ok() const { return FOk; }

private:
    std::wstring FOld;
    bool FOk = false;
};

}  // namespace

TEST(TUtilsText, GetDateTimeFromUSAFollowsTheRegionalDateOrder) {
    const TDateTime stamp = DateTime::EncodeDate(2020, 12, 31) + DateTime::EncodeTime(23, 59, 58, 0);
    {
        ScopedShortDateFormat dmy(L"dd/MM/yyyy");
        ASSERT_TRUE(dmy.Ok());
        EXPECT_NEAR(TUtils::GetDateTimeFromUSA(L"2020-12-31 23:59:58"), stamp, 1e-9);
        // Only positions count: any separators, and anything past the time is ignored.
        EXPECT_NEAR(TUtils::GetDateTimeFromUSA(L"2020x12y31T23:59:58.123Z"), stamp, 1e-9);
        // A short text gives empty pieces: no time means midnight, no date cannot be read.
        EXPECT_DOUBLE_EQ(TUtils::GetDateTimeFromUSA(L"2020-12-31"), DateTime::EncodeDate(2020, 12, 31));
        EXPECT_THROW(TUtils::GetDateTimeFromUSA(L""), EConvertError);
        EXPECT_THROW(TUtils::GetDateTimeFromUSA(L"2020-02-30 10:00:00"), EConvertError);
        EXPECT_THROW(TUtils::GetDateTimeFromUSA(L"2020-12-31 25:00:00"), EConvertError);
    }
    {
        // Month first: the day 31 lands in the month place.
        ScopedShortDateFormat mdy(L"M/d/yyyy");
        ASSERT_TRUE(mdy.Ok());
        try {
            TUtils::GetDateTimeFromUSA(L"2020-12-31 23:59:58");
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), L"'31/12/2020 23:59:58' is not a valid date and time");
        }
        EXPECT_NEAR(TUtils::GetDateTimeFromUSA(L"2020-12-05 01:02:03"),
                    DateTime::EncodeDate(2020, 5, 12) + DateTime::EncodeTime(1, 2, 3, 0), 1e-9);
    }
    {
        // The date separator of the region must be the slash the routine builds.
        ScopedShortDateFormat dotted(L"dd.MM.yyyy");
        ASSERT_TRUE(dotted.Ok());
        EXPECT_THROW(TUtils::GetDateTimeFromUSA(L"2020-12-31 23:59:58"), EConvertError);
    }
}

namespace {

struct ReplaceCase {
    const char* name;
    std::string before;
    std::wstring from, to;
    std::string after;
};

}  // namespace

TEST(TUtilsText, ReplaceTextFileIgnoresCaseAndKeepsTheEncoding) {
    const ReplaceCase cases[] = {
        // ANSI (code page 1252 under Wine's default locale): lone LF and a missing final line end become CR LF.
        {"ansi", "foo FOO Foo fOo\nbar\rlast", L"Foo", L"Baz", "Baz Baz Baz Baz\r\nbar\r\nlast\r\n"},
        {"ansi non-ASCII", "A\xC7\xC3O a\xe7\xe3o\r\n", L"ação", L"x", "x x\r\n"},
        {"utf-8 with BOM", "\xEF\xBB\xBF" "Configura\xC3\xA7\xC3\xA3o FOO\r\n", L"foo", L"Instalação",
         "\xEF\xBB\xBF" "Configura\xC3\xA7\xC3\xA3o Instala\xC3\xA7\xC3\xA3o\r\n"},
        {"utf-16 LE with BOM", std::string("\xFF\xFE" "a\0=\0F\0o\0O\0", 12), L"foo", L"ç",
         std::string("\xFF\xFE" "a\0=\0\xE7\0\r\0\n\0", 12)},
        {"utf-16 BE with BOM", std::string("\xFE\xFF\0F\0o\0o", 8), L"FOO", L"b", std::string("\xFE\xFF\0b\0\r\0\n", 8)},
        // A replacement may span a line break once lines are joined with CR LF.
        {"across lines", "end\r\nstart\r\n", L"end\r\nstart", L"one", "one\r\n"},
        {"nothing found", "abc\r\n", L"zzz", L"y", "abc\r\n"},
        {"empty search text", "abc\n", L"", L"y", "abc\r\n"},
        {"empty file", "", L"a", L"b", ""},
    };
    TempFolder dir(L"replace ção");
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring file = dir / L"arquivo.txt";
        TestSupport::WriteFileBytes(file, c.before);
        TUtils::ReplaceTextFile(file, c.from, c.to);
        EXPECT_EQ(TestSupport::ReadFileBytes(file), c.after);
    }
}

TEST(TUtilsText, AFailedReplaceLeavesTheFileWholeAndNoTemporaryFile) {
    TempFolder dir(L"replace");
    const std::wstring file = dir / L"arquivo.txt";
    TestSupport::WriteFileBytes(file, "foo and more foo\r\n");
    {
        // Another program reads and writes the file but does not let it be replaced.
        unique_hfile holder(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(holder);
        EXPECT_THROW(TUtils::ReplaceTextFile(file, L"foo", L"bar"), Win32Error);
    }
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "foo and more foo\r\n");
    std::vector<std::wstring> names;
    for (const auto& e : FileSystem::ListEntries(dir.Path() + L"\\*"))
        if (e.Name != L"." && e.Name != L"..") names.push_back(e.Name);
    EXPECT_EQ(names, std::vector<std::wstring>{L"arquivo.txt"});

    // A hidden file is replaced in place and stays hidden.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN);
    TUtils::ReplaceTextFile(file, L"foo", L"bar");
    EXPECT_EQ(TestSupport::ReadFileBytes(file), "bar and more bar\r\n");
    EXPECT_TRUE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(TUtilsText, ReplaceTextFileOfAMissingFileRaisesAndCreatesNothing) {
    TempFolder dir(L"replace");
    EXPECT_THROW(TUtils::ReplaceTextFile(dir / L"missing.txt", L"a", L"b"), Win32Error);
    EXPECT_FALSE(FileSystem::FileExists(dir / L"missing.txt"));
}
