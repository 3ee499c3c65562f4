// The uniGUI framework as its Inno Setup installer leaves it: the uninstall entries read from
// HKEY_LOCAL_MACHINE (32-bit view), the newest "uni-" version folder, and the copy of the maker's
// "tarvex" folder into it.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace UniGuiInstallation {

// The three uninstall keys, A, B and C, under HKEY_LOCAL_MACHINE.
extern const wchar_t* const UninstallKeyA;
extern const wchar_t* const UninstallKeyB;
extern const wchar_t* const UninstallKeyC;
// Base folder used when no key gives a location.
extern const wchar_t* const DefaultBaseFolder;

// What the uninstall key that won says (the last one that opened).
struct TUninstallEntry {
    std::wstring InstallLocation;  // the framework's base folder, normally with a trailing backslash
    std::wstring CodeFileName;     // "Inno Setup CodeFile: Name"
    std::wstring DisplayName;      // tells the edition: "complete" in it means web and mobile
    // The web edition is present when the edition is complete or a location is known; mobile only when complete.
    bool Complete() const;
    bool WebPresent() const;
    bool MobilePresent() const;
};

struct TDetection {
    std::optional<TUninstallEntry> Entry;  // empty when no key opened
    std::wstring Folder;                   // newest "uni-" folder with a trailing backslash, or empty
};

// Key A, then key B only when key A gave no location, then key C; the last key that opens wins. The base
// folder is the location followed directly by "uniGUI" (or the default), and of its visible subfolders
// whose path contains "uni-" the one with the strictly latest date wins (the first of equal dates).
// Keys or values that are missing or unreadable read as empty; nothing is raised.
TDetection Detect();

using TLogLine = std::function<void(const std::wstring&)>;
// Copies rootFolderText + "tarvex" to uniGuiFolderText + "tarvex" (texts used as they are), deleting an
// existing destination first, and logs the outcome through log. A blank uniGUI folder, or a destination
// that is the source itself, is refused: logged, nothing deleted, false returned.
bool CopyTarvexFolder(const std::wstring& uniGuiFolderText, const std::wstring& rootFolderText, const TLogLine& log);

}  // namespace UniGuiInstallation
