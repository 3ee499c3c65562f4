/*
 * Records the registry keys, registry values, folders and files of an installation before and
 * after a run, and keeps the differences as JSON beside the log so that the run can be undone. The
 * recorder's constructor captures the first state, copies file contents aside and saves the
 * snapshot; Finish reloads it, captures again, drops unchanged places and marks it complete.
 * TSnapshotFile holds the snapshots of one log, and paired helpers turn them into JSON and back,
 * checking what they read. The recorder must be constructed before the run changes anything, and
 * Finish called after it.
 */
#include "ide/InstallationSnapshot.h"

#include <algorithm>
#include <cwchar>
#include <map>

#include "platform/AtomicFile.h"
#include "platform/CanonicalPath.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/SecureRandom.h"
#include "platform/Win32Error.h"
#include "rtl/Json.h"
#include "rtl/Text.h"

namespace {

// FromJson compares both the format text and the version for equality, so changing either makes
// existing snapshot files unreadable.
const wchar_t kFormat[] = L"QZInstaller undo snapshot";
const int kFormatVersion = 1;
// For a log "run.log" the snapshot file is "run.undo.json" and the copies lie in numbered folders
// under "run.undo".
const wchar_t kSnapshotExtension[] = L".undo.json";
const wchar_t kCopiesExtension[] = L".undo";

// ---- registry roots, types and kinds by name ----

struct TNamedRoot {
    HKEY Root;
    const wchar_t* Name;
};
const TNamedRoot kRoots[] = {{HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
                             {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
                             {HKEY_USERS, L"HKEY_USERS"}};

// These names are stored in snapshot files, so a row may be added, but renaming one makes files
// that hold the old name unreadable. The same goes for the other tables here.
struct TNamedType {
    DWORD Type;
    const wchar_t* Name;
};
const TNamedType kTypes[] = {{REG_NONE, L"REG_NONE"},
                             {REG_SZ, L"REG_SZ"},
                             {REG_EXPAND_SZ, L"REG_EXPAND_SZ"},
                             {REG_BINARY, L"REG_BINARY"},
                             {REG_DWORD, L"REG_DWORD"},
                             {REG_DWORD_BIG_ENDIAN, L"REG_DWORD_BIG_ENDIAN"},
                             {REG_LINK, L"REG_LINK"},
                             {REG_MULTI_SZ, L"REG_MULTI_SZ"},
                             {REG_QWORD, L"REG_QWORD"}};

struct TNamedKind {
    TPlaceKind Kind;
    const wchar_t* Name;
};
const TNamedKind kKinds[] = {{TPlaceKind::pkRegistryKey, L"registry key"},
                             {TPlaceKind::pkRegistryValue, L"registry value"},
                             {TPlaceKind::pkFolder, L"folder"},
                             {TPlaceKind::pkFile, L"file"}};

struct TNamedStatus {
    TSnapshotStatus Status;
    const wchar_t* Name;
};
const TNamedStatus kStatuses[] = {{TSnapshotStatus::ssRecording, L"recording"},
                                  {TSnapshotStatus::ssComplete, L"complete"},
                                  {TSnapshotStatus::ssUndone, L"undone"}};

HKEY RootOfName(const std::wstring& name) {
    for (const auto& row : kRoots)
        if (name == row.Name) return row.Root;
    RAISE(ESnapshotError, L"unknown registry root \"" + name + L"\"");
}

// Raises instead of writing a placeholder, because without its root a snapshot's registry places
// could not be found again.
std::wstring RootName(HKEY root) {
    for (const auto& row : kRoots)
        if (row.Root == root) return row.Name;
    RAISE(ESnapshotError, L"a snapshot cannot name this registry root");
}

// A type without a row is stored as its number, so a value of an unusual type is still recorded:
// type 8 becomes the JSON number 8 and TypeOfJson reads it back as 8.
TJsonValue TypeToJson(DWORD type) {
    for (const auto& row : kTypes)
        if (row.Type == type) return TJsonValue(row.Name);
    return TJsonValue(static_cast<int64_t>(type));
}

DWORD TypeOfJson(const TJsonValue& json) {
    if (json.Kind() == TJsonValue::TKind::jkNumber) {
        const int64_t n = json.AsInt64();
        // The number is checked as 64 bits before the cast; otherwise 4294967297 would be cut down
        // to 1 and pass for REG_SZ.
        if (n < 0 || n > 0xFFFFFFFFll) RAISE(ESnapshotError, L"registry value type out of range");
        return static_cast<DWORD>(n);
    }
    for (const auto& row : kTypes)
        if (json.AsString() == row.Name) return row.Type;
    RAISE(ESnapshotError, L"unknown registry value type \"" + json.AsString() + L"\"");
}

std::wstring KindName(TPlaceKind kind) {
    for (const auto& row : kKinds)
        if (row.Kind == kind) return row.Name;
    return L"?";
}

// Names are matched exactly, letter case included. A new kind needs a row in kKinds, since
// KindName would otherwise write "?", which is refused here.
TPlaceKind KindOfName(const std::wstring& name) {
    for (const auto& row : kKinds)
        if (name == row.Name) return row.Kind;
    RAISE(ESnapshotError, L"unknown place kind \"" + name + L"\"");
}

std::wstring StatusName(TSnapshotStatus status) {
    for (const auto& row : kStatuses)
        if (row.Status == status) return row.Name;
    return L"?";
}

TSnapshotStatus StatusOfName(const std::wstring& name) {
    for (const auto& row : kStatuses)
        if (name == row.Name) return row.Status;
    RAISE(ESnapshotError, L"unknown snapshot status \"" + name + L"\"");
}

// ---- bytes as hexadecimal digits ----

std::wstring ToHex(const std::string& bytes) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // char may be signed, so a byte such as 0xAB could be negative and give a negative index.
        // As unsigned it yields 10 and 11, written "ab".
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The inverse of ToHex, accepting capital digits as well: "1f" gives 1 * 16 + 15 = 31. An empty
// text gives no bytes; an odd length or any other character raises.
std::string FromHex(const std::wstring& hex) {
    auto digit = [&hex](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        RAISE(ESnapshotError, L"\"" + hex + L"\" is not hexadecimal");
    };
    if (hex.size() % 2) RAISE(ESnapshotError, L"\"" + hex + L"\" has an odd number of hexadecimal digits");
    std::string bytes(hex.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    return bytes;
}

// ---- place states ----

// Text values are written as text when their data is exactly the text and one terminating NUL, which is how
// the IDE and this program store them; any other data keeps its bytes.
bool HoldsPlainText(const TPlaceState& state) {
    if (state.Type != REG_SZ && state.Type != REG_EXPAND_SZ) return false;
    const std::string& d = state.Data;
    // Empty data has no terminating NUL and odd data is not whole UTF-16 units, so both go to the
    // hexadecimal form, which keeps their exact length.
    if (d.size() < 2 || d.size() % 2) return false;
    // Looks for a NUL before the last unit, since text after it would make the value more than one
    // plain string. For "A" the bytes are 41 00 00 00: the loop tests only the first pair, and the
    // return line tests the last.
    for (size_t i = 0; i + 2 < d.size(); i += 2)
        if (d[i] == 0 && d[i + 1] == 0) return false;
    return d[d.size() - 2] == 0 && d[d.size() - 1] == 0;
}

// The JSON form depends on the kind: true or false for a key or folder, null for an absent value
// or file, else an object. For a file, state.Data holds the MD5 digest and not the contents, which
// lie in the file named by copy.
TJsonValue StateToJson(TPlaceKind kind, const TPlaceState& state, const std::wstring& copy) {
    if (kind == TPlaceKind::pkRegistryKey || kind == TPlaceKind::pkFolder) return TJsonValue(state.Present);
    if (!state.Present) return TJsonValue();
    TJsonValue json = TJsonValue::Object();
    if (kind == TPlaceKind::pkRegistryValue) {
        json.Set(L"type", TypeToJson(state.Type));
        if (HoldsPlainText(state))
            json.Set(L"text", Text::FromUtf16Bytes(std::string_view(state.Data).substr(0, state.Data.size() - 2), false));
        else
            json.Set(L"hex", ToHex(state.Data));
    } else {
        json.Set(L"size", static_cast<uint64_t>(state.Size));
        json.Set(L"md5", ToHex(state.Data));
        if (!copy.empty()) json.Set(L"copy", copy);
    }
    return json;
}

// The inverse of StateToJson. The kind must be known first, because the JSON does not say by
// itself which form it has. A null leaves the state as constructed, which stands for absent.
TPlaceState StateOfJson(TPlaceKind kind, const TJsonValue& json, std::wstring* copy) {
    TPlaceState state;
    if (kind == TPlaceKind::pkRegistryKey || kind == TPlaceKind::pkFolder) {
        state.Present = json.AsBool();
        return state;
    }
    if (json.IsNull()) return state;
    state.Present = true;
    if (kind == TPlaceKind::pkRegistryValue) {
        state.Type = TypeOfJson(json[L"type"]);
        // StateToJson cut the terminating NUL off, so it is put back here. Without it the data
        // would be two bytes short and no longer equal the value as it stands in the registry.
        if (const TJsonValue* text = json.Find(L"text"))
            state.Data = Text::ToUtf16Bytes(text->AsString() + L'\0', false);
        else
            state.Data = FromHex(json[L"hex"].AsString());
    } else {
        const int64_t size = json[L"size"].AsInt64();
        if (size < 0) RAISE(ESnapshotError, L"negative file size");
        state.Size = static_cast<uint64_t>(size);
        state.Data = FromHex(json[L"md5"].AsString());
        // Sixteen bytes are 32 hexadecimal digits. A digest of another length could never equal
        // one taken from a real file.
        if (state.Data.size() != 16) RAISE(ESnapshotError, L"an MD5 digest has 16 bytes");
        if (copy)
            if (const TJsonValue* c = json.Find(L"copy")) *copy = c->AsString();
    }
    return state;
}

TJsonValue EntryToJson(const TSnapshotEntry& entry) {
    TJsonValue json = TJsonValue::Object();
    json.Set(L"kind", KindName(entry.Place.Kind));
    if (entry.Place.Kind == TPlaceKind::pkRegistryKey || entry.Place.Kind == TPlaceKind::pkRegistryValue) {
        json.Set(L"key", entry.Place.Path);
        // Written even when empty, because an empty name is the key's default value and
        // EntryOfJson expects the member.
        if (entry.Place.Kind == TPlaceKind::pkRegistryValue) json.Set(L"name", entry.Place.Name);
    } else {
        json.Set(L"path", entry.Place.Path);
    }
    json.Set(L"before", StateToJson(entry.Place.Kind, entry.Before, entry.Copy));
    // Missing while the run is still recording, which differs from a null, the state of a value or
    // file that is absent after the run. No copy is named, as only contents from before the run
    // are kept.
    if (entry.After) json.Set(L"after", StateToJson(entry.Place.Kind, *entry.After, {}));
    return json;
}

TSnapshotEntry EntryOfJson(const TJsonValue& json) {
    TSnapshotEntry entry;
    entry.Place.Kind = KindOfName(json[L"kind"].AsString());
    if (entry.Place.Kind == TPlaceKind::pkRegistryKey || entry.Place.Kind == TPlaceKind::pkRegistryValue) {
        entry.Place.Path = json[L"key"].AsString();
        if (entry.Place.Kind == TPlaceKind::pkRegistryValue) entry.Place.Name = json[L"name"].AsString();
    } else {
        entry.Place.Path = json[L"path"].AsString();
        if (entry.Place.Path.empty()) RAISE(ESnapshotError, L"a file or folder without a path");
    }
    entry.Before = StateOfJson(entry.Place.Kind, json[L"before"], &entry.Copy);
    // A file that existed before can be restored only from its copy, so an entry without one is
    // refused. The name is joined to the copies folder, hence no separator or colon is accepted in
    // it.
    if (entry.Place.Kind == TPlaceKind::pkFile && entry.Before.Present &&
        (entry.Copy.empty() || entry.Copy.find_first_of(L"\\/:") != std::wstring::npos))
        RAISE(ESnapshotError, L"file " + entry.Place.Path + L" has no copy of its contents");
    if (const TJsonValue* after = json.Find(L"after")) entry.After = StateOfJson(entry.Place.Kind, *after, nullptr);
    return entry;
}

TJsonValue SnapshotToJson(const TInstallationSnapshot& snapshot) {
    TJsonValue json = TJsonValue::Object();
    // The id is optional in both directions: a snapshot read without one keeps an empty Id and is
    // written without one again.
    if (!snapshot.Id.empty()) json.Set(L"id", snapshot.Id);
    json.Set(L"run", snapshot.Header.Run);
    json.Set(L"taken", snapshot.Taken);
    json.Set(L"status", StatusName(snapshot.Status));
    TJsonValue ide = TJsonValue::Object();
    ide.Set(L"name", snapshot.Header.IdeName);
    ide.Set(L"version", snapshot.Header.IdeVersion);
    ide.Set(L"platform", snapshot.Header.Platform);
    ide.Set(L"registryRoot", RootName(snapshot.Scope.RootKey));
    ide.Set(L"registryKey", snapshot.Scope.ConfigDataLocation);
    json.Set(L"ide", std::move(ide));
    auto list = [](const std::vector<std::wstring>& items) {
        TJsonValue array = TJsonValue::Array();
        for (const auto& item : items) array.Add(item);
        return array;
    };
    TJsonValue scope = TJsonValue::Object();
    scope.Set(L"registrySections", list(snapshot.Scope.RegistrySections));
    scope.Set(L"files", list(snapshot.Scope.Files));
    scope.Set(L"folders", list(snapshot.Scope.Folders));
    json.Set(L"scope", std::move(scope));
    json.Set(L"copies", snapshot.CopiesFolder);
    // The skipped places belong to an undo, so they are written, and read back, only together with
    // the undone text.
    if (!snapshot.Undone.empty()) {
        json.Set(L"undone", snapshot.Undone);
        TJsonValue skipped = TJsonValue::Array();
        for (const auto& place : snapshot.Skipped) skipped.Add(place);
        json.Set(L"skipped", std::move(skipped));
    }
    TJsonValue places = TJsonValue::Array();
    for (const auto& entry : snapshot.Entries) places.Add(EntryToJson(entry));
    json.Set(L"places", std::move(places));
    return json;
}

TInstallationSnapshot SnapshotOfJson(const TJsonValue& json) {
    TInstallationSnapshot snapshot;
    if (const TJsonValue* id = json.Find(L"id")) snapshot.Id = id->AsString();
    snapshot.Header.Run = json[L"run"].AsString();
    snapshot.Taken = json[L"taken"].AsString();
    snapshot.Status = StatusOfName(json[L"status"].AsString());
    const TJsonValue& ide = json[L"ide"];
    snapshot.Header.IdeName = ide[L"name"].AsString();
    snapshot.Header.IdeVersion = ide[L"version"].AsString();
    snapshot.Header.Platform = ide[L"platform"].AsString();
    snapshot.Scope.RootKey = RootOfName(ide[L"registryRoot"].AsString());
    snapshot.Scope.ConfigDataLocation = ide[L"registryKey"].AsString();
    const TJsonValue& scope = json[L"scope"];
    for (const auto& item : scope[L"registrySections"].Items()) snapshot.Scope.RegistrySections.push_back(item.AsString());
    for (const auto& item : scope[L"files"].Items()) snapshot.Scope.Files.push_back(item.AsString());
    for (const auto& item : scope[L"folders"].Items()) snapshot.Scope.Folders.push_back(item.AsString());
    snapshot.CopiesFolder = json[L"copies"].AsString();
    // The folder is joined to that of the snapshot file, so a drive, a step to a parent or a
    // leading backslash is refused: "run.undo\1" passes, "..\run.undo\1" does not.
    if (snapshot.CopiesFolder.find(L':') != std::wstring::npos || snapshot.CopiesFolder.find(L"..") != std::wstring::npos ||
        snapshot.CopiesFolder.starts_with(L"\\"))
        RAISE(ESnapshotError, L"the copies folder must lie beside the snapshot file");
    if (const TJsonValue* undone = json.Find(L"undone")) {
        snapshot.Undone = undone->AsString();
        if (const TJsonValue* skipped = json.Find(L"skipped"))
            for (const auto& place : skipped->Items()) snapshot.Skipped.push_back(place.AsString());
    }
    for (const auto& place : json[L"places"].Items()) snapshot.Entries.push_back(EntryOfJson(place));
    // An undone snapshot may be one whose run never ended (undone while still recording): its places keep no
    // state after the run, and it must stay readable.
    if (snapshot.Status == TSnapshotStatus::ssComplete)
        for (const auto& entry : snapshot.Entries)
            if (!entry.After) RAISE(ESnapshotError, L"a complete snapshot lacks the state after the run of a place");
    return snapshot;
}

}  // namespace

// Fields run from the year down to the milliseconds and are padded with zeros, so texts of the
// same clock sort by time. With a four-digit year the text has 23 characters, which leaves room in
// the buffer for the terminating NUL.
std::wstring SnapshotLocalTime() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%04u-%02u-%02uT%02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond, t.wMilliseconds);
    return buffer;
}

std::wstring NewSnapshotRunId() { return SnapshotLocalTime(); }

// Sixteen random bytes written as 32 hexadecimal digits. Finish finds its snapshot by this id, so
// it must not repeat within a file, as a clock-based run id could.
std::wstring NewSnapshotId() {
    unsigned char bytes[16];
    SecureRandom::Fill(bytes, sizeof bytes);
    return ToHex(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

// ---- TSnapshotFile ----

std::wstring TSnapshotFile::PathForLog(const std::wstring& LogFile) { return Text::ChangeFileExt(LogFile, kSnapshotExtension); }

// The whole double extension has to go: ChangeFileExt alone would turn "run.undo.json" into
// "run.undo.log". Cutting its 10 characters leaves "run", which gives "run.log".
std::wstring TSnapshotFile::LogFileOf(const std::wstring& SnapshotFile) {
    if (!Text::EndsWithNoCase(SnapshotFile, kSnapshotExtension)) return Text::ChangeFileExt(SnapshotFile, L".log");
    return SnapshotFile.substr(0, SnapshotFile.size() - std::char_traits<wchar_t>::length(kSnapshotExtension)) + L".log";
}

std::vector<std::wstring> TSnapshotFile::FilesIn(const std::wstring& Folder) {
    const std::wstring folder = Text::IncludeTrailingPathDelimiter(Folder);
    std::vector<std::wstring> files;
    // The ending is tested again because a Windows search pattern may also match a file's short
    // name. Folders with such a name are passed over.
    for (const auto& entry : FileSystem::ListEntries(folder + L"*" + kSnapshotExtension))
        if (!(entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) && Text::EndsWithNoCase(entry.Name, kSnapshotExtension))
            files.push_back(folder + entry.Name);
    return files;
}

TSnapshotFile::TSnapshotFile(std::wstring FileName) : FFileName(std::move(FileName)) {}

std::wstring TSnapshotFile::Folder() const { return Text::ExtractFilePath(FFileName); }

// The stored folder is relative, for instance "run.undo\1", so the copies are looked for beside
// the snapshot file wherever that lies.
std::wstring TSnapshotFile::CopiesFolderOf(const TInstallationSnapshot& Snapshot) const {
    return Folder() + Snapshot.CopiesFolder;
}

TJsonValue TSnapshotFile::ToJson() const {
    TJsonValue json = TJsonValue::Object();
    json.Set(L"format", kFormat);
    json.Set(L"version", kFormatVersion);
    json.Set(L"log", Text::ExtractFileName(LogFileOf(FFileName)));
    TJsonValue snapshots = TJsonValue::Array();
    for (const auto& snapshot : FSnapshots) snapshots.Add(SnapshotToJson(snapshot));
    json.Set(L"snapshots", std::move(snapshots));
    return json;
}

TSnapshotFile TSnapshotFile::FromJson(std::wstring FileName, const TJsonValue& Json) {
    TSnapshotFile file(std::move(FileName));
    try {
        // The kinds are tested before the text is read, so JSON of some other sort is reported as
        // not being a snapshot instead of failing on a missing member.
        if (Json.Kind() != TJsonValue::TKind::jkObject || !Json.Find(L"format") ||
            Json[L"format"].Kind() != TJsonValue::TKind::jkString || Json[L"format"].AsString() != kFormat)
            RAISE(ESnapshotError, L"not an undo snapshot");
        if (Json[L"version"].AsInt64() != kFormatVersion)
            RAISE(ESnapshotError, L"format version " + std::to_wstring(Json[L"version"].AsInt64()) + L" is not known");
        for (const auto& snapshot : Json[L"snapshots"].Items()) file.FSnapshots.push_back(SnapshotOfJson(snapshot));
    } catch (const Exception& e) {
        // Errors from the nested readers do not know the file, so its name is added here. FileName
        // has been moved from by now; file.FFileName holds it.
        RAISE(ESnapshotError, L"The undo snapshot " + file.FFileName + L" cannot be read: " + e.Message());
    }
    return file;
}

TSnapshotFile TSnapshotFile::Load(const std::wstring& FileName) {
    const std::string bytes = FileSystem::ReadAllBytes(FileName);
    TJsonValue json;
    // Broken JSON fails before FromJson is entered, so it needs its own handler to get the same
    // message. An error in reading the file itself passes through unchanged.
    try {
        json = TJsonValue::Parse(bytes);
    } catch (const EJsonError& e) {
        RAISE(ESnapshotError, L"The undo snapshot " + FileName + L" cannot be read: " + e.Message());
    }
    return FromJson(FileName, json);
}

// A missing file gives an empty list and is not created until Save. An existing file that cannot
// be read raises, so earlier snapshots in it are not replaced by a new list.
TSnapshotFile TSnapshotFile::LoadOrCreate(const std::wstring& FileName) {
    return FileSystem::FileExists(FileName) ? Load(FileName) : TSnapshotFile(FileName);
}

void TSnapshotFile::Save() const { AtomicFile::WriteContents(FFileName, ToJson().ToJson()); }

// ---- TSnapshotRecorder ----

namespace {

// The canonical form of a path of a scope: the undo accepts no other form, and the run may have been given its
// root folder in another (a doubled backslash, a "\\?\" prefix).
std::wstring CanonicalScopePath(const std::wstring& path) {
    const std::optional<std::wstring> canonical = CanonicalPath::Of(path);
    if (!canonical) RAISE(ESnapshotError, L"The path " + path + L" has no canonical form; no snapshot was taken");
    return *canonical;
}

}  // namespace

// Takes the before-state; when it returns, the copies and the snapshot are on disk. If anything
// raises on the way, the snapshot file is not written, although copies made so far may remain.
TSnapshotRecorder::TSnapshotRecorder(const std::wstring& LogFile, const TSnapshotHeader& Header, TSnapshotScope Scope)
    : FFileName(CanonicalScopePath(TSnapshotFile::PathForLog(LogFile))), FScope(std::move(Scope)) {
    for (std::wstring& file : FScope.Files) file = CanonicalScopePath(file);
    for (std::wstring& folder : FScope.Folders) folder = CanonicalScopePath(folder);
    const std::wstring folder = Text::ExtractFileDir(FFileName);
    if (!FileSystem::ForceDirectories(folder)) THROW_WIN32(GetLastError(), "CreateDirectoryW", folder);
    TSnapshotFile file = TSnapshotFile::LoadOrCreate(FFileName);
    // The number of snapshots already in the file numbers this run's copies folder: the first gets
    // "run.undo\1", the second "run.undo\2", so runs sharing a log keep their copies apart.
    FIndex = file.Snapshots().size();

    TInstallationSnapshot snapshot;
    snapshot.Id = FId = NewSnapshotId();
    snapshot.Header = Header;
    snapshot.Taken = SnapshotLocalTime();
    snapshot.Scope = FScope;
    const std::wstring stem = Text::ChangeFileExt(Text::ExtractFileName(TSnapshotFile::LogFileOf(FFileName)), L"");
    snapshot.CopiesFolder = stem + kCopiesExtension + L"\\" + std::to_wstring(FIndex + 1);
    const std::wstring copies = file.CopiesFolderOf(snapshot);

    // Each file is read once, a piece at a time: its copy is written from the same bytes its digest is taken of.
    std::map<TPlace, std::wstring, TPlaceLess> copyNames;
    const TSnapshotPlaces places = snapshot.Places();
    const TPlaceStates states = places.Capture(FScope, [&](const TPlace& place, const AtomicFile::TContentsProducer& contents) {
        // The folder is made when the first file is handed over, so a scope without files leaves
        // no empty folder behind.
        if (copyNames.empty() && !FileSystem::ForceDirectories(copies)) THROW_WIN32(GetLastError(), "CreateDirectoryW", copies);
        // The running number keeps files of the same name from different folders apart, as in
        // "1-P.dpk" and "2-P.dpk".
        const std::wstring name = std::to_wstring(copyNames.size() + 1) + L"-" + Text::ExtractFileName(place.Path);
        AtomicFile::WriteContents(copies + L"\\" + name, contents);
        copyNames[place] = name;
    });
    for (const auto& [place, state] : states) {
        TSnapshotEntry entry{place, state, std::nullopt, {}};
        // Places without a copy, such as registry values and absent files, keep an empty name.
        if (const auto copy = copyNames.find(place); copy != copyNames.end()) entry.Copy = copy->second;
        snapshot.Entries.push_back(std::move(entry));
    }
    file.Snapshots().push_back(std::move(snapshot));
    // Saved after the copies are written, so the file does not name a copy that does not exist
    // yet.
    file.Save();
}

// Turns the recording into the list of what the run changed. The flag is set before the work, so a
// second call does nothing, even if the first one raised.
void TSnapshotRecorder::Finish() {
    if (FFinished) return;
    FFinished = true;
    // Loaded again instead of kept from the constructor, so that changes made to the file in the
    // meantime are not overwritten. The snapshot is then found by id, not by its former position.
    TSnapshotFile file = TSnapshotFile::Load(FFileName);
    auto& all = file.Snapshots();
    const auto own = std::find_if(all.begin(), all.end(), [&](const TInstallationSnapshot& s) { return s.Id == FId; });
    if (own == all.end())
        RAISE(ESnapshotError, L"The undo snapshot " + FFileName + L" no longer holds the snapshot of this run");
    // Only the before-state of this very run, taken over this very scope, tells what the run created.
    if (own->Status != TSnapshotStatus::ssRecording)
        RAISE(ESnapshotError, L"The snapshot of this run in " + FFileName + L" is no longer recording");
    TInstallationSnapshot& snapshot = *own;
    const TSnapshotPlaces places = snapshot.Places();
    // No contents callback is passed this time: the digests are enough to tell what changed, and
    // no second set of copies is made.
    TPlaceStates after = places.Capture(FScope);

    std::vector<TSnapshotEntry> changed;
    std::vector<std::wstring> unusedCopies;
    for (TSnapshotEntry& entry : snapshot.Entries) {
        const auto found = after.find(entry.Place);
        // A place recorded before may be missing from the second capture, so it is then read
        // directly to learn its present state.
        entry.After = found != after.end() ? found->second : places.Read(entry.Place);
        // Matched places are taken out, so what remains in the map after the loop are places that
        // had no entry before the run.
        if (found != after.end()) after.erase(found);
        // A file with the same digest and size before and after is dropped and its copy listed for
        // deletion. A changed or deleted file stays in the list and keeps its copy.
        if (*entry.After == entry.Before) {
            if (!entry.Copy.empty()) unusedCopies.push_back(entry.Copy);
        } else {
            changed.push_back(std::move(entry));
        }
    }
    // What the run made where nothing was before.
    for (auto& [place, state] : after)
        if (state.Present) changed.push_back(TSnapshotEntry{place, TPlaceState{}, state, {}});
    // New places were appended after the old ones, so the list is put back into the single order
    // of TPlaceLess.
    std::stable_sort(changed.begin(), changed.end(),
                     [](const TSnapshotEntry& a, const TSnapshotEntry& b) { return TPlaceLess()(a.Place, b.Place); });
    snapshot.Entries = std::move(changed);
    snapshot.Status = TSnapshotStatus::ssComplete;
    const std::wstring copies = file.CopiesFolderOf(snapshot);
    // Saved before any copy is deleted: if saving raises, the earlier file still names the copies
    // and they are all still there.
    file.Save();

    // The file no longer names these copies.
    for (const auto& name : unusedCopies) DeleteFileW((copies + L"\\" + name).c_str());
    // RemoveDirectoryW removes only empty folders, so this one stays while it holds copies that
    // are still needed, and its parent stays while another run's folder is in it. The results are
    // ignored for that reason.
    RemoveDirectoryW(copies.c_str());
    RemoveDirectoryW(Text::ExtractFileDir(copies).c_str());
}
