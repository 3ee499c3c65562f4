#include "rtl/Text.h"

#include <windows.h>

#include <cstdarg>
#include <cwchar>

#include "rtl/Exception.h"

namespace Text {

namespace {
wchar_t UpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }
wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }
}  // namespace

std::wstring UpperCaseAscii(std::wstring_view s) {
    std::wstring r(s);
    for (auto& c : r) c = UpperAscii(c);
    return r;
}

std::wstring LowerCaseAscii(std::wstring_view s) {
    std::wstring r(s);
    for (auto& c : r) c = LowerAscii(c);
    return r;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
    // Folding maps one unit to one unit, so texts of different length cannot be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

std::wstring AnsiUpperCase(std::wstring_view s) {
    std::wstring r(s);
    // Converts in place, by length and not up to a terminator, so embedded null characters do not
    // end it.
    if (!r.empty()) CharUpperBuffW(r.data(), static_cast<DWORD>(r.size()));
    return r;
}

bool AnsiSameText(std::wstring_view a, std::wstring_view b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool SameTextOrdinal(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring UpperCaseOrdinal(std::wstring_view s) {
    // Without LCMAP_LINGUISTIC_CASING the mapping is the file system's, the one CompareStringOrdinal uses; it
    // maps every UTF-16 unit to one unit, so lengths and positions are kept.
    std::wstring r(s);
    if (!r.empty()) LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, s.data(), static_cast<int>(s.size()), r.data(), static_cast<int>(r.size()));
    return r;
}

size_t FindNoCase(std::wstring_view haystack, std::wstring_view needle, size_t from) {
    // An empty needle is found at the starting position itself, the end of the text included; a
    // start beyond the end gives npos.
    if (needle.empty()) return from <= haystack.size() ? from : std::wstring_view::npos;
    const std::wstring h = UpperCaseOrdinal(haystack), n = UpperCaseOrdinal(needle);
    // The hit is a position in the folded copy, and holds for haystack too because folding keeps
    // lengths.
    return h.find(n, from);
}

std::wstring ReplaceAll(std::wstring_view s, std::wstring_view from, std::wstring_view to, bool ignoreCase) {
    // An empty pattern would match without moving pos forward, and the loop below would never end.
    if (from.empty()) return std::wstring(s);
    std::wstring result;
    // The search runs on folded copies while the kept pieces are cut from s, so text outside the
    // matches keeps its case: replacing "x" by "-" in "aXBx" gives "a-B-". Inserted text is not
    // searched again.
    const std::wstring hay = ignoreCase ? UpperCaseOrdinal(s) : std::wstring(s);
    const std::wstring pat = ignoreCase ? UpperCaseOrdinal(from) : std::wstring(from);
    size_t pos = 0;
    for (;;) {
        size_t hit = hay.find(pat, pos);
        if (hit == std::wstring::npos) break;
        result.append(s.substr(pos, hit - pos));
        result.append(to);
        pos = hit + pat.size();
    }
    result.append(s.substr(pos));
    return result;
}

// substr cuts the length down to what s has, so a text shorter than the prefix just compares
// unequal.
bool StartsWith(std::wstring_view s, std::wstring_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::wstring_view s, std::wstring_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }
bool StartsWithNoCase(std::wstring_view s, std::wstring_view p) { return s.size() >= p.size() && SameTextOrdinal(s.substr(0, p.size()), p); }
bool EndsWithNoCase(std::wstring_view s, std::wstring_view p) {
    return s.size() >= p.size() && SameTextOrdinal(s.substr(s.size() - p.size()), p);
}

std::wstring Trim(std::wstring_view s) {
    // b and e enclose the part to keep. In a text of blanks only, b runs up to e, the second loop
    // stops at once and the result is empty.
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= L' ') ++b;
    while (e > b && s[e - 1] <= L' ') --e;
    return std::wstring(s.substr(b, e - b));
}

namespace {

// Code pages for which WideCharToMultiByte takes no flags and no default-character arguments (it refuses
// them with ERROR_INVALID_FLAGS or ERROR_INVALID_PARAMETER): symbol, the ISO-2022 and ISCII families,
// UTF-7, UTF-8 and GB18030.
bool TakesNoConversionFlags(unsigned codePage) {
    return codePage == 42 || (codePage >= 50220 && codePage <= 50229) || (codePage >= 57002 && codePage <= 57011) ||
           codePage == CP_UTF7 || codePage == CP_UTF8 || codePage == 54936;
}

[[noreturn]] void ThrowConversion(const wchar_t* direction, unsigned codePage) {
    const DWORD code = GetLastError();
    RAISE(EEncodingError, Text::Format(L"The text cannot be converted %ls code page %u (system error %lu)", direction,
                                      codePage, static_cast<unsigned long>(code)));
}

// WideCharToMultiByte in two calls (size, then text), the result checked. usedDefault may be null.
std::string Encode(std::wstring_view s, unsigned codePage, DWORD flags, BOOL* usedDefault) {
    // The system call fails on a length of 0, so empty text has to be answered here or it would
    // raise an error.
    if (s.empty()) return {};
    const int length = static_cast<int>(s.size());
    const int n = WideCharToMultiByte(codePage, flags, s.data(), length, nullptr, 0, nullptr, usedDefault);
    if (n <= 0) ThrowConversion(L"to", codePage);
    // The length was passed explicitly, so n counts no terminator and the string holds just the
    // converted bytes.
    std::string r(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(codePage, flags, s.data(), length, r.data(), n, nullptr, usedDefault) != n)
        ThrowConversion(L"to", codePage);
    return r;
}

}  // namespace

unsigned ActualCodePage(unsigned codePage) {
    switch (codePage) {
        case CP_ACP: return GetACP();
        case CP_OEMCP: return GetOEMCP();
        case CP_THREAD_ACP: {
            unsigned number = 0;
            // LOCALE_RETURN_NUMBER makes the call store a 32-bit number instead of digits, but the
            // buffer size is still counted in wchar_t: 4 / 2 = 2. A locale without an ANSI code
            // page reports 0 and falls back to GetACP.
            if (GetLocaleInfoW(GetThreadLocale(), LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                               reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(wchar_t)) &&
                number != 0)
                return number;
            return GetACP();
        }
        default: return codePage;
    }
}

std::string ToCodePage(std::wstring_view s, unsigned codePage) { return Encode(s, codePage, 0, nullptr); }

std::wstring FromCodePage(std::string_view s, unsigned codePage) {
    if (s.empty()) return {};
    const int length = static_cast<int>(s.size());
    const int n = MultiByteToWideChar(codePage, 0, s.data(), length, nullptr, 0);
    if (n <= 0) ThrowConversion(L"from", codePage);
    std::wstring r(static_cast<size_t>(n), L'\0');
    if (MultiByteToWideChar(codePage, 0, s.data(), length, r.data(), n) != n) ThrowConversion(L"from", codePage);
    return r;
}

std::string ToCodePageNoBestFit(std::wstring_view s, unsigned codePage) {
    // CP_ACP may stand for UTF-8, which refuses the flag; those code pages have no best-fit mapping anyway.
    const unsigned actual = ActualCodePage(codePage);
    return Encode(s, actual, TakesNoConversionFlags(actual) ? 0 : WC_NO_BEST_FIT_CHARS, nullptr);
}

std::optional<std::string> TryToCodePageExact(std::wstring_view s, unsigned codePage) {
    const unsigned actual = ActualCodePage(codePage);
    if (TakesNoConversionFlags(actual)) {
        // No default-character report here: a character is exact when it comes back unchanged.
        std::string bytes = Encode(s, actual, 0, nullptr);
        // An unpaired surrogate, for example, is written to UTF-8 as the replacement character
        // U+FFFD, so it reads back different and the text is refused.
        if (FromCodePage(bytes, actual) != s) return std::nullopt;
        return bytes;
    }
    BOOL usedDefault = FALSE;
    // Without the no-best-fit flag a look-alike letter could be substituted and usedDefault would
    // stay FALSE.
    std::string bytes = Encode(s, actual, WC_NO_BEST_FIT_CHARS, &usedDefault);
    if (usedDefault) return std::nullopt;
    return bytes;
}

std::string ToAnsi(std::wstring_view s) { return ToCodePage(s, CP_ACP); }
std::wstring FromAnsi(std::string_view s) { return FromCodePage(s, CP_ACP); }
std::string ToUtf8(std::wstring_view s) { return ToCodePage(s, CP_UTF8); }
std::wstring FromUtf8(std::string_view s) { return FromCodePage(s, CP_UTF8); }

std::wstring FromUtf16Bytes(std::string_view bytes, bool bigEndian) {
    std::wstring text(bytes.size() / 2, L'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // The unsigned casts keep bytes from 0x80 up from being sign-extended and spilling into
        // the other half. The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in
        // big-endian order.
        const auto a = static_cast<unsigned char>(bytes[2 * i]), b = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = static_cast<wchar_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return text;
}

std::string ToUtf16Bytes(std::wstring_view text, bool bigEndian) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (wchar_t c : text) {
        const char hi = static_cast<char>((c >> 8) & 0xFF), lo = static_cast<char>(c & 0xFF);
        bytes.push_back(bigEndian ? hi : lo);
        bytes.push_back(bigEndian ? lo : hi);
    }
    return bytes;
}

std::vector<std::wstring> Split(std::wstring_view s, wchar_t delimiter) {
    std::vector<std::wstring> items;
    size_t start = 0;
    for (;;) {
        size_t hit = s.find(delimiter, start);
        if (hit == std::wstring_view::npos) {
            // The rest after the last delimiter is always added, even when empty: "a;" split at
            // ';' gives "a" and "".
            items.emplace_back(s.substr(start));
            return items;
        }
        items.emplace_back(s.substr(start, hit - start));
        start = hit + 1;
    }
}

std::wstring Join(const std::vector<std::wstring>& items, std::wstring_view delimiter) {
    std::wstring r;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) r.append(delimiter);
        r.append(items[i]);
    }
    return r;
}

// Blanks around the number are accepted, those inside are not. value is written only on success,
// so a caller's default survives a failure.
bool TryStrToInt(std::wstring_view s, int& value) {
    std::wstring t = Trim(s);
    if (t.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (t[0] == L'+' || t[0] == L'-') {
        negative = t[0] == L'-';
        i = 1;
    }
    // A sign alone is not a number.
    if (i >= t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < L'0' || t[i] > L'9') return false;
        v = v * 10 + (t[i] - L'0');
        // Stopping here keeps v far from overflowing however many digits follow. 2147483648 itself
        // must pass, because with a minus sign it is the smallest int; without one the range check
        // after the loop refuses it.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::wstring_view s) {
    int v = 0;
    if (!TryStrToInt(s, v)) RAISE(EConvertError, L"'" + std::wstring(s) + L"' is not a valid integer value");
    return v;
}

namespace {
size_t LastDelimiter(std::wstring_view path, std::wstring_view delimiters) {
    return path.find_last_of(delimiters);
}
}  // namespace

// The separator stays: "C:\a\b.txt" gives "C:\a\" and "C:b.txt" gives "C:". Without a separator
// the result is empty.
std::wstring ExtractFilePath(std::wstring_view path) {
    size_t p = LastDelimiter(path, L"\\/:");
    return p == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, p + 1));
}

// "C:\a\b.txt" gives "C:\a", "C:\b.txt" gives "C:\" and "C:b.txt" gives "C:".
std::wstring ExtractFileDir(std::wstring_view path) {
    size_t p = LastDelimiter(path, L"\\/:");
    if (p == std::wstring_view::npos) return {};
    // Keep the backslash of a drive root ("C:\") and of a lone "\".
    if (p > 0 && (path[p] == L'\\' || path[p] == L'/') && path[p - 1] != L':' && path[p - 1] != L'\\') return std::wstring(path.substr(0, p));
    return std::wstring(path.substr(0, p + 1));
}

std::wstring ExtractFileName(std::wstring_view path) {
    size_t p = LastDelimiter(path, L"\\/:");
    return std::wstring(p == std::wstring_view::npos ? path : path.substr(p + 1));
}

std::wstring ExtractFileExt(std::wstring_view path) {
    // Separators are searched along with the dot so that a dot in a folder name does not count: in
    // "a.b\c" the last hit is the backslash, and the extension is empty.
    size_t p = LastDelimiter(path, L".\\/:");
    if (p == std::wstring_view::npos || path[p] != L'.') return {};
    return std::wstring(path.substr(p));
}

std::wstring ChangeFileExt(std::wstring_view path, std::wstring_view ext) {
    size_t p = LastDelimiter(path, L".\\/:");
    // ext is appended as it stands, so it has to bring its own dot; an empty one strips the
    // extension.
    std::wstring base(p != std::wstring_view::npos && path[p] == L'.' ? path.substr(0, p) : path);
    return base + std::wstring(ext);
}

std::wstring IncludeTrailingPathDelimiter(std::wstring_view path) {
    std::wstring r(path);
    // Only a backslash counts as present, and an empty path becomes "\".
    if (r.empty() || r.back() != L'\\') r.push_back(L'\\');
    return r;
}

std::wstring ExcludeTrailingPathDelimiter(std::wstring_view path) {
    std::wstring r(path);
    // Removes one backslash at most, also that of a drive root: "C:\" becomes "C:".
    if (!r.empty() && r.back() == L'\\') r.pop_back();
    return r;
}

std::wstring Format(const wchar_t* pattern, ...) {
    std::wstring buffer(256, L'\0');
    for (;;) {
        va_list args;
        // Formatting uses up the argument list, so each attempt has to start it anew.
        va_start(args, pattern);
        int n = _vsnwprintf(buffer.data(), buffer.size(), pattern, args);
        va_end(args);
        // A negative result means the text did not fit, and one equal to the buffer size leaves no
        // room for the terminator; in both cases the buffer is doubled and the text formatted
        // again.
        if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace Text
