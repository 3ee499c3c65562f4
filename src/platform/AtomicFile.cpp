#include "platform/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace AtomicFile {

namespace {
// The temporary file being written. Its handle is held, with no sharing, from its creation until it has been
// renamed into place, so no other process can open or delete it meanwhile; on failure it is marked for deletion
// through that handle and then closed.
class TemporaryFile {
public:
    TemporaryFile(unique_hfile file, std::wstring path) : FFile(std::move(file)), FPath(std::move(path)) {}
    ~TemporaryFile() {
        if (FFile && !FPlaced) {
            FILE_DISPOSITION_INFO disposition{TRUE};
            if (!SetFileInformationByHandle(FFile.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
                FFile.reset();
                DeleteFileW(FPath.c_str());
            }
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    HANDLE Handle() const { return FFile.get(); }
    const std::wstring& Path() const { return FPath; }
    void Placed() { FPlaced = true; }
    void Close() { FFile.reset(); }

private:
    unique_hfile FFile;
    std::wstring FPath;
    bool FPlaced = false;
};

// Temporary names: the file's name, a dot, the writing process's id, a counter and a tick count, ".tmp".
std::wstring UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"-" +
           std::to_wstring(GetTickCount64() % 1000000) + L".tmp";
}

// Whether name is a temporary name of fileName ("<fileName>.<pid>-<n>-<tick>.tmp").
bool IsTemporaryName(const std::wstring& name, const std::wstring& fileName) {
    if (name.size() <= fileName.size() + 5 || !Text::SameText(name.substr(0, fileName.size() + 1), fileName + L".") ||
        !Text::SameText(name.substr(name.size() - 4), L".tmp"))
        return false;
    const std::wstring middle = name.substr(fileName.size() + 1, name.size() - fileName.size() - 5);
    const auto parts = Text::Split(middle, L'-');
    if (parts.size() != 3) return false;
    for (const auto& part : parts) {
        if (part.empty() || part.size() > 10) return false;
        for (wchar_t c : part)
            if (c < L'0' || c > L'9') return false;
    }
    return true;
}

// Temporary files that an earlier save of target left behind when it was killed or its clean-up failed. One that
// a save under way holds cannot be deleted (its writer shares it with no one) and stays; whether the process that
// made a file still runs is not asked, since process ids are used again.
void RemoveStaleTemporaries(const std::wstring& target) {
    const std::wstring folder = Text::ExtractFilePath(target);
    const std::wstring fileName = Text::ExtractFileName(target);
    for (const auto& entry : FileSystem::ListEntries(target + L".*.tmp")) {
        if (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!IsTemporaryName(entry.Name, fileName)) continue;
        DeleteFileW((folder + entry.Name).c_str());  // one that cannot go now is tried again next time
    }
}

// The NT form of a full path: "\??\C:\..." or "\??\UNC\server\...".
std::wstring NtPath(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\")) return L"\\??\\" + path.substr(4);
    if (path.starts_with(L"\\\\")) return L"\\??\\UNC\\" + path.substr(2);
    return L"\\??\\" + path;
}

bool RenameTo(HANDLE file, const std::wstring& name) {
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(buffer.size()));
}

// Renames the open file onto target in one step, replacing it (the file never goes missing, whatever happens,
// unlike ReplaceFileW, which may fail after removing the replaced file). The name is given as a full path, the
// form the documentation names (and Wine converts); a system that hands it on unconverted refuses it as a name,
// and is given the NT form.
void RenameOnto(HANDLE file, const std::wstring& target) {
    const std::wstring full = FileSystem::FullPathName(target);
    if (RenameTo(file, full)) return;
    const DWORD error = GetLastError();
    if (error != ERROR_INVALID_NAME && error != ERROR_INVALID_PARAMETER && error != ERROR_PATH_NOT_FOUND &&
        error != ERROR_BAD_PATHNAME)
        THROW_WIN32(error, "SetFileInformationByHandle", target);
    THROW_LAST_ERROR_IF(!RenameTo(file, NtPath(full)), "SetFileInformationByHandle", target);
}

// Writes the bytes beside target and renames the new file onto it, keeping the given attributes. Returns the
// stamp of the file now at target when it is the one written here.
std::optional<TFileStamp> PutInPlace(const std::wstring& target, const TContentsProducer& produce, DWORD kept) {
    RemoveStaleTemporaries(target);
    unique_hfile file;
    std::wstring tempPath;
    for (int attempt = 0; !file; ++attempt) {
        tempPath = target + UniqueSuffix();
        file.reset(CreateFileW(tempPath.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               kept ? kept : FILE_ATTRIBUTE_NORMAL, nullptr));
        THROW_LAST_ERROR_IF(!file && (GetLastError() != ERROR_FILE_EXISTS || attempt >= 16), "CreateFileW", tempPath);
    }
    TemporaryFile temp(std::move(file), tempPath);

    produce([&](std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
            THROW_LAST_ERROR_IF(!WriteFile(temp.Handle(), bytes.data() + done, want, &wrote, nullptr), "WriteFile", tempPath);
            if (wrote == 0) THROW_WIN32(ERROR_WRITE_FAULT, "WriteFile", tempPath);  // no progress: never loop on it
            done += wrote;
        }
    });
    THROW_LAST_ERROR_IF(!FlushFileBuffers(temp.Handle()), "FlushFileBuffers", tempPath);
    const TFileStamp written = FileStamp::Of(temp.Handle(), tempPath);

    RenameOnto(temp.Handle(), target);
    temp.Placed();
    // The rename itself reaches the disk before the save counts as done.
    FlushFileBuffers(temp.Handle());
    temp.Close();
    // A rename keeps the file's identity; the stamp is read again after closing, which may set the last-write time.
    std::optional<TFileStamp> now = FileStamp::TryOf(target);
    if (!now || now->Volume != written.Volume || now->Index != written.Index) return std::nullopt;
    return now;
}
}  // namespace

std::optional<TFileStamp> ReplaceContents(std::wstring_view path, std::string_view bytes) {
    return ReplaceContents(path, [bytes](const std::function<void(std::string_view)>& write) { write(bytes); });
}

std::optional<TFileStamp> ReplaceContents(std::wstring_view path, const TContentsProducer& produce) {
    const std::wstring target(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    THROW_LAST_ERROR_IF(attributes == INVALID_FILE_ATTRIBUTES, "GetFileAttributesW", target);
    if (attributes & FILE_ATTRIBUTE_READONLY) THROW_WIN32(ERROR_ACCESS_DENIED, "MoveFileExW", target);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) THROW_WIN32(ERROR_ACCESS_DENIED, "MoveFileExW", target);
    // The new file takes the place of the old one with the old one's visible attributes.
    return PutInPlace(target, produce,
                      attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
}

void WriteContents(std::wstring_view path, std::string_view bytes) {
    WriteContents(path, [bytes](const std::function<void(std::string_view)>& write) { write(bytes); });
}

void WriteContents(std::wstring_view path, const TContentsProducer& produce) {
    const std::wstring target(path);
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) THROW_WIN32(error, "GetFileAttributesW", target);
        static_cast<void>(PutInPlace(target, produce, 0));
        return;
    }
    static_cast<void>(ReplaceContents(path, produce));
}

}  // namespace AtomicFile
