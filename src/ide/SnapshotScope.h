// What an installation run may change in one IDE installation, and so what a snapshot taken before the run
// keeps: whole sections of the installation's per-user registry key, single files, and folders with
// everything below them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

class TBorRADToolInstallation;

// Sections (subkeys of the per-user key) that a run changes: the path lists of every platform ("Library"
// and its platform subkeys, "Debugging" for the classic IDEs' debug DCU path), the package lists of both IDEs
// (the 64-bit IDE's end in " x64") and the package cache. A list that a newer IDE keeps under another name is
// one more row here.
const std::vector<std::wstring>& SnapshotRegistrySections();

struct TSnapshotScope {
    HKEY RootKey = HKEY_CURRENT_USER;
    // The per-user key, such as "\SOFTWARE\Embarcadero\BDS\20.0".
    std::wstring ConfigDataLocation;
    // Subkey paths of the per-user key, each kept with every value and subkey below it.
    std::vector<std::wstring> RegistrySections;
    // Full paths of single files, present or not (EnvOptions.proj, the package project files).
    std::vector<std::wstring> Files;
    // Full paths of folders, present or not, each kept with every file and folder below it. An installation run
    // names the files it can change instead (a folder of earlier runs' files would cost a copy of each).
    std::vector<std::wstring> Folders;

    // The scope of a run on the installation: its per-user key with SnapshotRegistrySections(), its
    // EnvOptions.proj (BDS 5.0 and later), and the files and folders the run writes.
    static TSnapshotScope ForInstallation(const TBorRADToolInstallation& Installation, std::vector<std::wstring> Files,
                                          std::vector<std::wstring> Folders);
};
