// The folders an IDE may load a package binary (.bpl) from, or its compiler a compiled package (.dcp), besides
// the file a package list names: the IDE's own bin folder, the IDE's package output folders under BDSCOMMONDIR
// (Bpl and Dcp, with Win64 subfolders for the 64-bit IDE), every folder of the PATH the IDE gets, and the system
// folder of the IDE's bitness. A package found under one name in two of these places is loaded from whichever
// the search meets first, so two copies that differ make the IDE load one it was not built against.
//
// The PATH the IDE gets is the machine's PATH followed by the user's (as Windows builds a new process's
// environment), unless the IDE's "Environment Variables" override it; the override's $(PATH) stands for that
// inherited PATH.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ide/IdeTypes.h"

class TBorRADToolInstallation;

enum class TLoadFolderKind {
    lfIdeBin,         // the IDE's executable folder (bin, bin64), searched first
    lfPackageOutput,  // BDSCOMMONDIR\Bpl, Bpl\Win64
    lfDcpOutput,      // BDSCOMMONDIR\Dcp, Dcp\Win64
    lfPath,           // a folder of the PATH the IDE gets
    lfSystem,         // System32 (64-bit IDE) or SysWOW64 (32-bit IDE on 64-bit Windows)
};

struct TLoadFolder {
    TLoadFolderKind Kind = TLoadFolderKind::lfPath;
    // The folder as this process reaches it (no trailing backslash); for System32 seen from a 32-bit process,
    // "...\Sysnative".
    std::wstring Path;
    // The folder as the machine names it, for messages.
    std::wstring Name;
};

// The machine's PATH followed by the user's, each with %NAME% references expanded: what a new process gets.
std::wstring InheritedPathVariable();
// The IDE's own PATH setting ("Environment Variables" of its per-user key), as stored; none when it has none.
std::optional<std::wstring> IdePathOverride(const TBorRADToolInstallation& Installation);
// The PATH the IDE gets: the override with $(PATH) (letter case ignored) replaced by the inherited PATH and its
// other $(NAME) references substituted, or the inherited PATH without an override.
std::wstring IdePathVariable(const TBorRADToolInstallation& Installation);

// The load folders of the IDE that loads the platform's design-time packages (bpWin32: the 32-bit IDE; bpWin64:
// the 64-bit IDE), in the order the search meets them, each folder once (the same path named twice is kept at
// its first place). Folders that do not exist are left out.
std::vector<TLoadFolder> PackageLoadFolders(const TBorRADToolInstallation& Installation, TBDSPlatform IdePlatform);
