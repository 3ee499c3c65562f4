// The shell's folder browser behind an interface, so tests can answer it.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace ui {

class IFolderBrowser {
public:
    virtual ~IFolderBrowser() = default;
    // Shows the browser with the text above the tree and the BIF_* flags, over the whole shell namespace with
    // nothing selected at first; returns the chosen file-system folder, or nothing when cancelled.
    virtual std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& text, UINT flags) = 0;
};

// SHBrowseForFolderW.
class TShellFolderBrowser : public IFolderBrowser {
public:
    std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& text, UINT flags) override;
};

}  // namespace ui
