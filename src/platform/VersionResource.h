// Fixed file information of a module's version resource (GetFileVersionInfoW / VerQueryValueW).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace VersionResource {

// The four 16-bit parts of a file version, most significant first (1.2.0.72).
struct FileVersion {
    WORD Major = 0, Minor = 0, Release = 0, Build = 0;
    std::wstring ToString() const;  // "1.2.0.72"
};

// Reads the fixed information of the file's version resource. Throws Win32Error when the file
// cannot be read or carries no version resource.
VS_FIXEDFILEINFO ReadFixedFileInfo(std::wstring_view fileName);
FileVersion ReadFileVersion(std::wstring_view fileName);

}  // namespace VersionResource
