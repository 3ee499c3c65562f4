// The shell's folder picker behind an interface, so tests can answer it.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace ui {

class IFolderBrowser {
public:
    virtual ~IFolderBrowser() = default;
    // Shows the picker with the text and the BIF_* flags, opened on the start folder (the nearest folder of it
    // that exists; none: the shell's default); returns the chosen file-system folder, or nothing when cancelled.
    virtual std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& text, UINT flags,
                                                        const std::wstring& startFolder) = 0;
};

// The system's picker: the folder dialog of Windows Vista and later (IFileOpenDialog with FOS_PICKFOLDERS),
// its title the text; where the system cannot make that dialog, the older browser (SHBrowseForFolderW) over
// the whole shell namespace with the text above its tree and the start folder selected.
class TShellFolderBrowser : public IFolderBrowser {
public:
    enum class TDialog { fdModernWhereAvailable, fdOlderBrowser };
    explicit TShellFolderBrowser(TDialog dialog = TDialog::fdModernWhereAvailable) : FDialog(dialog) {}
    std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& text, UINT flags,
                                                const std::wstring& startFolder) override;

private:
    TDialog FDialog;
};

// The folder of a path that exists, going up from it: the path itself when it is a folder, else its nearest
// existing parent; empty when none is (an empty or relative text, a drive that is not there).
std::wstring NearestExistingFolder(const std::wstring& path);

}  // namespace ui
