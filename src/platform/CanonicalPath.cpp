/*
 * Decides whether a path is written in canonical form and brings user-given paths into it. Of
 * rewrites the text, has it resolved to a full path and then puts the result through Refusal, so
 * both share one set of rules. Refusal cuts a path into segments with Split and has SegmentRefusal
 * judge them one by one; the first objection ends the check. IsWithin and IsBelow compare text
 * alone, so their answer holds only for paths that are already canonical.
 */
#include "platform/CanonicalPath.h"

#include <windows.h>

#include <vector>

#include "platform/FileSystem.h"
#include "rtl/Text.h"

namespace CanonicalPath {

namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "CON", "nul.txt", "COM1.log": names Windows reads as a device in any folder.
bool IsDeviceName(std::wstring_view segment) {
    // Only the part before the first dot counts, so "nul.tar.gz" is compared as "NUL".
    const std::wstring base = Text::UpperCaseAscii(std::wstring(segment.substr(0, segment.find(L'.'))));
    static const wchar_t* const devices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* d : devices)
        if (base == d) return true;
    return base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) && base[3] >= L'0' && base[3] <= L'9';
}

// The empty test must stay first, since back() needs at least one character.
std::optional<std::wstring> SegmentRefusal(std::wstring_view segment) {
    if (segment.empty()) return std::wstring(L"an empty segment (a doubled or trailing \"\\\")");
    if (segment == L"." || segment == L"..") return std::wstring(L"a \".\" or \"..\" segment");
    if (segment.back() == L'.' || segment.back() == L' ') return std::wstring(L"a name ending in a dot or blank");
    for (const wchar_t c : segment) {
        if (c < 32) return std::wstring(L"a control character");
        // The backslash is missing from this set because Split has already cut there. The colon
        // refuses streams such as "a.txt:s".
        if (std::wstring_view(L"/:*?\"<>|").find(c) != std::wstring_view::npos)
            return L"the character \"" + std::wstring(1, c) + L"\"";
    }
    if (IsDeviceName(segment)) return L"the device name \"" + std::wstring(segment) + L"\"";
    return std::nullopt;
}

// The loop runs one step past the end to push the last part, so "a\" gives "a" and "", and an
// empty text gives one empty part. The views point into the caller's text.
std::vector<std::wstring_view> Split(std::wstring_view rest) {
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i)
        if (i == rest.size() || rest[i] == L'\\') {
            parts.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

}  // namespace

std::optional<std::wstring> Refusal(std::wstring_view path) {
    const std::wstring shown = L"\"" + Text::ReplaceAll(std::wstring(path), std::wstring(1, L'\0'), L"<NUL>") + L"\"";
    if (path.find(L'\0') != std::wstring_view::npos) return shown + L" holds a NUL character";
    // Tested before the share branch, because "\\?\" and "\\.\" also begin with two backslashes.
    if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") || path.starts_with(L"\\??\\") ||
        path.starts_with(L"//"))
        return shown + L" is a device or long-path form";
    std::wstring_view rest;
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        rest = path.substr(3);
        // Split would turn the empty rest into one empty segment, and "C:\" would be refused.
        if (rest.empty()) return std::nullopt;  // the drive's root
    } else if (path.starts_with(L"\\\\")) {
        const std::vector<std::wstring_view> parts = Split(path.substr(2));
        if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) return shown + L" names no share";
        for (const auto& part : parts)
            if (auto refused = SegmentRefusal(part)) return shown + L" holds " + *refused;
        return std::nullopt;
    } else {
        return shown + L" is not a full path (it must start with a drive, such as C:\\, or a share)";
    }
    for (const auto& part : Split(rest))
        if (auto refused = SegmentRefusal(part)) return shown + L" holds " + *refused;
    return std::nullopt;
}

std::optional<std::wstring> Of(std::wstring_view path) {
    // Slashes are turned first so that "//?/C:/x" is recognised by the prefix tests below.
    std::wstring text = Text::ReplaceAll(std::wstring(path), L"/", L"\\");
    if (text.find(L'\0') != std::wstring::npos || Text::Trim(text).empty()) return std::nullopt;
    // The prefix is 8 characters long, so "\\?\UNC\s\sh" keeps "s\sh" and gets its two backslashes
    // back.
    if (Text::StartsWithNoCase(text, L"\\\\?\\UNC\\"))
        text = L"\\\\" + text.substr(8);
    else if (text.starts_with(L"\\\\?\\") && text.size() >= 6 && IsLetter(text[4]) && text[5] == L':')
        text = text.substr(4);
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\") || text.starts_with(L"\\??\\")) return std::nullopt;
    std::wstring full = FileSystem::FullPathName(text);
    // A drive's or share's root keeps its separator; any other folder loses it.
    while (full.size() > 3 && full.back() == L'\\') full.pop_back();
    // Streams, wildcards and device names are turned down here, so a returned path satisfies
    // IsCanonical.
    if (Refusal(full)) return std::nullopt;
    return full;
}

bool IsWithin(std::wstring_view path, std::wstring_view folder) {
    // "C:\" becomes "C:", so the separator test below works for a drive's root as well.
    if (folder.ends_with(L'\\')) folder.remove_suffix(1);
    if (path.size() < folder.size() || !Text::SameTextOrdinal(path.substr(0, folder.size()), folder)) return false;
    // The separator keeps "C:\ab" from counting as inside "C:\a".
    return path.size() == folder.size() || path[folder.size()] == L'\\';
}

bool IsBelow(std::wstring_view path, std::wstring_view folder) {
    if (folder.ends_with(L'\\')) folder.remove_suffix(1);
    // The extra 1 stands for the separator: "C:\" has 3 characters against 2 + 1 for its own root,
    // so it is not below itself.
    return path.size() > folder.size() + 1 && IsWithin(path, folder);
}

}  // namespace CanonicalPath
