/*
 * Builds file stamps from an open handle and reads whole files together with their stamp. Of and
 * TryOf share the same two steps, FromInformation and then FillMissingIndex, and differ in how
 * they fail: Of throws, TryOf returns nullopt. Read calls Of on its own handle, so bytes and stamp
 * concern the same file even if the path is replaced meanwhile.
 */
#include "platform/FileStamp.h"

#include <algorithm>
#include <cstring>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

namespace FileStamp {

namespace {
TFileStamp FromInformation(const BY_HANDLE_FILE_INFORMATION& info) {
    TFileStamp stamp;
    stamp.Volume = info.dwVolumeSerialNumber;
    // Windows returns 64-bit values as two halves; the cast must precede the shift, as shifting a
    // 32-bit value by 32 is undefined.
    stamp.Index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.Size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.LastWrite = info.ftLastWriteTime;
    return stamp;
}

// A file system that gives no 64-bit file index (Wine gives none at all) may give the 128-bit file id of
// Windows 8 and later; its low half then stands for the index.
void FillMissingIndex(HANDLE file, TFileStamp& stamp) {
    // Zero marks a missing index. If the file id cannot be had either, the stamp keeps the zero
    // and no error is raised.
    if (stamp.Index != 0) return;
    FILE_ID_INFO id{};
    if (!GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) return;
    ULONGLONG low = 0;
    memcpy(&low, id.FileId.Identifier, sizeof low);
    stamp.Index = low;
    if (stamp.Volume == 0) stamp.Volume = static_cast<DWORD>(id.VolumeSerialNumber);
}
}  // namespace

TFileStamp Of(HANDLE file, std::wstring_view nameForErrors) {
    BY_HANDLE_FILE_INFORMATION info{};
    THROW_LAST_ERROR_IF(!GetFileInformationByHandle(file, &info), "GetFileInformationByHandle", nameForErrors);
    TFileStamp stamp = FromInformation(info);
    FillMissingIndex(file, stamp);
    return stamp;
}

std::optional<TFileStamp> TryOf(std::wstring_view path) {
    const std::wstring name(path);
    // Asks for attribute access only, and shares everything so that other programs can go on
    // reading, writing or deleting the file.
    unique_hfile file(CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    TFileStamp stamp = FromInformation(info);
    FillMissingIndex(file.get(), stamp);
    return stamp;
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
