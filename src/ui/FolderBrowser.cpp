/*
 * Shows the shell's modal folder dialog and turns the chosen item into a file-system path.
 */
#include "ui/FolderBrowser.h"

#include <objbase.h>
#include <shlobj.h>

#include "platform/ComApartment.h"
#include "platform/UniqueHandle.h"

namespace ui {

std::optional<std::wstring> TShellFolderBrowser::BrowseForFolder(HWND owner, const std::wstring& text, UINT flags) {
    ComApartment com;  // the browser's new dialog style needs COM
    wchar_t displayName[MAX_PATH] = L"";
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = text.c_str();
    info.ulFlags = flags;
    // The shell allocates the returned item list; the smart pointer frees it on each way out.
    unique_cotaskmem_ptr<ITEMIDLIST_ABSOLUTE> chosen(SHBrowseForFolderW(&info));
    if (!chosen) return std::nullopt;
    wchar_t path[MAX_PATH] = L"";
    // Virtual folders have no path, so choosing one gives the same empty result as cancelling.
    if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
    return std::wstring(path);
}

}  // namespace ui
