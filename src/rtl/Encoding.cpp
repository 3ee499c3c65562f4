/*
 * Converts between bytes and UTF-16 text through the code page an encoding object carries, and
 * maps charset names to code page numbers. The conversions themselves are left to the Text
 * helpers.
 */
#include "rtl/Encoding.h"

#include <windows.h>

#include "rtl/Text.h"

std::wstring TEncoding::GetString(std::string_view bytes) const { return Text::FromCodePage(bytes, FCodePage); }
std::string TEncoding::GetBytes(std::wstring_view text) const { return Text::ToCodePage(text, FCodePage); }

const TEncoding& TEncoding::UTF8() {
    static const TEncoding utf8(CP_UTF8);
    return utf8;
}

const TEncoding& TEncoding::ANSI() {
    // CP_ACP is 0, the same number CodePageOfCharset returns for an unknown name, so test for 0
    // before building an encoding from that result.
    static const TEncoding ansi(CP_ACP);
    return ansi;
}

unsigned TEncoding::CodePageOfCharset(std::wstring_view raw) {
    std::wstring name = Text::LowerCaseAscii(Text::Trim(raw));
    // The size check keeps a lone quote character from being taken as both ends of a pair.
    if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') name = name.substr(1, name.size() - 2);
    if (name == L"utf-8" || name == L"utf8") return CP_UTF8;
    if (name == L"us-ascii" || name == L"ascii") return 20127;
    if (name == L"iso-8859-1" || name == L"latin1" || name == L"iso8859-1" || name == L"l1") return 28591;
    if (name == L"iso-8859-15" || name == L"latin-9") return 28605;
    int number = 0;
    // Parts 2 to 9 lie in sequence: iso-8859-2 gives 28592.
    if (Text::StartsWith(name, L"iso-8859-") && Text::TryStrToInt(name.substr(9), number) && number >= 2 && number <= 9)
        return 28590 + static_cast<unsigned>(number);
    if (Text::StartsWith(name, L"windows-") && Text::TryStrToInt(name.substr(8), number) && number >= 874 && number <= 1258)
        return static_cast<unsigned>(number);
    if (Text::StartsWith(name, L"cp") && Text::TryStrToInt(name.substr(2), number) && number > 0) return static_cast<unsigned>(number);
    return 0;
}
