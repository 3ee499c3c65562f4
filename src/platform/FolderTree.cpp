/*
 * Checks the arguments, takes links out of the way and leaves the remaining work to the shell.
 * Delete and ReachesLinks both expand the path through Matches, so the question and the deletion
 * judge entries by the same rule. In Delete the order matters: the shell gets the original path,
 * pattern included, so the links must be gone before that call. Copy only checks its two paths and
 * passes them on.
 */
#include "platform/FolderTree.h"

#include <string>
#include <vector>

#include "platform/FolderLinks.h"
#include "platform/ShellFileOperation.h"
#include "platform/UniqueHandle.h"
#include "rtl/Text.h"

namespace FolderTree {

namespace {
struct Match {
    std::wstring Path;
    bool Link;
    bool Folder;
};

// What path names: itself, or with a pattern in its last segment every entry that matches it ("." and ".."
// left out).
std::vector<Match> Matches(std::wstring_view path) {
    std::vector<Match> matches;
    const std::wstring pattern = Text::ExcludeTrailingPathDelimiter(path);
    const std::wstring folder = Text::ExtractFilePath(pattern);
    WIN32_FIND_DATAW data;
    unique_hfind find(FindFirstFileW(pattern.c_str(), &data));
    if (!find) return matches;
    const bool isPattern = ShellFileOperation::HasWildcard(pattern);
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        matches.push_back({isPattern ? folder + name : pattern, FolderLinks::IsLink(data.dwFileAttributes, data.dwReserved0),
                           (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (isPattern && FindNextFileW(find.get(), &data));
    return matches;
}
}  // namespace

int Delete(HWND owner, std::wstring_view path, FILEOP_FLAGS flags, FolderPathCheck::Wildcards wildcards) {
    if (FolderPathCheck::Refusal(path, wildcards)) return kRefused;
    const std::vector<Match> matches = Matches(path);
    // Matches still left for the shell: three matches with one link among them leave two.
    size_t left = matches.size();
    for (const Match& match : matches) {
        if (match.Link) {
            if (!FolderLinks::RemoveLink(match.Path)) return kLinkNotRemoved;
            --left;
        } else if (match.Folder && !FolderLinks::RemoveFolderLinks(match.Path)) {
            return kLinkNotRemoved;
        }
    }
    // Only links matched: they are gone, and the shell would find nothing.
    if (!matches.empty() && left == 0) return 0;
    // An empty match list also gets here, so the shell's own result reports a path that does not
    // exist.
    return ShellFileOperation::Delete(owner, path, flags);
}

bool ReachesLinks(std::wstring_view path, FolderPathCheck::Wildcards wildcards) {
    if (FolderPathCheck::Refusal(path, wildcards)) return false;
    for (const Match& match : Matches(path))
        if (match.Link || (match.Folder && FolderLinks::HoldsFolderLinks(match.Path))) return true;
    return false;
}

int Copy(std::wstring_view from, std::wstring_view to, FILEOP_FLAGS flags) {
    if (FolderPathCheck::Refusal(from) || FolderPathCheck::Refusal(to) || FolderPathCheck::Overlap(from, to)) return kRefused;
    return ShellFileOperation::Copy(from, to, flags);
}

}  // namespace FolderTree
