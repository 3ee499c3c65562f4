/*
 * Finds an image's bitness by following its DOS header to the PE header and mapping the machine
 * field. BitnessOf does this on bytes in memory; ReadBitness fetches just enough of a file and
 * hands it over. Content that does not fit gives nullopt, while failing system calls throw.
 */
#include "platform/PeImage.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/UniqueHandle.h"
#include "platform/Win32Error.h"

namespace PeImage {

namespace {

// Beyond this a header offset is not taken for one (real images keep the PE header within the first KB).
constexpr DWORD kMaxHeaderOffset = 64 * 1024;

// Copies a T out of the bytes, which need not be aligned for it. Subtracting the offset only after
// comparing it keeps the size test from wrapping around.
template <typename T>
bool ReadAt(std::string_view bytes, size_t offset, T& value) {
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

}  // namespace

std::optional<TImageBitness> BitnessOf(std::string_view bytes) {
    IMAGE_DOS_HEADER dos{};
    if (!ReadAt(bytes, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
    // e_lfanew is signed; a negative one becomes a huge DWORD, which the limit below refuses.
    const DWORD offset = static_cast<DWORD>(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    if (offset > kMaxHeaderOffset || !ReadAt(bytes, offset, signature) || signature != IMAGE_NT_SIGNATURE ||
        !ReadAt(bytes, offset + sizeof signature, header))
        return std::nullopt;
    switch (header.Machine) {
        case IMAGE_FILE_MACHINE_I386: return TImageBitness::ib32;
        case IMAGE_FILE_MACHINE_AMD64:
        case 0xAA64:  // IMAGE_FILE_MACHINE_ARM64, missing from older headers
            return TImageBitness::ib64;
        default: return std::nullopt;
    }
}

std::optional<TImageBitness> ReadBitness(std::wstring_view fileName) {
    const std::wstring name(fileName);
    unique_hfile file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    THROW_LAST_ERROR_IF(!file, "CreateFileW", name);
    // The DOS header, then the PE header where it says.
    std::string bytes(sizeof(IMAGE_DOS_HEADER), '\0');
    DWORD read = 0;
    THROW_LAST_ERROR_IF(!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr), "ReadFile", name);
    bytes.resize(read);
    IMAGE_DOS_HEADER dos{};
    if (!ReadAt(std::string_view(bytes), 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return std::nullopt;
    const DWORD offset = static_cast<DWORD>(dos.e_lfanew);
    if (offset > kMaxHeaderOffset) return std::nullopt;
    // The limit just checked bounds this sum. An offset of 128 needs 128 + 4 + 20 = 152 bytes.
    const DWORD wanted = offset + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    bytes.resize(wanted);
    LARGE_INTEGER start{};
    // Reads again from the start, because BitnessOf expects the DOS header at offset 0.
    THROW_LAST_ERROR_IF(!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN), "SetFilePointerEx", name);
    DWORD total = 0;
    while (total < wanted) {
        THROW_LAST_ERROR_IF(!ReadFile(file.get(), bytes.data() + total, wanted - total, &read, nullptr), "ReadFile", name);
        if (read == 0) break;
        total += read;
    }
    // A file that ended early is cut to what was read, so BitnessOf finds it too short instead of
    // reading zero padding.
    bytes.resize(total);
    return BitnessOf(bytes);
}

}  // namespace PeImage
