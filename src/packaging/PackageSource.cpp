#include "packaging/PackageSource.h"

#include "packaging/PackagingErrors.h"
#include "packaging/QuotedText.h"
#include "platform/FileSystem.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

namespace {

// The file's text: UTF-8 or UTF-16 (either byte order) by its byte-order mark, else the ANSI code page.
std::wstring ReadSourceText(const std::wstring& fileName) {
    const std::string bytes = FileSystem::ReadAllBytes(fileName);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Text::FromUtf8(std::string_view(bytes).substr(3));
    const bool le = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    const bool be = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    if (le || be) {
        std::wstring text;
        text.reserve(bytes.size() / 2);
        // Starting at 2 skips the byte-order mark; an odd byte at the end has no partner and is
        // dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            // Going through unsigned char stops a signed char from extending its sign:
            // little-endian E9 00 must give 0x00E9, not a value with all higher bits set.
            const unsigned lo = static_cast<unsigned char>(bytes[le ? i : i + 1]);
            const unsigned hi = static_cast<unsigned char>(bytes[le ? i + 1 : i]);
            text += static_cast<wchar_t>(lo | (hi << 8));
        }
        return text;
    }
    return Text::FromAnsi(bytes);
}

// Cuts control characters as well as spaces. The directive reader depends on this, because it
// takes the last character of a line to be the closing brace.
std::wstring TrimRight(const std::wstring& s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] <= L' ') --n;
    return s.substr(0, n);
}

// Whether a line starts with the directive {$LIBSUFFIX AUTO} (the word AUTO in any letter case, as the compiler
// takes it); further text may follow.
bool IsLibSuffixAuto(const std::wstring& line) {
    static const std::wstring tag = L"{$LIBSUFFIX ";
    static const std::wstring word = L"AUTO}";
    return Text::StartsWith(line, tag) && line.size() >= tag.size() + word.size() &&
           Text::SameText(std::wstring_view(line).substr(tag.size(), word.size()), word);
}

// Whether a program source declares a library: its first word after comments and directives.
bool IsLibrarySource(const std::wstring& fileName) {
    const std::wstring text = ReadSourceText(fileName);
    size_t i = 0;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c <= L' ' || c == 0xFEFF) {
            ++i;
        } else if (c == L'{') {
            // Compiler directives such as {$R *.res} also start with a brace and are skipped here.
            // An unclosed comment moves i to the end, so the answer is false.
            const size_t close = text.find(L'}', i);
            i = close == std::wstring::npos ? text.size() : close + 1;
        } else if (c == L'(' && i + 1 < text.size() && text[i + 1] == L'*') {
            // Searching from i + 2 keeps the star of the opening from also serving as the closing
            // one, so "(*)" does not end itself.
            const size_t close = text.find(L"*)", i + 2);
            i = close == std::wstring::npos ? text.size() : close + 2;
        } else if (c == L'/' && i + 1 < text.size() && text[i + 1] == L'/') {
            const size_t eol = text.find(L'\n', i);
            i = eol == std::wstring::npos ? text.size() : eol + 1;
        } else {
            // The first character outside blanks and comments decides the result. If it cannot be
            // part of a word, the word is empty and the answer is false.
            size_t end = i;
            while (end < text.size() && (iswalnum(text[end]) || text[end] == L'_')) ++end;
            return Text::SameText(text.substr(i, end - i), L"library");
        }
    }
    return false;
}

}  // namespace

bool IsPackageSourceFile(const std::wstring& FileName) { return Text::SameText(Text::ExtractFileExt(FileName), L".dpk"); }

void ReadPackageSourceInfo(const std::wstring& FileName, bool& RunOnly, std::wstring* LibSuffix, std::wstring* Description,
                           bool* LibSuffixAuto) {
    TStringList lines;
    lines.SetText(ReadSourceText(FileName));
    RunOnly = false;
    if (LibSuffix) LibSuffix->clear();
    if (Description) Description->clear();
    if (LibSuffixAuto) *LibSuffixAuto = false;
    static const std::wstring descriptionTag = L"{$DESCRIPTION '";
    static const std::wstring libSuffixTag = L"{$LIBSUFFIX '";
    for (const auto& raw : lines) {
        const std::wstring line = TrimRight(raw);
        if (Description && Text::StartsWith(line, descriptionTag)) {
            // From the opening quote up to, not including, the last character (the closing brace).
            *Description = line.substr(descriptionTag.size() - 1, line.size() - descriptionTag.size());
        } else if ((LibSuffix || LibSuffixAuto) && Text::StartsWith(line, libSuffixTag)) {
            if (LibSuffix)
                *LibSuffix = RemoveOuterQuotes(line.substr(libSuffixTag.size() - 1, line.size() - libSuffixTag.size()));
            if (LibSuffixAuto) *LibSuffixAuto = false;
        } else if ((LibSuffix || LibSuffixAuto) && IsLibSuffixAuto(line)) {
            if (LibSuffix) LibSuffix->clear();
            if (LibSuffixAuto) *LibSuffixAuto = true;
        } else if (Text::StartsWith(line, L"{$RUNONLY}")) {
            RunOnly = true;
        }
    }
}

std::wstring CompiledPackageFileName(const std::wstring& OutputPath, const std::wstring& ProjectFileName,
                                     const std::wstring& LibSuffixAuto) {
    const std::wstring extension = Text::ExtractFileExt(ProjectFileName);
    const std::wstring baseName = Text::ChangeFileExt(Text::ExtractFileName(ProjectFileName), L"");
    std::wstring name;
    if (Text::SameText(extension, L".dpk")) {
        bool runOnly = false, automatic = false;
        std::wstring suffix;
        ReadPackageSourceInfo(ProjectFileName, runOnly, &suffix, nullptr, &automatic);
        if (automatic) {
            if (LibSuffixAuto.empty())
                RAISE(ECompilerUtilsException, Text::Format(
                    L"%ls has the library suffix AUTO, which its compiler does not name", ProjectFileName.c_str()));
            suffix = LibSuffixAuto;
        }
        name = baseName + suffix + L".bpl";
    } else if (Text::SameText(extension, L".dpr")) {
        name = baseName + (IsLibrarySource(ProjectFileName) ? L".dll" : L".exe");
    } else if (Text::SameText(extension, L".bpk")) {
        name = baseName + L".bpl";
    } else if (Text::SameText(extension, L".bpr")) {
        name = baseName + L".exe";
    } else {
        RAISE(ECompilerUtilsException, Text::Format(L"%ls not a known project extension", extension.c_str()));
    }
    return Text::IncludeTrailingPathDelimiter(OutputPath) + name;
}
