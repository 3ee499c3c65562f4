// Text helpers used everywhere: ASCII case folding, code page conversion, delimited lists.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Text {

// Upper/lower-casing of the ASCII letters a-z only; every other character is kept.
std::wstring UpperCaseAscii(std::wstring_view s);
std::wstring LowerCaseAscii(std::wstring_view s);
// Equality with ASCII letter case ignored.
bool SameText(std::wstring_view a, std::wstring_view b);
// Locale-aware upper-casing and comparison with letter case ignored (all letters, not only ASCII).
std::wstring AnsiUpperCase(std::wstring_view s);
bool AnsiSameText(std::wstring_view a, std::wstring_view b);
// Ordinal comparison with letter case ignored, as the file system compares names: character by character
// through the system's upper-case table, no language rules ("ß" and "SS" differ, so do "i" and "I" with a dot).
// Paths and names compare so. UpperCaseOrdinal gives a form in which equal texts are equal (a key for sets).
bool SameTextOrdinal(std::wstring_view a, std::wstring_view b);
std::wstring UpperCaseOrdinal(std::wstring_view s);

// Position of the first occurrence of needle with letter case ignored (ordinally), or npos.
size_t FindNoCase(std::wstring_view haystack, std::wstring_view needle, size_t from = 0);
// Replaces every occurrence; with ignoreCase the search ignores letter case (ordinally).
std::wstring ReplaceAll(std::wstring_view s, std::wstring_view from, std::wstring_view to, bool ignoreCase = false);

bool StartsWith(std::wstring_view s, std::wstring_view prefix);
bool EndsWith(std::wstring_view s, std::wstring_view suffix);
bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix);  // ordinally, letter case ignored
bool EndsWithNoCase(std::wstring_view s, std::wstring_view suffix);
std::wstring Trim(std::wstring_view s);  // removes characters <= ' ' at both ends

// Code page conversion. codePage is CP_ACP, CP_OEMCP, CP_UTF8 or a number; the system's ANSI and OEM code
// pages may themselves be UTF-8 (65001, Windows' "Use Unicode UTF-8 for worldwide language support").
// A conversion the system refuses (an unknown code page) throws EEncodingError, never gives empty text.
// ToCodePage maps unrepresentable characters best-fit or to the code page's default character.
std::string ToCodePage(std::wstring_view s, unsigned codePage);
std::wstring FromCodePage(std::string_view s, unsigned codePage);
// As ToCodePage, without best-fit mapping: every character the code page lacks becomes its replacement
// character ('?' for the ANSI code pages), never a look-alike letter.
std::string ToCodePageNoBestFit(std::wstring_view s, unsigned codePage);
// The text in the code page when every character has its own form there; nullopt when one would be
// replaced or mapped to a look-alike.
std::optional<std::string> TryToCodePageExact(std::wstring_view s, unsigned codePage);
// The number of the code page that CP_ACP, CP_OEMCP or CP_THREAD_ACP stand for; other numbers unchanged.
unsigned ActualCodePage(unsigned codePage);
std::string ToAnsi(std::wstring_view s);
std::wstring FromAnsi(std::string_view s);
std::string ToUtf8(std::wstring_view s);
std::wstring FromUtf8(std::string_view s);
// UTF-16 code units from and to bytes in little- or big-endian order (no byte-order mark); an odd last byte
// is ignored.
std::wstring FromUtf16Bytes(std::string_view bytes, bool bigEndian);
std::string ToUtf16Bytes(std::wstring_view text, bool bigEndian);

// Splits on one delimiter; empty items are kept, an empty text gives one empty item.
std::vector<std::wstring> Split(std::wstring_view s, wchar_t delimiter);
std::wstring Join(const std::vector<std::wstring>& items, std::wstring_view delimiter);

// Decimal conversion in the Delphi manner: an optional sign and digits, nothing else.
// Throws EConvertError with "'<text>' is not a valid integer value".
int StrToInt(std::wstring_view s);
[[nodiscard]] bool TryStrToInt(std::wstring_view s, int& value);

// Path pieces: folder part keeps its trailing backslash; file name is after the last '\', '/' or ':'.
std::wstring ExtractFilePath(std::wstring_view path);
std::wstring ExtractFileDir(std::wstring_view path);  // without trailing backslash
std::wstring ExtractFileName(std::wstring_view path);
std::wstring ExtractFileExt(std::wstring_view path);  // from the last '.', empty when none
std::wstring ChangeFileExt(std::wstring_view path, std::wstring_view ext);
std::wstring IncludeTrailingPathDelimiter(std::wstring_view path);
std::wstring ExcludeTrailingPathDelimiter(std::wstring_view path);

// printf-style formatting into a wide string.
std::wstring Format(const wchar_t* pattern, ...);

}  // namespace Text
