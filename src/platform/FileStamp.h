// What tells one state of a file from another without reading it: the file's identity (its file index on the
// volume of its path), its size and its last-write time. A file replaced by another (saved through a temporary
// file) has a new identity; a file rewritten in place has a new size or last-write time. Stamps compare states
// of one path (or of files in one folder).
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

struct TFileStamp {
    ULONGLONG Index = 0;
    ULONGLONG Size = 0;
    FILETIME LastWrite{};

    friend bool operator==(const TFileStamp& a, const TFileStamp& b) {
        return a.Index == b.Index && a.Size == b.Size &&
               CompareFileTime(&a.LastWrite, &b.LastWrite) == 0;
    }
};

namespace FileStamp {

// The stamp of an open file; throws Win32Error.
TFileStamp Of(HANDLE file, std::wstring_view nameForErrors);
// The stamp of the file at path; nullopt when it cannot be opened (missing, or locked against reading its
// attributes).
std::optional<TFileStamp> TryOf(std::wstring_view path);

// A file's whole contents and the stamp of the state they were read from (taken through the same handle).
struct TStampedBytes {
    std::string Bytes;
    TFileStamp Stamp;
};
// Throws Win32Error when the file cannot be read.
TStampedBytes Read(std::wstring_view path);

}  // namespace FileStamp
