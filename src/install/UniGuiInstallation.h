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

enum class TCopyOutcome {
    coCopied,
    coNoUniGuiFolder,  // the uniGUI folder box is blank: there is nowhere to copy to
    coRefused,         // the destination is, holds or lies inside the root folder (which holds the source)
    coDeleteFailed,    // the old copy could not be deleted (a file in use): nothing was copied
    coCopyFailed,      // the copy itself failed
};
// Whether the outcome is a failure of the run: a refused destination or an old copy that stays. A blank
// uniGUI folder and a failed copy are only logged.
bool FailsTheRun(TCopyOutcome outcome);

// Copies root\tarvex to uniGUI\tarvex, each folder text with a path separator appended when it has none (the
// texts are not trimmed), deleting an existing destination first, and logs the outcome through log.
// Refused, with nothing deleted: a blank uniGUI folder, and a destination that equals, contains or lies inside
// the root folder, and so the source in it (compared as full long paths, letter case ignored). When the old copy
// cannot be deleted, nothing is copied.
[[nodiscard]] TCopyOutcome CopyTarvexFolder(const std::wstring& uniGuiFolderText, const std::wstring& rootFolderText,
                                            const TLogLine& log);

}  // namespace UniGuiInstallation
