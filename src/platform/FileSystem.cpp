/*
 * Wraps the Win32 file calls in functions that take string views and return standard strings and
 * containers. Each view is first copied into a std::wstring, because the API needs a terminating
 * null that a view does not promise. Path queries share GrowBuffer, and the existence tests share
 * Attributes. Reading, writing, deleting and renaming throw on failure, while the tests, path
 * queries and ListEntries report it through their return value.
 */
#include "platform/FileSystem.h"

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"
#include "rtl/Text.h"

namespace FileSystem {

namespace {
DWORD Attributes(std::wstring_view path) {
    std::wstring p(path);
    return GetFileAttributesW(p.c_str());
}

// These calls return the length without the terminator on success, but the needed size when the
// buffer is too small. With 260 characters, a result of 259 fits, while 300 enlarges the buffer to
// 301 and calls again. It loops because the answer may grow between calls. Zero means failure and
// gives an empty string.
template <typename Fn>
std::wstring GrowBuffer(Fn call) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n + 1);
    }
}
}  // namespace

bool FileExists(std::wstring_view path) {
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(std::wstring_view path) {
    DWORD a = Attributes(path);
    // The failure value has every bit set, the directory bit included, so without the first test a
    // missing path would count as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(std::wstring_view path) {
    std::wstring dir = Text::ExcludeTrailingPathDelimiter(path);
    if (dir.empty()) return false;
    // A bare drive such as "D:" ends the recursion without being checked; if the drive is absent,
    // creating the folder below it fails.
    if (DirectoryExists(dir) || (dir.size() == 2 && dir[1] == L':')) return true;
    std::wstring parent = Text::ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
    // A folder that another process created since the test above counts as success.
    return CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::wstring LongPathName(std::wstring_view path) {
    std::wstring p(path);
    std::wstring r = GrowBuffer([&](wchar_t* b, DWORD n) { return GetLongPathNameW(p.c_str(), b, n); });
    return r.empty() ? p : r;
}

std::wstring ShortPathName(std::wstring_view path) {
    std::wstring p(path);
    std::wstring r = GrowBuffer([&](wchar_t* b, DWORD n) { return GetShortPathNameW(p.c_str(), b, n); });
    return r.empty() ? p : r;
}

std::wstring FullPathName(std::wstring_view path) {
    std::wstring p(path);
    // This call takes the size before the buffer, unlike the two above. It does not need the path
    // to exist.
    std::wstring r = GrowBuffer([&](wchar_t* b, DWORD n) { return GetFullPathNameW(p.c_str(), n, b, nullptr); });
    return r.empty() ? p : r;
}

std::wstring CurrentDirectory() {
    return GrowBuffer([](wchar_t* b, DWORD n) { return GetCurrentDirectoryW(n, b); });
}

void ChangeCurrentDirectory(std::wstring_view path) {
    std::wstring p(path);
    THROW_LAST_ERROR_IF(!SetCurrentDirectoryW(p.c_str()), "SetCurrentDirectoryW", p);
}

// GrowBuffer does not fit here: GetModuleFileNameW cuts a long name and returns the buffer size,
// not the size needed. A full buffer therefore means "try again", doubling from 260 to 520 and so
// on. On failure the result is empty.
std::wstring ModuleFileName(HMODULE module) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring TempDirectory() {
    return GrowBuffer([](wchar_t* b, DWORD n) { return GetTempPathW(n, b); });
}

std::string ReadAllBytes(std::wstring_view path) {
    std::wstring p(path);
    // Sharing write access lets a file be read while another program has it open for writing, such
    // as a growing log.
    unique_hfile file(CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    THROW_LAST_ERROR_IF(!file, "CreateFileW", p);
    LARGE_INTEGER size{};
    THROW_LAST_ERROR_IF(!GetFileSizeEx(file.get(), &size), "GetFileSizeEx", p);
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        // ReadFile takes a 32-bit count, so a request is capped at 1 GiB; a 3 GiB file needs at
        // least three reads.
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        THROW_LAST_ERROR_IF(!ReadFile(file.get(), bytes.data() + done, want, &got, nullptr), "ReadFile", p);
        // The file ended sooner than its size promised; without this exit the loop would never
        // finish.
        if (got == 0) break;
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

// Each piece views a buffer that the next read overwrites, so onPiece must copy what it wants to
// keep. An empty file produces no call.
void ReadInPieces(std::wstring_view path, const std::function<void(std::string_view piece)>& onPiece) {
    std::wstring p(path);
    unique_hfile file(CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    THROW_LAST_ERROR_IF(!file, "CreateFileW", p);
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        DWORD got = 0;
        THROW_LAST_ERROR_IF(!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr), "ReadFile", p);
        if (got == 0) return;
        onPiece(std::string_view(buffer.data(), got));
    }
}

void WriteAllBytes(std::wstring_view path, std::string_view bytes) {
    std::wstring p(path);
    // CREATE_ALWAYS empties an existing file on opening, before anything is written. Share mode 0
    // keeps others from opening it until the handle closes.
    unique_hfile file(CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    THROW_LAST_ERROR_IF(!file, "CreateFileW", p);
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        THROW_LAST_ERROR_IF(!::WriteFile(file.get(), bytes.data() + done, want, &wrote, nullptr), "WriteFile", p);
        done += wrote;
    }
}

void RemoveFile(std::wstring_view path) {
    std::wstring p(path);
    THROW_LAST_ERROR_IF(!DeleteFileW(p.c_str()), "DeleteFileW", p);
}

void RenameFile(std::wstring_view from, std::wstring_view to) {
    std::wstring f(from), t(to);
    THROW_LAST_ERROR_IF(!MoveFileW(f.c_str(), t.c_str()), "MoveFileW", f + L" -> " + t);
}

// A pattern without matches and a failed search both give an empty list.
std::vector<DirEntry> ListEntries(std::wstring_view pattern) {
    std::vector<DirEntry> entries;
    std::wstring p(pattern);
    WIN32_FIND_DATAW data;
    unique_hfind find(FindFirstFileW(p.c_str(), &data));
    if (!find) return entries;
    // FindFirstFileW has already delivered the first entry, so it is stored before the next is
    // requested.
    do {
        DirEntry e;
        e.Name = data.cFileName;
        e.Attributes = data.dwFileAttributes;
        e.LastWriteTime = data.ftLastWriteTime;
        e.Size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        entries.push_back(std::move(e));
    } while (FindNextFileW(find.get(), &data));
    return entries;
}

}  // namespace FileSystem
