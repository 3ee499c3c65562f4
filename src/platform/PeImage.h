// The bitness of a Windows executable image (.exe, .dll, .bpl), read from its PE header: the DOS header's
// e_lfanew, the "PE\0\0" signature and the machine of the file header. The file is read, never loaded.
#pragma once
#include <optional>
#include <string_view>

namespace PeImage {

enum class TImageBitness { ib32, ib64 };

// The image's bitness: ib32 for an x86 image, ib64 for x64 and ARM64 ones. None when the file is not a PE
// image (too short, no signature) or its machine is another; a file that cannot be opened throws Win32Error.
std::optional<TImageBitness> ReadBitness(std::wstring_view fileName);
// The bitness of an image held in memory (the first bytes of a file, at least up to its file header).
std::optional<TImageBitness> BitnessOf(std::string_view headerBytes);

}  // namespace PeImage
