/*
 * Turns registry keys, registry values, folders and files into states that can be compared, and
 * puts single places back into a wanted state. Capture walks a whole scope and fills one map from
 * place to state; Read takes the state of a single place in the same form, so the two can be
 * compared with operator==. Registry places are named relative to FLocation under FRootKey, while
 * files and folders are used by the path they carry. The removing methods for keys and folders
 * refuse when something is left inside, so a caller has to clear the contents first, innermost
 * places before outer ones.
 */
#include "ide/SnapshotPlaces.h"

#include <optional>

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Md5.h"
#include "platform/Registry.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace {

// CompareStringOrdinal answers 1, 2 or 3 for less, equal or greater; taking off CSTR_EQUAL (2)
// gives the usual -1, 0 or 1.
int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    const int r = CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
    return r - CSTR_EQUAL;
}

// An empty parent stands for the location itself, so its child "Library" stays "Library" with no
// leading backslash, and the next level becomes "Library\Win64".
std::wstring JoinKey(const std::wstring& parent, const std::wstring& child) {
    return parent.empty() ? child : parent + L"\\" + child;
}

}  // namespace

// Orders by kind, then path, then name, ignoring letter case as Windows does for registry and file
// names. A container ordered by this holds "C:\A.txt" and "c:\a.TXT" as one place.
bool TPlaceLess::operator()(const TPlace& a, const TPlace& b) const {
    if (a.Kind != b.Kind) return a.Kind < b.Kind;
    if (const int c = CompareNoCase(a.Path, b.Path)) return c < 0;
    return CompareNoCase(a.Name, b.Name) < 0;
}

bool operator==(const TPlaceState& a, const TPlaceState& b) {
    if (a.Present != b.Present) return false;
    // Two absent states are equal whatever their other fields hold; those count only for present
    // places.
    return !a.Present || (a.Type == b.Type && a.Data == b.Data && a.Size == b.Size);
}

TSnapshotPlaces::TSnapshotPlaces(HKEY RootKey, std::wstring ConfigDataLocation)
    : FRootKey(RootKey), FLocation(std::move(ConfigDataLocation)) {}

std::wstring TSnapshotPlaces::RegistryKeyPath(const TPlace& Place) const {
    // The trailing backslash goes first, so that joining does not double it and an empty Path
    // yields the location alone.
    std::wstring path = Text::ExcludeTrailingPathDelimiter(FLocation);
    if (!Place.Path.empty()) path += L"\\" + Place.Path;
    return path;
}

std::wstring TSnapshotPlaces::Describe(const TPlace& Place) const {
    std::wstring key = RegistryKeyPath(Place);
    // The root's name is joined with its own backslash below, so one at the start of the location
    // would appear twice.
    if (key.starts_with(L"\\")) key.erase(0, 1);
    switch (Place.Kind) {
        case TPlaceKind::pkRegistryKey: return L"registry key " + RootKeyName(FRootKey) + L"\\" + key;
        case TPlaceKind::pkRegistryValue:
            return L"registry value " + RootKeyName(FRootKey) + L"\\" + key + L" [" + Place.Name + L"]";
        case TPlaceKind::pkFolder: return L"folder " + Place.Path;
        case TPlaceKind::pkFile: return L"file " + Place.Path;
    }
    return Place.Path;
}

namespace {

// Reads the file once, a piece at a time, taking its digest and size and handing each piece to write.
TPlaceState DigestFile(const std::wstring& Path, const std::function<void(std::string_view)>& write) {
    Md5::TContext digest;
    TPlaceState state;
    state.Present = true;
    FileSystem::ReadInPieces(Path, [&](std::string_view piece) {
        digest.Add(piece);
        state.Size += piece.size();
        // An empty function means that only the digest and size are wanted.
        if (write) write(piece);
    });
    const Md5::Digest bytes = digest.Finish();
    // Data holds the 16 raw digest bytes, not hexadecimal text, and stands in for the file's
    // contents in comparisons.
    state.Data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return state;
}

}  // namespace

TPlaceState TSnapshotPlaces::FileState(const std::wstring& Path) {
    if (!FileSystem::FileExists(Path)) return {};
    return DigestFile(Path, {});
}

TPlaceState TSnapshotPlaces::ReadFileState(const TPlace& Place, const TFileContentsHandler& OnFile) const {
    if (!FileSystem::FileExists(Place.Path)) return {};
    // The handler receives a reader that it may call to get the contents. When it does, the state
    // comes from that same pass, so what it received and the recorded digest describe the same
    // bytes. The reader refers to this local variable and must not be kept beyond the call.
    std::optional<TPlaceState> state;
    if (OnFile)
        OnFile(Place, [&](const std::function<void(std::string_view)>& write) { state = DigestFile(Place.Path, write); });
    // The handler did not ask for the contents, or there is none, so the file is read here just
    // for its state.
    return state ? *state : DigestFile(Place.Path, {});
}

TPlaceState TSnapshotPlaces::Read(const TPlace& Place) const {
    TPlaceState state;
    switch (Place.Kind) {
        case TPlaceKind::pkRegistryKey: state.Present = RegKey::KeyExists(FRootKey, RegistryKeyPath(Place)); break;
        case TPlaceKind::pkRegistryValue: {
            const auto key = RegKey::TryOpen(FRootKey, RegistryKeyPath(Place));
            // A missing key and a missing value end alike, with Present left unset.
            if (!key) break;
            const auto value = key->TryReadValue(Place.Name);
            if (!value) break;
            state.Present = true;
            state.Type = value->Type;
            state.Data.assign(reinterpret_cast<const char*>(value->Data.data()), value->Data.size());
            break;
        }
        case TPlaceKind::pkFolder: state.Present = FileSystem::DirectoryExists(Place.Path); break;
        case TPlaceKind::pkFile: return ReadFileState(Place, {});
    }
    return state;
}

void TSnapshotPlaces::CaptureRegistryKey(const std::wstring& Path, TPlaceStates& States) const {
    TPlace keyPlace{TPlaceKind::pkRegistryKey, Path, {}};
    const auto key = RegKey::TryOpen(FRootKey, RegistryKeyPath(keyPlace));
    // A missing key gets an entry too, so that a key created later shows up as a change from
    // absent to present.
    States[keyPlace].Present = static_cast<bool>(key);
    if (!key) return;
    for (const RegValue& value : key->Values()) {
        TPlaceState& state = States[TPlace{TPlaceKind::pkRegistryValue, Path, value.Name}];
        state.Present = true;
        state.Type = value.Type;
        state.Data.assign(reinterpret_cast<const char*>(value.Data.data()), value.Data.size());
    }
    // Recurses with paths relative to the location, which is the form RegistryKeyPath expects.
    for (const std::wstring& child : key->SubKeyNames()) CaptureRegistryKey(JoinKey(Path, child), States);
}

void TSnapshotPlaces::CaptureFolder(const std::wstring& Path, TPlaceStates& States,
                                    const TFileContentsHandler& OnFile) const {
    const std::wstring folder = Text::ExcludeTrailingPathDelimiter(Path);
    const bool present = FileSystem::DirectoryExists(folder);
    States[TPlace{TPlaceKind::pkFolder, folder, {}}].Present = present;
    if (!present) return;
    for (const FileSystem::DirEntry& entry : FileSystem::ListEntries(folder + L"\\*")) {
        // Following these two would walk the same folder again or climb out of it.
        if (entry.Name == L"." || entry.Name == L"..") continue;
        const std::wstring path = folder + L"\\" + entry.Name;
        if (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A junction may lead anywhere, even back up: it is kept as a folder, not followed.
            if (entry.Attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                States[TPlace{TPlaceKind::pkFolder, path, {}}].Present = true;
            else
                CaptureFolder(path, States, OnFile);
        } else {
            const TPlace file{TPlaceKind::pkFile, path, {}};
            // The file may already be there through Scope.Files or an overlapping folder; skipping
            // it also keeps the handler from being called for it twice.
            if (!States.count(file)) States[file] = ReadFileState(file, OnFile);  // a file of the scope is read once
        }
    }
}

// Records the absent folders above a path, so that those created later on the way to it can be
// recognised. With only C:\A existing, C:\A\B\C\f.txt records C:\A\B\C and C:\A\B as absent and
// stops at C:\A.
void TSnapshotPlaces::CaptureMissingParents(const std::wstring& Path, TPlaceStates& States) const {
    for (std::wstring folder = Text::ExtractFileDir(Text::ExcludeTrailingPathDelimiter(Path));
         !folder.empty() && !FileSystem::DirectoryExists(folder); folder = Text::ExtractFileDir(folder)) {
        States[TPlace{TPlaceKind::pkFolder, folder, {}}].Present = false;
        // A root such as "D:\" has three characters; on a missing drive the walk ends after
        // recording it.
        if (folder.size() <= 3) break;  // a drive's root
    }
}

TPlaceStates TSnapshotPlaces::Capture(const TSnapshotScope& Scope, const TFileContentsHandler& OnFile) const {
    TPlaceStates states;
    for (const std::wstring& section : Scope.RegistrySections) CaptureRegistryKey(section, states);
    for (const std::wstring& path : Scope.Files) {
        const TPlace file{TPlaceKind::pkFile, path, {}};
        // A file listed twice, even in different letter case, is captured once.
        if (states.count(file)) continue;
        CaptureMissingParents(path, states);
        states[file] = ReadFileState(file, OnFile);
    }
    for (const std::wstring& folder : Scope.Folders) {
        // Covers only the folders above; CaptureFolder records the folder itself, present or not.
        CaptureMissingParents(folder, states);
        CaptureFolder(folder, states, OnFile);
    }
    return states;
}

void TSnapshotPlaces::WriteRegistryValue(const TPlace& Place, const TPlaceState& State) const {
    const std::wstring keyPath = RegistryKeyPath(Place);
    if (!State.Present) {
        // Opens without creating: when the key is missing the value is gone already, and no empty
        // key should appear.
        if (const auto key = RegKey::TryOpen(FRootKey, keyPath, RegAccess::ReadWrite)) (void)key->DeleteValue(Place.Name);
        return;
    }
    RegValue value;
    value.Name = Place.Name;
    value.Type = State.Type;
    value.Data.assign(State.Data.begin(), State.Data.end());
    // Create also brings back a key that has been removed, and the value returns with its stored
    // type and bytes.
    RegKey::Create(FRootKey, keyPath).WriteValue(value);
}

void TSnapshotPlaces::CreateRegistryKey(const TPlace& Place) const { (void)RegKey::Create(FRootKey, RegistryKeyPath(Place)); }

bool TSnapshotPlaces::RemoveRegistryKeyIfEmpty(const TPlace& Place) const {
    const std::wstring keyPath = RegistryKeyPath(Place);
    {
        // The inner block closes this handle before the deletion, since Windows keeps a deleted
        // key around until its last handle is closed.
        const auto key = RegKey::TryOpen(FRootKey, keyPath);
        if (!key) return true;
        // DeleteTree would take everything below the key, so this check is what protects values
        // and subkeys that are still there.
        if (!key->ValueNames().empty() || !key->SubKeyNames().empty()) return false;
    }
    RegKey::DeleteTree(FRootKey, keyPath);
    return true;
}

void TSnapshotPlaces::WriteFileContentsOf(const TPlace& Place, const std::wstring& Source) const {
    const std::wstring folder = Text::ExtractFileDir(Place.Path);
    // The folder may have been removed since the copy was made, so it is created before the file
    // is written into it.
    if (!folder.empty() && !FileSystem::ForceDirectories(folder)) THROW_WIN32(GetLastError(), "CreateDirectoryW", folder);
    AtomicFile::WriteContents(Place.Path, [&](const std::function<void(std::string_view)>& write) {
        // Passes the source on piece by piece, so a large file is not held in memory whole.
        FileSystem::ReadInPieces(Source, write);
    });
}

void TSnapshotPlaces::RemoveFile(const TPlace& Place) const {
    if (DeleteFileW(Place.Path.c_str())) return;
    const DWORD error = GetLastError();
    // A file or folder that is already missing is the wanted result, so removing twice does no
    // harm.
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) THROW_WIN32(error, "DeleteFileW", Place.Path);
}

void TSnapshotPlaces::CreateFolder(const TPlace& Place) const {
    if (!FileSystem::ForceDirectories(Place.Path)) THROW_WIN32(GetLastError(), "CreateDirectoryW", Place.Path);
}

bool TSnapshotPlaces::RemoveFolderIfEmpty(const TPlace& Place) const {
    // RemoveDirectoryW itself refuses a folder with contents, so no separate check is needed that
    // could be outdated by the time of removal. For a junction it removes the link and leaves the
    // target's contents alone.
    if (RemoveDirectoryW(Place.Path.c_str())) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    // Still in use by other contents: reported to the caller as false, while other failures, such
    // as denied access, throw.
    if (error == ERROR_DIR_NOT_EMPTY) return false;
    THROW_WIN32(error, "RemoveDirectoryW", Place.Path);
}
