// The places a snapshot keeps (registry keys and values under one per-user key, folders and files) and their
// states, with the reads that capture them and the writes that put a state back.
//
// Every write is one step that leaves the place either as it was or as asked: a registry value is set or
// deleted in one call, a file is replaced through a temporary file and one rename (AtomicFile), a key or a
// folder is created or removed only when empty.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "ide/SnapshotScope.h"
#include "platform/AtomicFile.h"

enum class TPlaceKind { pkRegistryKey, pkRegistryValue, pkFolder, pkFile };

struct TPlace {
    TPlaceKind Kind = TPlaceKind::pkRegistryValue;
    // Registry: the key path below the per-user key ("Library\Win64"; empty for the key itself).
    // Files and folders: the full path.
    std::wstring Path;
    // Registry values: the value name (empty for the key's default value).
    std::wstring Name;
};

// Places are told apart by kind, then path and name with letter case ignored, as the registry and the file
// system do.
struct TPlaceLess {
    bool operator()(const TPlace& a, const TPlace& b) const;
};

struct TPlaceState {
    bool Present = false;
    DWORD Type = REG_NONE;  // registry values: the value's type
    std::string Data;       // registry values: the data bytes; files: the MD5 digest of the contents (16 bytes)
    uint64_t Size = 0;      // files: the size in bytes

    friend bool operator==(const TPlaceState& a, const TPlaceState& b);
};

using TPlaceStates = std::map<TPlace, TPlaceState, TPlaceLess>;

// Receives each present file as a capture reads it: Contents hands the file's bytes, a piece at a time, to the
// writer it is given (a copy being written), in the same pass that takes the file's digest. A file whose
// handler does not call Contents is read by the capture alone.
using TFileContentsHandler = std::function<void(const TPlace& File, const AtomicFile::TContentsProducer& Contents)>;

class TSnapshotPlaces {
public:
    TSnapshotPlaces(HKEY RootKey, std::wstring ConfigDataLocation);

    HKEY RootKey() const { return FRootKey; }
    const std::wstring& ConfigDataLocation() const { return FLocation; }

    // The state of every place of the scope now: each section's key, subkeys and values; each file; each
    // folder with the files and folders below it; and the missing folders above the files and folders.
    // Each present file is read once, a piece at a time; OnFile, when given, receives its contents.
    TPlaceStates Capture(const TSnapshotScope& Scope, const TFileContentsHandler& OnFile = {}) const;
    // The state of one place now.
    TPlaceState Read(const TPlace& Place) const;
    // The state of the file at Path (read a piece at a time); not present when there is no such file.
    static TPlaceState FileState(const std::wstring& Path);

    // Registry values: writes the state (type and data) or deletes the value when State is not present.
    void WriteRegistryValue(const TPlace& Place, const TPlaceState& State) const;
    void CreateRegistryKey(const TPlace& Place) const;
    // Removes the key when it holds no value and no subkey; false when it holds something.
    [[nodiscard]] bool RemoveRegistryKeyIfEmpty(const TPlace& Place) const;
    // Files: puts the contents of the file Source in place in one step (read and written a piece at a time),
    // creating the missing folders above it.
    void WriteFileContentsOf(const TPlace& Place, const std::wstring& Source) const;
    // Files: deletes it; a missing file is no error.
    void RemoveFile(const TPlace& Place) const;
    void CreateFolder(const TPlace& Place) const;
    // Removes the folder when it is empty; false when it holds something.
    [[nodiscard]] bool RemoveFolderIfEmpty(const TPlace& Place) const;

    // The place for messages: "registry value HKEY_CURRENT_USER\...\Library\Win32 [Search Path]",
    // "file C:\...\EnvOptions.proj".
    std::wstring Describe(const TPlace& Place) const;
    // The full registry path of a place's key.
    std::wstring RegistryKeyPath(const TPlace& Place) const;

private:
    void CaptureRegistryKey(const std::wstring& Path, TPlaceStates& States) const;
    void CaptureFolder(const std::wstring& Path, TPlaceStates& States, const TFileContentsHandler& OnFile) const;
    void CaptureMissingParents(const std::wstring& Path, TPlaceStates& States) const;
    TPlaceState ReadFileState(const TPlace& Place, const TFileContentsHandler& OnFile) const;

    HKEY FRootKey;
    std::wstring FLocation;
};
