#include <gtest/gtest.h>

#include <set>

#include "common/QZGlobal.h"
#include "rtl/ByteStream.h"
#include "rtl/Text.h"

TEST(FormataHtml, EscapesTheTableAndNothingElse) {
    EXPECT_EQ(TGlobal::FormataHtml(L"ação"), L"a&ccedil;&atilde;o");
    EXPECT_EQ(TGlobal::FormataHtml(L"ÁáÂâÃãÀàÉéÊêÍíÓóÔôÚúÜüÇç®©"),
              L"&Aacute;&aacute;&Acirc;&acirc;&Atilde;&atilde;&Agrave;&agrave;&Eacute;&eacute;&Ecirc;&ecirc;"
              L"&Iacute;&iacute;&Oacute;&oacute;&Ocirc;&ocirc;&Uacute;&uacute;&Uuml;&uuml;&Ccedil;&ccedil;&reg;&copy;");
    // Markup characters and accented letters outside the table stay as they are.
    EXPECT_EQ(TGlobal::FormataHtml(L"<b>P&D \"sim\"</b> õ Õ è ñ"), L"<b>P&D \"sim\"</b> õ Õ è ñ");
    EXPECT_EQ(TGlobal::FormataHtml(L""), L"");
}

TEST(LineBreaksAndQuotes, RemoveLineBreakAndRemoveInvalidChar) {
    struct Case {
        std::wstring in, out;
    } cases[] = {
        {L"um\r\ndois", L"um dois"},
        {L"um\rdois", L"um\rdois"},  // a lone carriage return stays
        {L"um\ndois\n", L"um dois "},
        {L"a\r\r\n\nb", L"a\r  b"},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(TGlobal::RemoveLineBreak(c.in), c.out) << Text::ToUtf8(c.in);

    std::wstring text = L"\"um\"\r\n'dois'";
    TGlobal::RemoveInvalidChar(text);
    EXPECT_EQ(text, L"umdois");
    text = L"nada a tirar: `´ ação";
    TGlobal::RemoveInvalidChar(text);
    EXPECT_EQ(text, L"nada a tirar: `´ ação");
}

TEST(GeraSenha, EightCharactersFromTheWholeAlphabet) {
    const std::wstring alphabet = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::set<wchar_t> seen;
    for (int i = 0; i < 300; ++i) {
        const std::wstring code = TGlobal::GeraSenha();
        ASSERT_EQ(code.size(), 8u);
        for (wchar_t c : code) {
            ASSERT_NE(alphabet.find(c), std::wstring::npos) << Text::ToUtf8(code);
            seen.insert(c);
        }
    }
    // 2400 draws: a character missing by chance has a probability below 1e-28.
    EXPECT_EQ(seen.size(), alphabet.size());
    EXPECT_TRUE(seen.count(L'9'));
}

TEST(GeraSenha, CallsInTheSameClockTickDiffer) {
    // A generator reseeded from the clock on every call would repeat its code within one tick.
    std::set<std::wstring> codes;
    for (int i = 0; i < 1000; ++i) codes.insert(TGlobal::GeraSenha());
    EXPECT_EQ(codes.size(), 1000u);
}

TEST(AsciiToInt, PrintableLatin1CodesElse255) {
    struct Case {
        wchar_t c;
        int code;
    } cases[] = {
        {L'A', 65}, {L' ', 32}, {L'~', 126}, {L'\x7F', 127}, {L'þ', 254}, {L'ç', 231},
        {L'\t', 255}, {L'\x1F', 255}, {L'\0', 255}, {L'ÿ', 255}, {L'€', 255}, {L'\x100', 255}, {L'\xFFFF', 255},
    };
    for (const auto& c : cases) EXPECT_EQ(TGlobal::AsciiToInt(c.c), c.code) << static_cast<int>(c.c);
}

TEST(Streams, NullStreamsGiveEmptyText) {
    EXPECT_EQ(TGlobal::GetStreamToString(nullptr), L"");
    EXPECT_EQ(TGlobal::GetStreamToBase64(nullptr), L"");
}

TEST(Streams, StringReadsTheWholeStreamBase64OnlyTheRest) {
    TStream stream(Text::ToAnsi(L"Instalação ok"));
    stream.SetPosition(4);
    EXPECT_EQ(TGlobal::GetStreamToString(&stream), L"Instalação ok");
    EXPECT_EQ(stream.Position(), stream.Size());

    TStream ascii(std::string("foobar"));
    ascii.SetPosition(3);
    EXPECT_EQ(TGlobal::GetStreamToBase64(&ascii), L"YmFy");
    EXPECT_EQ(TGlobal::GetStreamToBase64(&ascii), L"");  // now at the end
    EXPECT_EQ(TGlobal::GetStreamToString(&ascii), L"foobar");
}

TEST(Streams, Base64FollowsRfc4648) {
    struct Case {
        std::string bytes;
        std::wstring base64;
    } cases[] = {
        {"", L""},          {"f", L"Zg=="},         {"fo", L"Zm8="},          {"foo", L"Zm9v"},
        {"foob", L"Zm9vYg=="}, {"fooba", L"Zm9vYmE="}, {"foobar", L"Zm9vYmFy"},
        {std::string("\xFB\xFF\xBF\x00", 4), L"+/+/AA=="},  // both non-alphanumeric digits and a zero byte
    };
    for (const auto& c : cases) {
        TStream stream(c.bytes);
        EXPECT_EQ(TGlobal::GetStreamToBase64(&stream), c.base64) << c.bytes;
    }
}

TEST(Streams, LongBase64StaysOnOneLine) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
    TStream stream(bytes);
    const std::wstring text = TGlobal::GetStreamToBase64(&stream);
    EXPECT_EQ(text.size(), 1336u);  // 4 * ceil(1000 / 3)
    EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos);
    EXPECT_EQ(text.substr(text.size() - 2), L"==");
    EXPECT_EQ(text.substr(0, 8), L"AAcOFRwj");  // bytes 00 07 0E 15 1C 23
}

TEST(GetExtensionToBase64, SignatureFoundAfterTheFirstCharacterLastRowWins) {
    struct Case {
        const wchar_t* text;
        const wchar_t* type;
    } cases[] = {
        {L"", L""},
        {L"FFD8FFE000104A464946", L""},  // only at the very first character
        {L"0xFFD8FFE000104A464946", L"jpeg"},
        {L"x89504E470D0A1A0A0000", L"png"},
        {L"x474946383961", L"gif"},
        {L"x424D3600", L"bmp"},
        {L"x49492A00", L"tiff"},
        {L"0xFFD8 424D", L"bmp"},  // both: the later row of the table wins
        {L"x424D FFD8", L"bmp"},   // whatever their order in the text
        {L"424DFFD8", L"jpeg"},    // bmp at the first character does not count
        {L"FFD8 FFD8", L""},       // only the first occurrence is considered
        {L"x89504E470D0A1A0A474946", L"gif"},
        {L"0xffd8ffe0", L""},      // the hexadecimal text is matched as written
    };
    for (const auto& c : cases) EXPECT_EQ(TGlobal::GetExtensionToBase64(c.text), c.type) << Text::ToUtf8(c.text);
}
