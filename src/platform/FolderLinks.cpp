#include "platform/FolderLinks.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/UniqueHandle.h"
#include "platform/WineHost.h"
#include "rtl/Text.h"

namespace FolderLinks {

namespace {
bool Gone(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The directory entry of path itself (FindFirstFileW reports the reparse tag, GetFileAttributesW does not).
std::optional<WIN32_FIND_DATAW> EntryOf(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    unique_hfind find(FindFirstFileW(path.c_str(), &data));
    if (!find) return std::nullopt;
    return data;
}

// Calls visit for every folder link inside folder, depth first, without entering any link; stops when visit
// returns false and returns false then.
bool ForEachFolderLink(std::wstring_view folder, const std::function<bool(const std::wstring&)>& visit) {
    std::vector<std::wstring> pending{Text::ExcludeTrailingPathDelimiter(folder)};
    while (!pending.empty()) {
        const std::wstring current = std::move(pending.back());
        pending.pop_back();
        WIN32_FIND_DATAW data;
        unique_hfind find(FindFirstFileW((current + L"\\*").c_str(), &data));
        if (!find) continue;
        do {
            const std::wstring name = data.cFileName;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..") continue;
            const std::wstring path = current + L"\\" + name;
            if (IsLink(data.dwFileAttributes, data.dwReserved0)) {
                if (!visit(path)) return false;
            } else {
                pending.push_back(path);
            }
        } while (FindNextFileW(find.get(), &data));
    }
    return true;
}
}  // namespace

bool IsLink(DWORD attributes, DWORD reparseTag) {
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    return reparseTag == IO_REPARSE_TAG_MOUNT_POINT || reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == 0;
}

bool IsLink(std::wstring_view path) {
    const auto entry = EntryOf(Text::ExcludeTrailingPathDelimiter(path));
    return entry && IsLink(entry->dwFileAttributes, entry->dwReserved0);
}

bool RemoveLink(std::wstring_view path) {
    const std::wstring link(Text::ExcludeTrailingPathDelimiter(path));
    const auto entry = EntryOf(link);
    if (!entry || !IsLink(entry->dwFileAttributes, entry->dwReserved0)) return false;
    const bool folder = entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    // Windows removes a junction or a folder symbolic link itself, not its target, with RemoveDirectoryW.
    if ((folder ? RemoveDirectoryW(link.c_str()) : DeleteFileW(link.c_str())) && Gone(link)) return true;
    // Wine can remove neither; its host can.
    return folder && WineHost::RemoveUnixLink(link);
}

bool HoldsFolderLinks(std::wstring_view folder) {
    return !ForEachFolderLink(folder, [](const std::wstring&) { return false; });
}

bool RemoveFolderLinks(std::wstring_view folder) {
    return ForEachFolderLink(folder, [](const std::wstring& link) { return RemoveLink(link); });
}

}  // namespace FolderLinks
