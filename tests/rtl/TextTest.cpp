/*
 * Checks the text helpers, the string list, the date functions and the byte stream by their
 * results on literal input, with no state shared between tests. Input that cannot be handled is
 * expected to end in a typed exception, or in an empty optional where the text merely does not fit
 * the code page. The ANSI tests depend on the system's code page, which has to hold ç and ã and
 * lack U+4E2D.
 */
#include <gtest/gtest.h>

#include <optional>

#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

TEST(Text, SplitKeepsEmptyItemsAndJoinRestores) {
    struct Case {
        std::wstring text;
        // One more than the number of separators, so empty text is one empty item and "a;b;" is
        // three, the last one empty.
        size_t count;
    } cases[] = {{L"", 1}, {L"a", 1}, {L"a;;b", 3}, {L"a;b;", 3}, {L";", 2}};
    for (const auto& c : cases) {
        auto items = Text::Split(c.text, L';');
        EXPECT_EQ(items.size(), c.count) << Text::ToUtf8(c.text);
        EXPECT_EQ(Text::Join(items, L";"), c.text);
    }
}

TEST(Text, AsciiCaseFoldingLeavesOtherLettersAlone) {
    // Letters outside a to z keep their case: in "ção" the final o alone changes.
    EXPECT_EQ(Text::UpperCaseAscii(L"bds.exe ção"), L"BDS.EXE çãO");
    EXPECT_TRUE(Text::SameText(L"Bds.Exe", L"BDS.EXE"));
    EXPECT_FALSE(Text::SameText(L"ç", L"Ç"));
    EXPECT_TRUE(Text::AnsiSameText(L"ç", L"Ç"));
}

TEST(Text, AnsiRoundTripAndReplacement) {
    EXPECT_EQ(Text::FromAnsi(Text::ToAnsi(L"Instalação")), L"Instalação");
    // A character outside the ANSI code page becomes the code page's replacement character.
    EXPECT_EQ(Text::ToAnsi(L"a\u4E2Db"), "a?b");
}

TEST(Text, ConversionsTheSystemRefusesRaiseInsteadOfGivingEmptyText) {
    // 12345 names no code page.
    EXPECT_THROW(Text::ToCodePage(L"abc", 12345), EEncodingError);
    EXPECT_THROW(Text::ToCodePageNoBestFit(L"abc", 12345), EEncodingError);
    EXPECT_THROW(Text::FromCodePage("abc", 12345), EEncodingError);
    // An unknown code page throws even here; nullopt is kept for text that the code page cannot
    // hold.
    EXPECT_THROW(Text::TryToCodePageExact(L"abc", 12345), EEncodingError);
    EXPECT_EQ(Text::ToCodePage(L"", 12345), "") << "empty text needs no conversion";
}

TEST(Text, ExactConversionRefusesReplacementsAndLookAlikes) {
    struct Case {
        std::wstring text;
        unsigned codePage;
        // An empty string is a successful conversion and differs from nullopt, as the last case
        // shows.
        std::optional<std::string> bytes;
    } cases[] = {
        {L"a\u00E7\u00E3o", 1252, std::string("a\xE7\xE3o")},
        {L"\u03A9mega", 1252, std::nullopt},         // best fit would give "Omega"
        {L"a\u4E2Db", 1252, std::nullopt},            // the default character would give "a?b"
        {L"?", 1252, std::string("?")},                // a real question mark is exact
        {L"\u03A9mega", CP_UTF8, std::string("\xCE\xA9mega")},
        {std::wstring(1, L'\xDC00'), CP_UTF8, std::nullopt},  // a lone surrogate
        {L"", 1252, std::string()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text::TryToCodePageExact(c.text, c.codePage), c.bytes) << Text::ToUtf8(c.text) << " in " << c.codePage;
    // Without best fit, a missing letter becomes the replacement character, never a look-alike.
    EXPECT_EQ(Text::ToCodePageNoBestFit(L"\u03A9mega", 1252), "?mega");
}

TEST(Text, PathPieces) {
    EXPECT_EQ(Text::ExtractFilePath(L"C:\\a\\b.pas"), L"C:\\a\\");
    EXPECT_EQ(Text::ExtractFileDir(L"C:\\a\\b.pas"), L"C:\\a");
    // At the root the backslash stays, because "C:" alone means the drive's current directory.
    EXPECT_EQ(Text::ExtractFileDir(L"C:\\b.pas"), L"C:\\");
    EXPECT_EQ(Text::ExtractFileName(L"C:\\a\\b.pas"), L"b.pas");
    // The extension starts at the last dot of the file name; a dot in a folder name does not
    // count.
    EXPECT_EQ(Text::ExtractFileExt(L"C:\\a.d\\Rel.pas.Core.pas"), L".pas");
    EXPECT_EQ(Text::ExtractFileExt(L"C:\\a.d\\noext"), L"");
    EXPECT_EQ(Text::ChangeFileExt(L"C:\\a\\P.dpk", L".cfg"), L"C:\\a\\P.cfg");
}

TEST(Text, StrToIntRejectsGarbage) {
    EXPECT_EQ(Text::StrToInt(L" -12 "), -12);
    EXPECT_THROW(Text::StrToInt(L"1a"), EConvertError);
    EXPECT_THROW(Text::StrToInt(L""), EConvertError);
    EXPECT_THROW(Text::StrToInt(L"99999999999"), EConvertError);
}

TEST(StringList, NameValueView) {
    TStringList l;
    l.Add(L"RootDir=C:\\a");
    l.Add(L"rootdir=C:\\b");
    l.Add(L"plain");
    // Names match without regard to case, and the first of two equal names wins.
    EXPECT_EQ(l.Values(L"ROOTDIR"), L"C:\\a");
    EXPECT_EQ(l.Names(2), L"");
    // No line has this name yet, so one is appended: three lines become four.
    l.SetValue(L"App", L"x.exe");
    EXPECT_EQ(l.Count(), 4);
    EXPECT_THROW(l[7], EListError);
    l.SetText(L"a\r\nb\nc\r\n");
    EXPECT_EQ(l.Count(), 3);
    // Both kinds of line break are read, but each line is written back with CR LF.
    EXPECT_EQ(l.Text(), L"a\r\nb\r\nc\r\n");
}

TEST(DateTime, DelphiEpochAndCalendar) {
    EXPECT_EQ(DateTime::EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(DateTime::DayOfWeek(0.0), 7);  // a Saturday
    EXPECT_EQ(DateTime::EncodeDate(2020, 12, 31), 44196.0);
    auto d = DateTime::DecodeDate(44196.75);
    EXPECT_EQ(d.Year, 2020);
    EXPECT_EQ(d.Month, 12);
    EXPECT_EQ(d.Day, 31);
    // The fraction is the part of the day gone by: 0.75 * 24 = 18.
    EXPECT_EQ(DateTime::DecodeTime(44196.75).Hour, 18);
    // Month arithmetic clamps the day: 31 January + 1 month in a leap year is 29 February.
    auto feb = DateTime::DecodeDate(DateTime::IncMonth(DateTime::EncodeDate(2024, 1, 31), 1));
    EXPECT_EQ(feb.Month, 2);
    EXPECT_EQ(feb.Day, 29);
    EXPECT_THROW(DateTime::EncodeDate(2023, 2, 29), EConvertError);
}

#include "rtl/ByteStream.h"

TEST(ByteStream, ReadWriteAndPosition) {
    TStream s;
    s.Write("abcdef");
    EXPECT_EQ(s.Position(), 6u);
    s.SetPosition(2);
    // Writing at 2 replaces "cd" and moves the position to 4, which leaves "ef" to read.
    s.Write("XY");
    EXPECT_EQ(s.Bytes(), "abXYef");
    EXPECT_EQ(s.ReadToEnd(), "ef");
    // A position past the end is brought back to the end, so the read after it gives empty text.
    s.SetPosition(99);
    EXPECT_EQ(s.Position(), 6u);
    EXPECT_EQ(s.Read(3), "");
}
