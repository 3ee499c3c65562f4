// What an installation run records of the IDE it installed into, so that a later diagnosis can tell the IDE was
// updated since (an update or patch replaces the IDE's binaries, and packages built against the old ones may no
// longer load): the IDE's executable and its file version, in "QZInstaller.ide.ini" of the version's library
// folder. The file lives with the compiled packages, so an undo of the run takes it away with them.
#pragma once
#include <optional>
#include <string>

#include "ide/IdeTypes.h"

class TBorRADToolInstallation;

struct TIdeFacts {
    std::wstring Executable;   // the IDE's executable (bds.exe, bin64\bds.exe, delphi32.exe)
    std::wstring FileVersion;  // its file version, "26.0.33219.4899"; empty when it carries none
};

namespace InstalledIdeFacts {

// The file's name in a library folder.
extern const wchar_t kFileName[];

// The library folder of a version and platform under the product's root folder:
// root\Lib\Delphi\Lib<TAG> for Win32, ...Lib<TAG>x64 for Win64 (the folder the run compiles into).
std::wstring LibraryFolderOf(const std::wstring& RootFolder, const TBorRADToolInstallation& Installation,
                             TBDSPlatform Platform);
// The executable of the IDE a platform's packages are built for: the 64-bit IDE for Win64 when there is one,
// else the IDE's "App".
std::wstring IdeExecutable(const TBorRADToolInstallation& Installation, TBDSPlatform Platform);
// The facts of the IDE as it is now. (No time is kept: two runs on the same IDE leave the same file.)
TIdeFacts Current(const TBorRADToolInstallation& Installation, TBDSPlatform Platform);

// Writes the facts of the IDE as it is now into the library folder (which must exist).
void Record(const TBorRADToolInstallation& Installation, TBDSPlatform Platform, const std::wstring& LibraryFolder);
// The facts recorded in a library folder; none when nothing was recorded there.
std::optional<TIdeFacts> Read(const std::wstring& LibraryFolder);

}  // namespace InstalledIdeFacts
