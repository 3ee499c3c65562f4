/*
 * Reads the binary version block of a file and splits it into four numbers. ReadFileVersion builds
 * on ReadFixedFileInfo, which loads the whole version resource into a temporary buffer and returns
 * a copy of its fixed part.
 */
#include "platform/VersionResource.h"

#include <vector>

#include "platform/Win32Error.h"

namespace VersionResource {

std::wstring FileVersion::ToString() const {
    return std::to_wstring(Major) + L"." + std::to_wstring(Minor) + L"." + std::to_wstring(Release) + L"." +
           std::to_wstring(Build);
}

VS_FIXEDFILEINFO ReadFixedFileInfo(std::wstring_view fileName) {
    const std::wstring file(fileName);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    // The size is never zero for a file with a version resource, so zero means failure and
    // GetLastError tells why.
    THROW_LAST_ERROR_IF(size == 0, "GetFileVersionInfoSizeW", file);
    std::vector<BYTE> buffer(size);
    THROW_LAST_ERROR_IF(!GetFileVersionInfoW(file.c_str(), 0, size, buffer.data()), "GetFileVersionInfoW", file);
    void* info = nullptr;
    UINT length = 0;
    // The backslash asks for the root block, the fixed information; a block shorter than the
    // structure is refused before the copy reads it.
    if (!VerQueryValueW(buffer.data(), L"\\", &info, &length) || !info || length < sizeof(VS_FIXEDFILEINFO))
        THROW_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND, "VerQueryValueW", file);
    VS_FIXEDFILEINFO fixed;
    // The pointer leads into the local buffer, which is freed on return, so the data is copied
    // out.
    memcpy(&fixed, info, sizeof fixed);
    return fixed;
}

FileVersion ReadFileVersion(std::wstring_view fileName) {
    const VS_FIXEDFILEINFO fixed = ReadFixedFileInfo(fileName);
    // Each DWORD holds two parts, the higher one first: 0x00010002 and 0x00000048 give 1.2.0.72.
    return {HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS), HIWORD(fixed.dwFileVersionLS),
            LOWORD(fixed.dwFileVersionLS)};
}

}  // namespace VersionResource
