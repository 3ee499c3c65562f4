/*
 * Finds the way from one folder to another purely from the text of the two paths, without asking
 * the disk or the current folder. Both paths are normalised first, so the later comparisons need
 * not deal with "." segments, doubled separators or a trailing backslash. Cases with no usable
 * common start return early; the rest are split into segments and compared from the left.
 */
#include "packaging/RelativePath.h"

#include <vector>

#include "rtl/Text.h"

namespace {

bool HasDrive(const std::wstring& p) { return p.size() >= 2 && p[1] == L':'; }
bool IsAbsolute(const std::wstring& p) { return HasDrive(p) || (!p.empty() && p[0] == L'\\'); }

// Empty pieces are left out, so leading backslashes vanish, while a drive such as "C:" stays as
// the first segment.
std::vector<std::wstring> Parts(const std::wstring& p) {
    std::vector<std::wstring> parts;
    for (auto& part : Text::Split(p, L'\\'))
        if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// Drops "." segments and lets each ".." remove the segment before it; the root ("C:\", "\\", "\") is kept.
std::wstring Normalise(const std::wstring& p) {
    std::wstring root;
    std::wstring rest = p;
    if (Text::StartsWith(p, L"\\\\")) {
        root = L"\\\\";
        rest = p.substr(2);
    } else if (HasDrive(p)) {
        // "C:\a" keeps the root "C:\", but "C:a" keeps only "C:", so no backslash is added that
        // would change its meaning.
        const bool rooted = p.size() > 2 && p[2] == L'\\';
        root = p.substr(0, rooted ? 3 : 2);
        rest = p.substr(root.size());
    } else if (!p.empty() && p[0] == L'\\') {
        root = L"\\";
        rest = p.substr(1);
    }
    std::vector<std::wstring> kept;
    for (auto& part : Text::Split(rest, L'\\')) {
        if (part.empty() || part == L".") continue;
        // Without a root, a leading ".." has nothing to remove and must stay: "a\..\..\b" becomes
        // "..\b".
        if (part == L".." && !kept.empty() && kept.back() != L"..") {
            kept.pop_back();
            continue;
        }
        if (part == L".." && !root.empty()) continue;  // nothing above the root
        kept.push_back(std::move(part));
    }
    return root + Text::Join(kept, L"\\");
}

}  // namespace

std::wstring PathGetRelativePath(const std::wstring& Origin, const std::wstring& Destination) {
    const std::wstring o = Normalise(Origin);
    const std::wstring d = Normalise(Destination);
    // A Destination such as "a\.." is also empty once normalised. Returning here makes the d[0]
    // below valid.
    if (d.empty() || Text::SameTextOrdinal(o, d)) return L".";
    if (o.empty()) return d;
    if (HasDrive(d) && (!HasDrive(o) || !Text::SameText(o.substr(0, 2), d.substr(0, 2)))) return d;
    if (HasDrive(o) && d[0] == L'\\' && !(d.size() > 1 && d[1] == L'\\')) return o.substr(0, 2) + d;
    if (!IsAbsolute(o) || IsAbsolute(d)) {
        const std::vector<std::wstring> op = Parts(o);
        const std::vector<std::wstring> dp = Parts(d);
        // From "C:\a\b" to "C:\a\c\d" the segments "C:" and "a" are common; "b" gives one "..",
        // and the result is "..\c\d".
        size_t common = 0;
        while (common < op.size() && common < dp.size() && Text::SameTextOrdinal(op[common], dp[common])) ++common;
        std::wstring result;
        for (size_t i = common; i < op.size(); ++i) result += L"..\\";
        // The separator is put back before each remaining segment, so a Destination above Origin
        // ends in ".." without a backslash.
        if (!result.empty()) result.pop_back();
        for (size_t i = common; i < dp.size(); ++i) {
            if (!result.empty()) result += L'\\';
            result += dp[i];
        }
        return result;
    }
    // Origin absolute, Destination relative: the destination lies below the origin.
    std::wstring tail = d;
    while (!tail.empty() && tail[0] == L'\\') tail.erase(0, 1);
    return Text::IncludeTrailingPathDelimiter(o) + tail;
}
