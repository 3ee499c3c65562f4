#include "ui/FolderBrowser.h"

#include <objbase.h>
#include <shlobj.h>

#include "platform/UniqueHandle.h"

namespace ui {

namespace {
// COM for the browser's new dialog style, for the length of one call; an apartment that already exists is kept.
class ComScope {
public:
    ComScope() : FInitialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (FInitialized) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool FInitialized;
};
}  // namespace

std::optional<std::wstring> TShellFolderBrowser::BrowseForFolder(HWND owner, const std::wstring& text, UINT flags) {
    ComScope com;
    wchar_t displayName[MAX_PATH] = L"";
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = text.c_str();
    info.ulFlags = flags;
    unique_cotaskmem_ptr<ITEMIDLIST_ABSOLUTE> chosen(SHBrowseForFolderW(&info));
    if (!chosen) return std::nullopt;
    wchar_t path[MAX_PATH] = L"";
    if (!SHGetPathFromIDListW(chosen.get(), path)) return std::nullopt;
    return std::wstring(path);
}

}  // namespace ui
