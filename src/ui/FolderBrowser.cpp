/*
 * Lets the user pick a folder and returns its path, or nothing when no choice results. The
 * requested start path is first cut back to a folder that exists, then handed to the shell's file
 * dialog in folder mode. Only if that dialog can't be set up or shown, or the object is set not to
 * use it, does the older tree browser run. Both pickers run inside one COM apartment, which must
 * outlive the interfaces and shell memory they use.
 */
#include "ui/FolderBrowser.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/ComApartment.h"
#include "platform/UniqueHandle.h"

namespace ui {

namespace {

// The folder dialog: nothing when the system cannot make or show it, else the outcome (nothing: cancelled).
std::optional<std::optional<std::wstring>> BrowseWithFolderDialog(HWND owner, const std::wstring& text, UINT flags,
                                                                  const std::wstring& start) {
    ComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(__uuidof(FileOpenDialog), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFileOpenDialog),
                                dialog.put_void())))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog.get()->GetOptions(&options))) return std::nullopt;
    options |= FOS_PICKFOLDERS | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR;
    // The one BIF_ flag carried over to this dialog; the older browser gets the whole set.
    if (flags & BIF_RETURNONLYFSDIRS) options |= FOS_FORCEFILESYSTEM;
    if (FAILED(dialog.get()->SetOptions(options))) return std::nullopt;
    dialog.get()->SetTitle(text.c_str());
    if (!start.empty()) {
        ComPtr<IShellItem> folder;
        // A start folder the shell can't parse isn't fatal: the dialog then opens at a place of
        // its own choosing.
        if (SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, __uuidof(IShellItem), folder.put_void())))
            dialog.get()->SetFolder(folder.get());
    }
    const HRESULT shown = dialog.get()->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::optional<std::wstring>();
    if (FAILED(shown)) return std::nullopt;
    ComPtr<IShellItem> chosen;
    // The user has already answered by now, so a failure counts as cancelled; an empty outer value
    // would open the second picker.
    if (FAILED(dialog.get()->GetResult(chosen.put()))) return std::optional<std::wstring>();
    wchar_t* path = nullptr;
    if (FAILED(chosen.get()->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::optional<std::wstring>();
    const unique_cotaskmem_ptr<wchar_t> owned(path);
    // A name typed into the dialog ("." for the folder it shows) can come back as typed under Wine: the full
    // path without "." or ".." segments.
    wchar_t full[MAX_PATH] = L"";
    const DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
    // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small;
    // either way the path is kept as the dialog gave it.
    return std::optional<std::wstring>(std::wstring(length > 0 && length < MAX_PATH ? full : path));
}

int CALLBACK SelectStartFolder(HWND window, UINT msg, LPARAM, LPARAM data) {
    // TRUE says that data is a path string, not an item ID list.
    if (msg == BFFM_INITIALIZED && data) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

std::optional<std::wstring> BrowseWithOlderBrowser(HWND owner, const std::wstring& text, UINT flags,
                                                   const std::wstring& start) {
    wchar_t displayName[MAX_PATH] = L"";
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = text.c_str();
    info.ulFlags = flags;
    if (!start.empty()) {
        info.lpfn = SelectStartFolder;
        // Only the pointer is passed, which works because start outlives the modal call below.
        info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    }
    unique_cotaskmem_ptr<ITEMIDLIST_ABSOLUTE> chosen(SHBrowseForFolderW(&info));
    if (!chosen) return std::nullopt;
    wchar_t path[MAX_PATH] = L"";
    // Items without a file system path end up like a cancelled dialog.
    if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
    return std::wstring(path);
}

}  // namespace

std::wstring NearestExistingFolder(const std::wstring& path) {
    std::wstring folder = path;
    // Only full paths: a relative text would be taken from the process's current folder.
    const bool drive = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    const bool share = folder.size() >= 3 && folder[0] == L'\\' && folder[1] == L'\\';
    if (!drive && !share) return {};
    while (!folder.empty()) {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return folder;
        // Starting at size - 2 skips a trailing separator, so each round shortens the text:
        // "C:\a\b" becomes "C:\a\", then "C:\".
        const size_t cut = folder.find_last_of(L"\\/", folder.size() > 1 ? folder.size() - 2 : 0);
        if (cut == std::wstring::npos || cut < 2) {
            // The drive's root is the last folder to try.
            if (drive && folder.size() > 3) {
                folder.resize(3);
                continue;
            }
            return {};
        }
        folder.resize(cut + 1);
    }
    return {};
}

std::optional<std::wstring> TShellFolderBrowser::BrowseForFolder(HWND owner, const std::wstring& text, UINT flags,
                                                                 const std::wstring& startFolder) {
    ComApartment com;  // both pickers need COM
    const std::wstring start = NearestExistingFolder(startFolder);
    // An engaged outcome is final even when it holds no path, so cancelling doesn't bring up the
    // older browser.
    if (FDialog == TDialog::fdModernWhereAvailable)
        if (auto outcome = BrowseWithFolderDialog(owner, text, flags, start)) return *outcome;
    return BrowseWithOlderBrowser(owner, text, flags, start);
}

}  // namespace ui
