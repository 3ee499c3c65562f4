#include "platform/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace AtomicFile {

namespace {
// The temporary file being written: closed and then deleted unless it was moved into place (a file still open
// cannot be deleted, so the handle goes first).
class TemporaryFile {
public:
    TemporaryFile(unique_hfile file, std::wstring path) : FFile(std::move(file)), FPath(std::move(path)) {}
    ~TemporaryFile() {
        FFile.reset();
        if (!FPath.empty()) DeleteFileW(FPath.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    HANDLE Handle() const { return FFile.get(); }
    const std::wstring& Path() const { return FPath; }
    void Close() { FFile.reset(); }
    void Release() { FPath.clear(); }

private:
    unique_hfile FFile;
    std::wstring FPath;
};

// When a process started (FILETIME ticks), which tells it from a later process given the same id; 0 when it cannot
// be asked (a process of another user, or none with that id).
uint64_t ProcessStart(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Temporary names: the file's name, a dot, the writing process's id, a counter and the process's start time,
// ".tmp". Id and start time together name one process for good: ids are used again, start times are not.
uint64_t OwnStart() {
    static const uint64_t start = ProcessStart(GetCurrentProcess());
    return start;
}

std::wstring UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"-" +
           std::to_wstring(OwnStart()) + L".tmp";
}

struct TTemporaryOwner {
    DWORD Process = 0;
    uint64_t Start = 0;
};

// The process that wrote a temporary name of fileName ("<fileName>.<pid>-<n>-<start>.tmp"); nothing when the
// name has another form.
std::optional<TTemporaryOwner> TemporaryOwner(const std::wstring& name, const std::wstring& fileName) {
    if (name.size() <= fileName.size() + 5 || !Text::SameText(name.substr(0, fileName.size() + 1), fileName + L".") ||
        !Text::SameText(name.substr(name.size() - 4), L".tmp"))
        return std::nullopt;
    const std::wstring middle = name.substr(fileName.size() + 1, name.size() - fileName.size() - 5);
    const auto parts = Text::Split(middle, L'-');
    if (parts.size() != 3) return std::nullopt;
    for (const auto& part : parts) {
        if (part.empty() || part.size() > 20) return std::nullopt;
        for (wchar_t c : part)
            if (c < L'0' || c > L'9') return std::nullopt;
    }
    if (parts[0].size() > 10) return std::nullopt;
    return TTemporaryOwner{static_cast<DWORD>(std::stoull(parts[0])), std::stoull(parts[2])};
}

// Whether the process that wrote the temporary file still runs: one with its id that started when it did. A
// process that cannot be asked is taken to run (its files are left alone).
bool StillRuns(const TTemporaryOwner& owner) {
    unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner.Process));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    if (!GetExitCodeProcess(process.get(), &code) || code != STILL_ACTIVE) return false;
    const uint64_t start = ProcessStart(process.get());
    return start == 0 || start == owner.Start;
}

// Temporary files that an earlier save of target left behind when it was killed or its clean-up failed, whatever
// became of the process that made them; those of a save under way stay (their process still runs, and while
// one is written it is shared with no one, so it cannot be deleted).
void RemoveStaleTemporaries(const std::wstring& target) {
    const std::wstring folder = Text::ExtractFilePath(target);
    const std::wstring fileName = Text::ExtractFileName(target);
    for (const auto& entry : FileSystem::ListEntries(target + L".*.tmp")) {
        if (entry.Attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const std::optional<TTemporaryOwner> owner = TemporaryOwner(entry.Name, fileName);
        if (!owner) continue;
        // This process's own saves (another thread's) stay; so do those of a process that still runs.
        if (owner->Process == GetCurrentProcessId() ? owner->Start == OwnStart() : StillRuns(*owner)) continue;
        DeleteFileW((folder + entry.Name).c_str());  // one that cannot go now is tried again next time
    }
}

// Writes the bytes beside target and renames the new file onto it, keeping the given attributes. Returns the
// stamp of the file now at target when it is the one written here.
std::optional<TFileStamp> PutInPlace(const std::wstring& target, const TContentsProducer& produce, DWORD kept) {
    RemoveStaleTemporaries(target);
    unique_hfile file;
    std::wstring tempPath;
    for (int attempt = 0; !file; ++attempt) {
        tempPath = target + UniqueSuffix();
        file.reset(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kept ? kept : FILE_ATTRIBUTE_NORMAL,
                               nullptr));
        THROW_LAST_ERROR_IF(!file && (GetLastError() != ERROR_FILE_EXISTS || attempt >= 16), "CreateFileW", tempPath);
    }
    TemporaryFile temp(std::move(file), tempPath);

    const auto writeOut = [&](std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD wrote = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
            THROW_LAST_ERROR_IF(!WriteFile(temp.Handle(), bytes.data() + done, want, &wrote, nullptr), "WriteFile", tempPath);
            if (wrote == 0) THROW_WIN32(ERROR_WRITE_FAULT, "WriteFile", tempPath);  // no progress: never loop on it
            done += wrote;
        }
    };
    // The producer hands its bytes over in many small pieces: they are gathered and written in blocks of up to
    // kBlock bytes; a piece as large as a block goes out as it is, after what was gathered before it.
    constexpr size_t kBlock = 64 * 1024;
    std::string pending;
    pending.reserve(kBlock);
    produce([&](std::string_view bytes) {
        if (pending.size() + bytes.size() <= kBlock) {
            pending.append(bytes);
            return;
        }
        writeOut(pending);
        pending.clear();
        if (bytes.size() >= kBlock)
            writeOut(bytes);
        else
            pending.append(bytes);
    });
    writeOut(pending);
    THROW_LAST_ERROR_IF(!FlushFileBuffers(temp.Handle()), "FlushFileBuffers", tempPath);
    const TFileStamp written = FileStamp::Of(temp.Handle(), tempPath);
    temp.Close();

    // One rename within the folder: the file never goes missing, whatever happens (unlike ReplaceFileW, which
    // may fail after removing the replaced file).
    THROW_LAST_ERROR_IF(
        !MoveFileExW(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
        "MoveFileExW", target);
    temp.Release();
    // A rename keeps the file's identity; the stamp is read again after closing, which may set the last-write time.
    std::optional<TFileStamp> now = FileStamp::TryOf(target);
    if (!now || now->Index != written.Index) return std::nullopt;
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
