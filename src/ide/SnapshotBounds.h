// What an installation run of the product can have changed, computed from the machine and the product's root
// folder, never from a snapshot file: a snapshot file is outside input (the root folder may be a team's share),
// so an undo puts back only places that lie inside these bounds, and refuses a snapshot that names any other.
//
// The bounds of a root folder: for each IDE installation the discovery finds, its per-user key (under
// HKEY_CURRENT_USER) with the sections a run changes (SnapshotRegistrySections) and the files of it that a run
// writes (EnvOptions.proj, with the missing folders above it inside the user's application data); the package
// project files "<root>\Packages\<name>.dpk"; everything under "<root>\Lib"; and, for copies, only the
// snapshot's own folder "<log stamp>.undo\<n>" beside its file. Every path must be canonical (CanonicalPath):
// no "..", "\\?\", device or stream form, no NUL. A folder on the way from the root folder to a place must not
// be a link (a junction would lead the undo out of the root folder).
//
// A fix of the diagnosis moves the maker's package binaries out of the folders an IDE loads packages from, and
// its undo puts them back: so the bounds hold, too, the files of the maker (a name with one of the maker's name
// fragments, MakerPackageNames::RecognisedFragments, ending in .bpl or .dcp) directly inside the load folders of
// each installation (PackageLoadFolders, for the 32-bit IDE and the 64-bit one): no other file of those folders.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "ide/InstallationSnapshot.h"

class TBorRADToolInstallations;

// A snapshot that names a place outside the bounds; the message names the snapshot file and the place.
class ESnapshotOutOfBounds : public ESnapshotError {
public:
    using ESnapshotError::ESnapshotError;
};

// One IDE installation as the bounds know it.
struct TBoundInstallation {
    HKEY RootKey = HKEY_CURRENT_USER;
    std::wstring ConfigDataLocation;  // "\SOFTWARE\Embarcadero\BDS\20.0"
    std::vector<std::wstring> Files;  // the files of the installation a run writes (EnvOptions.proj)
    // The folders its IDEs load packages from (canonical, no trailing backslash), where a fix may move the maker's
    // package binaries away.
    std::vector<std::wstring> LoadFolders;
};

class TSnapshotBounds {
public:
    // RootFolder: the product's root folder (canonical, with or without a trailing backslash).
    TSnapshotBounds(std::wstring RootFolder, std::vector<TBoundInstallation> Installations);
    // The bounds of the root folder for the installations found.
    static TSnapshotBounds Of(const std::wstring& RootFolder, const TBorRADToolInstallations& Installations);
    // The product's root folder of a snapshot file: the folder above the Log folder that holds it. Raises
    // ESnapshotOutOfBounds when the file's path has no canonical form.
    static std::wstring RootFolderOf(const std::wstring& SnapshotFile);

    // Raises ESnapshotOutOfBounds, naming SnapshotFile and the first place outside the bounds, unless every
    // place, scope entry and copy of the snapshot lies inside them.
    void Check(const TInstallationSnapshot& Snapshot, const std::wstring& SnapshotFile) const;

private:
    std::wstring FRoot;  // without a trailing backslash
    std::vector<TBoundInstallation> FInstallations;
    std::wstring FAppData;
};
