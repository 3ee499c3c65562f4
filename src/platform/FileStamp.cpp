#include "platform/FileStamp.h"

#include <winternl.h>

#include <algorithm>
#include <cstring>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

namespace FileStamp {

namespace {
// Size, last-write time and file index through the three queries that read only the file itself. The volume's
// serial number is not asked: stamps tell states of one path apart, whose volume they share, and the volume
// query is the slowest of them by far under Wine (about half a millisecond, through its mount manager), which
// GetFileInformationByHandle and the file id query both make.
std::optional<TFileStamp> TryStampOf(HANDLE file) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard))
        return std::nullopt;
    TFileStamp stamp;
    stamp.Size = static_cast<ULONGLONG>(standard.EndOfFile.QuadPart);
    stamp.LastWrite.dwLowDateTime = static_cast<DWORD>(basic.LastWriteTime.QuadPart & 0xFFFFFFFFu);
    stamp.LastWrite.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(basic.LastWriteTime.QuadPart) >> 32);
    IO_STATUS_BLOCK io{};
    FILE_INTERNAL_INFORMATION internal{};
    if (NT_SUCCESS(NtQueryInformationFile(file, &io, &internal, sizeof internal, FileInternalInformation)))
        stamp.Index = static_cast<ULONGLONG>(internal.IndexNumber.QuadPart);
    // A file system whose ids do not fit in 64 bits (ReFS) gives none here, but the 128-bit id; its low half
    // then stands for the index.
    if (stamp.Index == 0 || stamp.Index == ~0ULL) {
        FILE_ID_INFO id{};
        stamp.Index = 0;
        if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) memcpy(&stamp.Index, id.FileId.Identifier, sizeof stamp.Index);
    }
    return stamp;
}
}  // namespace

TFileStamp Of(HANDLE file, std::wstring_view nameForErrors) {
    const std::optional<TFileStamp> stamp = TryStampOf(file);
    THROW_LAST_ERROR_IF(!stamp, "GetFileInformationByHandleEx", nameForErrors);
    return *stamp;
}

std::optional<TFileStamp> TryOf(std::wstring_view path) {
    const std::wstring name(path);
    unique_hfile file(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    return TryStampOf(file.get());
}

TStampedBytes Read(std::wstring_view path) {
    const std::wstring name(path);
    unique_hfile file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    THROW_LAST_ERROR_IF(!file, "CreateFileW", name);
    TStampedBytes result;
    // Stamped before the first read, so the stamp describes the state at the start, and its size
    // fixes how many bytes are read at most.
    result.Stamp = Of(file.get(), name);
    result.Bytes.resize(static_cast<size_t>(result.Stamp.Size));
    size_t done = 0;
    while (done < result.Bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<size_t>(result.Bytes.size() - done, 1u << 30));
        THROW_LAST_ERROR_IF(!ReadFile(file.get(), result.Bytes.data() + done, want, &got, nullptr), "ReadFile", name);
        if (got == 0) break;  // the file shrank while it was read
        done += got;
    }
    // Cuts off the unread tail, so Bytes can be shorter than Stamp.Size.
    result.Bytes.resize(done);
    return result;
}

}  // namespace FileStamp
