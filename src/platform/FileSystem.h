// Files and folders: existence tests, long and short names, create/rename/delete, whole-file I/O.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace FileSystem {

bool FileExists(std::wstring_view path);       // an existing entry that is not a folder
bool DirectoryExists(std::wstring_view path);  // an existing folder
// Creates the folder and every missing parent; returns false when it cannot.
[[nodiscard]] bool ForceDirectories(std::wstring_view path);
// Long and 8.3 forms of an existing path; the path unchanged when the system cannot give one.
std::wstring LongPathName(std::wstring_view path);
std::wstring ShortPathName(std::wstring_view path);
std::wstring FullPathName(std::wstring_view path);
std::wstring CurrentDirectory();
void ChangeCurrentDirectory(std::wstring_view path);  // throws Win32Error
std::wstring ModuleFileName(HMODULE module = nullptr);  // full path of the module (the executable by default)
std::wstring TempDirectory();

// Whole-file I/O. Throws Win32Error naming the file.
std::string ReadAllBytes(std::wstring_view path);
// The file's bytes handed to onPiece in order, a buffer at a time, so that a large file is never held whole.
void ReadInPieces(std::wstring_view path, const std::function<void(std::string_view piece)>& onPiece);
void WriteAllBytes(std::wstring_view path, std::string_view bytes);
void RemoveFile(std::wstring_view path);  // throws Win32Error
void RenameFile(std::wstring_view from, std::wstring_view to);  // fails when `to` exists

// Directory entries of a pattern (such as C:\dir\*.*), with "." and ".." included as the system gives them.
struct DirEntry {
    std::wstring Name;
    DWORD Attributes = 0;
    FILETIME LastWriteTime{};
    unsigned long long Size = 0;
};
std::vector<DirEntry> ListEntries(std::wstring_view pattern);

}  // namespace FileSystem
