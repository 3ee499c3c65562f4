#include "platform/FolderPathCheck.h"

#include <vector>

#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace FolderPathCheck {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool HasWildcard(std::wstring_view s) { return s.find_first_of(L"*?") != std::wstring_view::npos; }

// The segments after the root, the empty ones (doubled or trailing separators) left out.
std::vector<std::wstring_view> Segments(std::wstring_view rest) {
    std::vector<std::wstring_view> segments;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || IsSeparator(rest[i])) {
            if (i > start) segments.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
    }
    return segments;
}

// Windows drops trailing dots and blanks from a segment, so "...", ". " and ".. " read as "." or "..".
bool OnlyDotsAndBlanks(std::wstring_view segment) {
    for (wchar_t c : segment)
        if (c != L'.' && c != L' ') return false;
    return true;
}

// Length of the root ("C:\" or "\\server\share\"), or a refusal.
std::optional<std::wstring> Root(std::wstring_view path, size_t& rootLength) {
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        if (path.size() >= 3 && (path[2] == L'?' || path[2] == L'.') && (path.size() == 3 || IsSeparator(path[3])))
            return L"\"" + std::wstring(path) + L"\" is a device or long-path form (\\\\?\\, \\\\.\\), which is not accepted";
        const std::vector<std::wstring_view> parts = Segments(path.substr(2));
        if (parts.size() < 2) return L"\"" + std::wstring(path) + L"\" names no share (\\\\server\\share\\folder)";
        // Past the server and share names.
        rootLength = static_cast<size_t>(parts[1].data() - path.data()) + parts[1].size();
        return std::nullopt;
    }
    const bool letter = path.size() >= 2 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) && path[1] == L':';
    if (!letter || path.size() < 3 || !IsSeparator(path[2]))
        return L"\"" + std::wstring(path) + L"\" is not a full path (it must start with a drive, such as C:\\, or a share)";
    rootLength = 3;
    return std::nullopt;
}

}  // namespace

std::optional<std::wstring> Refusal(std::wstring_view path, Wildcards wildcards) {
    if (path.empty()) return std::wstring(L"the path is empty");
    if (path.find(L'\0') != std::wstring_view::npos) return std::wstring(L"the path holds a NUL character");
    size_t rootLength = 0;
    if (auto refused = Root(path, rootLength)) return refused;
    const std::wstring shown = L"\"" + std::wstring(path) + L"\"";
    if (HasWildcard(path.substr(0, rootLength))) return shown + L" holds a wildcard in its root";
    const std::vector<std::wstring_view> segments = Segments(path.substr(rootLength));
    if (segments.empty()) return shown + L" is the root of a drive or share";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (OnlyDotsAndBlanks(segments[i])) return shown + L" holds a \".\" or \"..\" segment";
        if (HasWildcard(segments[i]) && (wildcards == Wildcards::Refused || i + 1 < segments.size()))
            return shown + L" holds a wildcard (\"*\" or \"?\")" +
                   (wildcards == Wildcards::Refused ? L"" : L" before its last segment");
    }
    // A pattern acts on the entries of its folder, which must itself be fit to lose them.
    if (HasWildcard(segments.back()) && segments.size() == 1) return shown + L" acts on the root of a drive or share";
    return std::nullopt;
}

namespace {
// The long form of a full path, folded for comparison: the long name of its nearest existing ancestor followed
// by the rest as written, without a trailing separator.
std::wstring ComparableForm(std::wstring_view path) {
    std::wstring full = Text::ReplaceAll(FileSystem::FullPathName(path), L"/", L"\\");
    std::wstring rest;
    std::wstring existing = Text::ExcludeTrailingPathDelimiter(full);
    while (!existing.empty() && !FileSystem::DirectoryExists(existing) && !FileSystem::FileExists(existing)) {
        const size_t cut = existing.find_last_of(L'\\');
        if (cut == std::wstring::npos) break;
        rest = existing.substr(cut) + rest;
        existing = existing.substr(0, cut);
    }
    return Text::UpperCaseOrdinal(Text::ExcludeTrailingPathDelimiter(FileSystem::LongPathName(existing) + rest));
}

bool Inside(const std::wstring& inner, const std::wstring& outer) {
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 && inner[outer.size()] == L'\\';
}
}  // namespace

bool Overlap(std::wstring_view a, std::wstring_view b) {
    const std::wstring x = ComparableForm(a), y = ComparableForm(b);
    return x == y || Inside(x, y) || Inside(y, x);
}

}  // namespace FolderPathCheck
