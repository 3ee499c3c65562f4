#include "platform/AtomicFile.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

namespace AtomicFile {

namespace {
// Deletes the temporary file unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::wstring path) : FPath(std::move(path)) {}
    ~TemporaryFile() {
        if (!FPath.empty()) DeleteFileW(FPath.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::wstring& Path() const { return FPath; }
    void Release() { FPath.clear(); }

private:
    std::wstring FPath;
};

std::wstring UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter) + L"-" +
           std::to_wstring(GetTickCount64() % 1000000) + L".tmp";
}

// Writes the bytes beside target and renames the new file onto it, keeping the given attributes.
void PutInPlace(const std::wstring& target, std::string_view bytes, DWORD kept) {
    unique_hfile file;
    std::wstring tempPath;
    for (int attempt = 0; !file; ++attempt) {
        tempPath = target + UniqueSuffix();
        file.reset(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kept ? kept : FILE_ATTRIBUTE_NORMAL,
                               nullptr));
        THROW_LAST_ERROR_IF(!file && (GetLastError() != ERROR_FILE_EXISTS || attempt >= 16), "CreateFileW", tempPath);
    }
    TemporaryFile temp(tempPath);

    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        THROW_LAST_ERROR_IF(!WriteFile(file.get(), bytes.data() + done, want, &wrote, nullptr), "WriteFile", tempPath);
        done += wrote;
    }
    THROW_LAST_ERROR_IF(!FlushFileBuffers(file.get()), "FlushFileBuffers", tempPath);
    file.reset();

    // One rename within the folder: the file never goes missing, whatever happens (unlike ReplaceFileW, which
    // may fail after removing the replaced file).
    THROW_LAST_ERROR_IF(
        !MoveFileExW(tempPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
        "MoveFileExW", target);
    temp.Release();
}
}  // namespace

void ReplaceContents(std::wstring_view path, std::string_view bytes) {
    const std::wstring target(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    THROW_LAST_ERROR_IF(attributes == INVALID_FILE_ATTRIBUTES, "GetFileAttributesW", target);
    if (attributes & FILE_ATTRIBUTE_READONLY) THROW_WIN32(ERROR_ACCESS_DENIED, "MoveFileExW", target);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) THROW_WIN32(ERROR_ACCESS_DENIED, "MoveFileExW", target);
    // The new file takes the place of the old one with the old one's visible attributes.
    PutInPlace(target, bytes,
               attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
}

void WriteContents(std::wstring_view path, std::string_view bytes) {
    const std::wstring target(path);
    if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) THROW_WIN32(error, "GetFileAttributesW", target);
        PutInPlace(target, bytes, 0);
        return;
    }
    ReplaceContents(path, bytes);
}

}  // namespace AtomicFile
